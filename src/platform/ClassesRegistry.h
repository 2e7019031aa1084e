#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tessarin::platform {

// The default value of a key under HKEY_CLASSES_ROOT, where Windows records
// the COM classes installed programs offer ("Excel.Application\CurVer" holds
// "Excel.Application.16" for Excel 2016 and later). UTF-8; nullopt when the
// key or its value is missing, and on systems without a registry.
std::optional<std::string> classesRootValue(std::string_view subkey);

} // namespace tessarin::platform
