#pragma once

#include <QString>

namespace tessarin {

// Whether `text` is one or more of the digits 0 to 9 and nothing else (no
// sign, blank or decimal point): what the numeric entry boxes let through.
inline bool isDigitText(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

} // namespace tessarin
