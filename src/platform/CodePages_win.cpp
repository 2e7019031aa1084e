/*
 * Converts through the Windows code page tables, with one call to measure the result and a second
 * to fill a buffer of that size.
 */
#include "platform/CodePages.h"

#include <windows.h>

namespace tessarin::platform {

namespace {

// Excel writes 32768 for the Mac Roman it calls "Apple Roman"; Windows names it 10000.
UINT windowsCodePage(int codePage)
{
    return codePage == 32768 ? 10000 : UINT(codePage);
}

} // namespace

std::optional<QString> decodeCodePage(int codePage, const QByteArray &bytes)
{
    const UINT page = windowsCodePage(codePage);
    if (!IsValidCodePage(page))
        return std::nullopt;
    // The Windows call fails on a length of zero, so without this an empty text would look like an
    // undecodable one.
    if (bytes.isEmpty())
        return QString();
    // The explicit length means no terminator is expected or counted.
    const int size = MultiByteToWideChar(page, 0, bytes.constData(), int(bytes.size()), nullptr, 0);
    if (size <= 0)
        return std::nullopt;
    std::wstring wide(size_t(size), L'\0');
    MultiByteToWideChar(page, 0, bytes.constData(), int(bytes.size()), wide.data(), size);
    return QString::fromWCharArray(wide.data(), size);
}

std::optional<QByteArray> encodeCodePage(int codePage, const QString &text)
{
    const UINT page = windowsCodePage(codePage);
    if (!IsValidCodePage(page))
        return std::nullopt;
    if (text.isEmpty())
        return QByteArray();
    const std::wstring wide = text.toStdWString();
    // Characters the page lacks become its default character without notice. The last two
    // arguments have to be null for UTF-8 (65001).
    const int size = WideCharToMultiByte(page, 0, wide.data(), int(wide.size()), nullptr, 0, nullptr, nullptr);
    if (size <= 0)
        return std::nullopt;
    QByteArray out(size, '\0');
    WideCharToMultiByte(page, 0, wide.data(), int(wide.size()), out.data(), size, nullptr, nullptr);
    return out;
}

} // namespace tessarin::platform
