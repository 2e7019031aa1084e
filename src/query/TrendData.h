#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace tessarin {

// A value followed across several exams: one line per series over the
// exams, oldest first. An exam without a value leaves a gap in its line.

struct TrendSeries
{
    QString name;         // "总分", "语文", …
    QList<double> values; // one per exam; NaN: no value (a gap, never a zero)
};

struct Trend
{
    QString title;
    QString measureName;        // "片名次", "排名", "比均率"
    bool lowerIsBetter = false; // ranks: the axis runs downwards so that up is better
    QStringList exams;          // the categories along the axis, oldest first
    QList<TrendSeries> series;
    QString note; // how each exam's row was found, shown under the axis
};

} // namespace tessarin
