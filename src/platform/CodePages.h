#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace tessarin::platform {

// Text in a Windows code page (936 GBK, 950 Big5, 1252 ...), as older
// spreadsheet programs stored it. Windows decodes with its own tables, other
// systems through Qt's ICU converters. Nothing when the code page is unknown
// there.
std::optional<QString> decodeCodePage(int codePage, const QByteArray &bytes);
std::optional<QByteArray> encodeCodePage(int codePage, const QString &text);

} // namespace tessarin::platform
