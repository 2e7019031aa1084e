#pragma once

#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>

#include <algorithm>

namespace tessarin {

// The shapes of the charts that show estimates rather than counts or rates
// (the value-added evaluation's): a cloud of many points with fitted lines,
// estimates ranked with their intervals, and a table of counts shaded by size.

// ---------------------------------------------------------------- point cloud

// Points of one kind in one colour: the many in grey behind, the few a
// reader looks for in colour in front.
struct PointGroup
{
    QString name; // its legend, which says when only every k-th point is drawn
    QList<QPointF> points;
    bool highlighted = false;
};

// A straight line y = intercept + slope · x across the plot.
struct FitLine
{
    QString name;
    double intercept = 0;
    double slope = 0;
};

struct PointCloud
{
    QString title;
    QString xName, yName;
    double xLow = -1, xHigh = 1; // the axes' ranges; every point lies within them
    double yLow = -1, yHigh = 1;
    QList<PointGroup> groups; // drawn in this order, each over the ones before
    QList<FitLine> lines;
};

// ---------------------------------------------------------------- ranked estimates

// How an estimate is judged: its colour in the chart.
enum class EstimateTone { Expected, Above, Below, NotJudged };

struct RankedEstimate
{
    QString name;
    double value = 0;
    double low = 0, high = 0; // the interval around value
    double beside = 0;        // a second estimate drawn beside it; NaN: none
    QString verdict;          // the stored judgement, shown on hover
    int count = 0;            // the students it rests on
    EstimateTone tone = EstimateTone::Expected;
};

struct RankedEstimates
{
    QString title;
    QString valueName;           // "增值（标准分）"
    QString besideName;          // "收缩增值"
    QList<RankedEstimate> items; // drawn from left to right (highest first)
    QString note;                // under the axis: what was left out
};

// ---------------------------------------------------------------- shaded counts

// A table of counts whose cells are shaded by their size (the darkest is the
// largest), rows from the top down and columns from the left.
struct ShadedCounts
{
    QString title;
    QString rowName, columnName;
    QStringList rows, columns;
    QList<QList<int>> counts; // [row][column]
    int largest() const;
    int total() const;
};

inline int ShadedCounts::largest() const
{
    int top = 0;
    for (const QList<int> &row : counts) {
        for (const int c : row)
            top = std::max(top, c);
    }
    return top;
}

inline int ShadedCounts::total() const
{
    int sum = 0;
    for (const QList<int> &row : counts) {
        for (const int c : row)
            sum += c;
    }
    return sum;
}

} // namespace tessarin
