/*
 * Draws groups of points as scatter series and fitted lines as two-point line series over one
 * shared pair of value axes. The groups are added first and the lines after them, each in the
 * order of the data.
 */
#include "query/gui/PointCloudChart.h"

#include "query/gui/ChartBuilder.h"
#include "query/gui/ChartParts.h"

#include <QChart>
#include <QLegend>
#include <QLineSeries>
#include <QScatterSeries>
#include <QValueAxis>

namespace tessarin::charts {

QChart *buildPointCloudChart(const PointCloud &data)
{
    QChart *chart = newChart(data.title);
    const auto [x, y] = addPointAxes(chart, data.xName, data.xLow, data.xHigh, data.yName, data.yLow, data.yHigh, 0.5);

    // One series per group: a marker per point costs a graphics item, so the
    // loaders thin large groups before they come here.
    const QColor highlight[] = {QColor(0xc0392b), QColor(0x2980b9), QColor(0x27ae60)};
    // Counts the highlighted groups only, so that a grey group uses up no colour; a fourth
    // highlighted group takes the first colour again.
    int coloured = 0;
    for (const PointGroup &group : data.groups) {
        auto *series = new QScatterSeries;
        series->setName(group.name);
        const QColor colour = group.highlighted ? highlight[coloured++ % 3] : QColor(0xb0b7bf);
        series->setMarkerSize(group.highlighted ? 7 : 4);
        series->setColor(colour);
        series->setBorderColor(colour);
        series->append(group.points);
        chart->addSeries(series);
        series->attachAxis(x);
        series->attachAxis(y);
    }
    for (const FitLine &fit : data.lines) {
        auto *series = new QLineSeries;
        series->setName(fit.name);
        // Two ends fix a straight line: intercept 2 and slope 0.5 over 0 to 10 give (0, 2) and
        // (10, 7).
        series->append(data.xLow, fit.intercept + fit.slope * data.xLow);
        series->append(data.xHigh, fit.intercept + fit.slope * data.xHigh);
        QPen pen(QColor(0x2c3e50));
        pen.setWidthF(2);
        series->setPen(pen);
        chart->addSeries(series);
        series->attachAxis(x);
        series->attachAxis(y);
    }
    chart->legend()->setFont(chartFont(8.5));
    return chart;
}

} // namespace tessarin::charts
