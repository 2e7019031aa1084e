#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace tessarin {

// A cloud of labelled points with guide lines (the paper analysis's 难度–区分度
// chart: one point per item, labelled by its 题号).
struct ScatterPoint
{
    QString label;
    double x = 0;
    double y = 0;
};

struct Scatter
{
    QString title;
    QString xName, yName;
    double xLow = 0, xHigh = 1; // the axes' ranges; the points lie within them
    double yLow = 0, yHigh = 1;
    QList<ScatterPoint> points;
    QList<double> xGuides, yGuides; // dashed lines across the plot
};

// Bars side by side per category, one colour per series (a class's 得分率 per
// item beside the region's).
struct BarSeriesValues
{
    QString name;
    QList<double> values; // one per category; NaN where there is none
};

struct GroupedBars
{
    QString title;
    QString measureName;
    QStringList categories;
    QList<BarSeriesValues> series;
};

} // namespace tessarin
