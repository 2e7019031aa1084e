#pragma once

// The one crossing between Qt's paths and the platform calls' paths: UTF-16
// both ways, so that no name passes through a narrow code page.

#include <QString>

#include <filesystem>
#include <string>

namespace tessarin::platform {

inline std::filesystem::path filesystemPath(const QString &path)
{
    return std::filesystem::path(path.toStdU16String());
}

inline QString fromUtf8(const std::string &text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

} // namespace tessarin::platform
