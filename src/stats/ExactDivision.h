#pragma once

#include <QString>

namespace tessarin {

// SQL fragments for quotients that must round like the decimal numbers people
// see: the arithmetic stays in whole numbers, so no binary artefact can flip a
// half (1/2 is 50.00 %, 1/8 is 12.50 %, 2/3 is 66.67 %).

// The whole number round(numerator / denominator × 10^scale), halves away from
// zero. Both operands are whole-number SQL; the denominator must be positive.
QString scaledQuotientSql(const QString &numeratorSql, const QString &denominatorSql, int scale);

// A value given in units of 10^-scale as the decimal number it stands for.
QString fromUnitsSql(const QString &unitsSql, int scale);

// The same in memory, wide enough that no product overflows.
__extension__ typedef __int128 WideInt;
// round(numerator / denominator × 10^scale), halves away from zero, as
// scaledQuotientSql computes it; the denominator must be positive.
WideInt scaledQuotient(WideInt numerator, WideInt denominator, int scale);

} // namespace tessarin
