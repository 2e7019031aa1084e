/*
 * Keeps the absence marks in one list, matched against the whole text.
 */
#include "store/AbsenceMarks.h"

#include <QStringList>

namespace tessarin {

QString absentWord()
{
    return QStringLiteral("缺考");
}

bool isAbsenceMark(const QString &trimmed)
{
    // Includes absentWord, so the score window's own word is recognised too.
    static const QStringList marks{absentWord(),           QStringLiteral("缺"), QStringLiteral("缺席"),
                                   QStringLiteral("免考"), QStringLiteral("-"),  QStringLiteral("—"),
                                   QStringLiteral("/")};
    return marks.contains(trimmed);
}

} // namespace tessarin
