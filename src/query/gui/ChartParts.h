#pragma once

#include <QColor>
#include <QPointF>
#include <QString>
#include <QStringList>

class QAbstractAxis;
class QBarCategoryAxis;
class QChart;
class QLineSeries;
class QValueAxis;

namespace tessarin::charts {

// The pieces every chart of ChartBuilder is made of, so that a chart shape
// in a file of its own looks like the others.

// The property of a bar set or series holding its hover texts (a QStringList,
// one per bar or point).
inline constexpr const char *HoverTexts = "hoverTexts";

// A value with two decimals; "无" for NaN (no value).
QString number(double value);
// A chart with the common look: its readable layout, theme, title and
// legend fonts, the legend at the bottom.
QChart *newChart(const QString &title);
// Whole labels, turned when there are many.
QBarCategoryAxis *categoryAxis(const QStringList &categories);
// A value axis from `low` to `high` on round numbers.
QValueAxis *valueAxis(const QString &title, double low, double high);
// The two value axes of a chart of points (standard scores and the like):
// exactly `low` to `high`, one decimal, a tick every `step` from 0; added to
// `chart` below and on the left.
struct PointAxes
{
    QValueAxis *x = nullptr;
    QValueAxis *y = nullptr;
};
PointAxes addPointAxes(QChart *chart, const QString &xName, double xLow, double xHigh, const QString &yName,
                       double yLow, double yHigh, double step);
// A hidden axis across the plot area for marker and reference lines.
QValueAxis *hiddenAxis(double low, double high);
// A dashed line from `from` to `to` over the two axes.
QLineSeries *line(QChart *chart, const QString &name, const QPointF &from, const QPointF &to, const QColor &colour,
                  QValueAxis *x, QAbstractAxis *y);

} // namespace tessarin::charts
