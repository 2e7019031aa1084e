/*
 * Turns a code page number into a converter name and lets Qt's string converters do the work; a
 * number without a name, or a name Qt has no converter for, gives nullopt.
 */
#include "platform/CodePages.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace tessarin::platform {

namespace {

// The converter names ICU knows the code pages by.
const char *converterName(int codePage)
{
    const char *name = nullptr;
    switch (codePage) {
    case 936:
        name = "GBK";
        break;
    case 950:
        name = "Big5";
        break;
    case 932:
        name = "Shift_JIS";
        break;
    case 949:
        name = "windows-949";
        break;
    case 874:
        name = "windows-874";
        break;
    // Both numbers stand for the same Mac Roman encoding.
    case 10000:
    case 32768:
        name = "macintosh";
        break;
    case 65001:
        name = "UTF-8";
        break;
    default:
        // The names lie in number order, so 1252 picks index 2, "windows-1252". Any other number
        // leaves the name null.
        if (codePage >= 1250 && codePage <= 1258) {
            static const char *const windows[] = {"windows-1250", "windows-1251", "windows-1252",
                                                  "windows-1253", "windows-1254", "windows-1255",
                                                  "windows-1256", "windows-1257", "windows-1258"};
            name = windows[codePage - 1250];
        }
        break;
    }
    return name;
}

} // namespace

std::optional<QString> decodeCodePage(int codePage, const QByteArray &bytes)
{
    const char *name = converterName(codePage);
    if (!name)
        return std::nullopt;
    QStringDecoder decoder(name);
    // Knowing the name is not enough: which converters exist beyond the Unicode ones and Latin-1
    // depends on how Qt was built.
    if (!decoder.isValid())
        return std::nullopt;
    return decoder.decode(bytes);
}

std::optional<QByteArray> encodeCodePage(int codePage, const QString &text)
{
    const char *name = converterName(codePage);
    if (!name)
        return std::nullopt;
    QStringEncoder encoder(name);
    if (!encoder.isValid())
        return std::nullopt;
    return encoder.encode(text);
}

} // namespace tessarin::platform
