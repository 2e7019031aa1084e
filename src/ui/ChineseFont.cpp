/*
 * Replaces only the family list of the base font, so its size, weight and style carry over.
 */
#include "ui/ChineseFont.h"

#include "platform/QtPaths.h"
#include "platform/SystemFonts.h"

#include <QStringList>

namespace tessarin {

QFont chineseFont(const QFont &base)
{
    QStringList families;
    for (const std::string &family : platform::chineseFontFamilies())
        families << platform::fromUtf8(family);
    QFont font = base;
    font.setFamilies(families);
    return font;
}

} // namespace tessarin
