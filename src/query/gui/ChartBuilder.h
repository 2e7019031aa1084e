#pragma once

#include "query/ItemChartData.h"
#include "query/ReportPlan.h"
#include "store/Status.h"

#include <QFont>
#include <QRectF>
#include <QSize>
#include <QString>

class QChart;
class QImage;
class QPainter;

namespace tessarin::charts {

// The one place where the chart data become Qt Charts: the chart window shows
// these charts and the report prints them. Newer shapes have files of their
// own beside this one (ColouredBarChart, PointCloudChart, EstimatesChart,
// CountsChart, built of ChartParts.h), and buildChart draws them too.
//
// Every QBarSet carries the exact value of each bar as text in its property
// "hoverTexts" (a QStringList, one entry per bar), which the window shows on hover.

// The font the program carries (ui/ReportFont.h) first, then the system's
// Chinese fonts: the same on screen, in pictures and on paper.
QFont chartFont(qreal pointSize, bool bold = false);

QChart *buildDistributionChart(const Distribution &data);
// `valueLabels`: each bar carries its value.
QChart *buildComparisonChart(const Comparison &data, bool valueLabels = true);
// Stacked head counts per band, or the share of each band when `percent`.
QChart *buildBandChart(const BandStructure &data, bool percent);
// One box per school or class: lowest, quartiles, median, highest.
QChart *buildBoxPlotChart(const BoxPlot &data);
// One line per series across the exams, broken where an exam has no value;
// a rank axis runs downwards so that up is better. Each line carries the
// hover texts of its exams.
QChart *buildTrendChart(const Trend &data);
// Points labelled by name over two value axes, with dashed guide lines.
QChart *buildScatterChart(const Scatter &data);
// Bars of several series side by side per category.
QChart *buildGroupedBarChart(const GroupedBars &data);
QChart *buildChart(const ReportChart &data, bool percent = false, bool valueLabels = true);

// The size at which a chart is laid out before it is scaled to its target.
QSize defaultChartSize();

// Draws the chart laid out at `layoutSize` into `target` (vector on PDF and SVG
// painters). The chart is not changed otherwise and stays with the caller.
void renderChart(QChart *chart, QPainter *painter, const QRectF &target, const QSize &layoutSize = defaultChartSize());

QImage chartImage(QChart *chart, const QSize &size = defaultChartSize());
// Both write the whole file or nothing under `path`; without the font the
// program carries they write nothing and say so.
Status saveChartPng(QChart *chart, const QString &path, const QSize &size = defaultChartSize());
Status saveChartSvg(QChart *chart, const QString &path, const QString &title, const QSize &size = defaultChartSize());

} // namespace tessarin::charts
