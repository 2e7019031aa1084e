/*
 * Computes a quotient times a power of ten, rounded to a whole number, by one formula written
 * twice: as SQL text and in 128-bit integers.
 */
#include "stats/ExactDivision.h"

namespace tessarin {

namespace {

QString powerOfTen(int scale)
{
    QString text = QStringLiteral("1");
    for (int i = 0; i < scale; ++i)
        text += QLatin1Char('0');
    return text;
}

} // namespace

QString scaledQuotientSql(const QString &numeratorSql, const QString &denominatorSql, int scale)
{
    // (2|n|·10^s + d) div 2d is |n|·10^s / d rounded half up; the sign goes back on.
    return QStringLiteral("(CASE WHEN (%1) < 0 THEN -((2 * -(%1) * %3 + (%2)) / (2 * (%2))) "
                          "ELSE (2 * (%1) * %3 + (%2)) / (2 * (%2)) END)")
        .arg(numeratorSql, denominatorSql, powerOfTen(scale));
}

WideInt scaledQuotient(WideInt numerator, WideInt denominator, int scale)
{
    WideInt power = 1;
    for (int i = 0; i < scale; ++i)
        power *= 10;
    // 2/3 at scale 4 gives (2·2·10000 + 3) / 6 = 40003 / 6 = 6667. Negating first matters because
    // division truncates towards zero.
    if (numerator < 0)
        return -((2 * -numerator * power + denominator) / (2 * denominator));
    return (2 * numerator * power + denominator) / (2 * denominator);
}

QString fromUnitsSql(const QString &unitsSql, int scale)
{
    // The .0 forces a real division: 6667 / 100.0 is 66.67, not 66.
    return QStringLiteral("((%1) / %2.0)").arg(unitsSql, powerOfTen(scale));
}

} // namespace tessarin
