#include "gaokao/UnitFigures.h"

#include <cmath>

namespace tessarin {

std::optional<qint64> UnitFigures::average() const
{
    if (count == 0)
        return std::nullopt;
    return qint64(scaledQuotient(sum, WideInt(count) * 10, 2));
}

std::optional<qint64> UnitFigures::deviation() const
{
    if (count == 0)
        return std::nullopt;
    // σ in hundredths = 10·√Q / n with Q = n·Σx² − (Σx)² in tenths². The root
    // is found in floating point and settled in whole numbers, so that a
    // value on a half is never taken for one just below it.
    const WideInt n = count;
    const WideInt q = n * squares - WideInt(sum) * sum;
    const WideInt target = 100 * q; // (σ·n)² in hundredths²
    WideInt r = WideInt(std::floor(std::sqrt(double(target)) / double(count)));
    while (r > 0 && (r * n) * (r * n) > target)
        --r;
    while (((r + 1) * n) * ((r + 1) * n) <= target)
        ++r;
    // Up when σ ≥ r + ½: ((2r + 1)·n)² ≤ 4·target.
    if (((2 * r + 1) * n) * ((2 * r + 1) * n) <= 4 * target)
        ++r;
    return qint64(r);
}

std::optional<qint64> percentOf(qint64 count, qint64 of)
{
    if (of <= 0)
        return std::nullopt;
    return qint64(scaledQuotient(WideInt(count) * 100, of, 2));
}

} // namespace tessarin
