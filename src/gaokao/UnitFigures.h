#pragma once

#include "stats/ExactDivision.h"

#include <QtGlobal>

#include <optional>

namespace tessarin {

// The count, sum, sum of squares and extremes of values in tenths over one
// unit (the region, a school or a class), from which its average, maximum,
// minimum and population standard deviation are read exactly.
struct UnitFigures
{
    qint64 count = 0;
    qint64 sum = 0;
    WideInt squares = 0;
    qint32 highest = 0;
    qint32 lowest = 0;

    void add(qint32 value)
    {
        if (count == 0 || value > highest)
            highest = value;
        if (count == 0 || value < lowest)
            lowest = value;
        ++count;
        sum += value;
        squares += WideInt(value) * value;
    }
    // In hundredths of a mark, halves away from zero; empty without values.
    std::optional<qint64> average() const;
    std::optional<qint64> deviation() const; // of tenths, in hundredths of a mark
};

// count / of × 100 in hundredths of a percent; empty when `of` is 0.
std::optional<qint64> percentOf(qint64 count, qint64 of);

} // namespace tessarin
