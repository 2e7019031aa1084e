/*
 * Makes the shared pieces of a chart: number texts, the empty chart with its look, its axes and
 * its dashed lines. A chart shape starts with newChart, adds axes to it, and then draws lines over
 * them. Axes from categoryAxis, valueAxis and hiddenAxis belong to no chart until the caller adds
 * them, while addPointAxes and line add what they make to the chart.
 */
#include "query/gui/ChartParts.h"

#include "query/gui/ChartBuilder.h"
#include "query/gui/ReadableChartLayout.h"

#include <QBarCategoryAxis>
#include <QChart>
#include <QLegend>
#include <QLineSeries>
#include <QPen>
#include <QValueAxis>

#include <cmath>

namespace tessarin::charts {

QString number(double value)
{
    return std::isnan(value) ? QStringLiteral("无") : QString::number(value, 'f', 2);
}

QChart *newChart(const QString &title)
{
    auto *chart = new QChart;
    new ReadableChartLayout(chart);
    chart->setTheme(QChart::ChartThemeLight);
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setTitle(title);
    chart->setTitleFont(chartFont(13, true));
    chart->legend()->setFont(chartFont(9));
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->setBackgroundRoundness(0);
    return chart;
}

QBarCategoryAxis *categoryAxis(const QStringList &categories)
{
    auto *axis = new QBarCategoryAxis;
    axis->append(categories);
    // With 11 categories the labels are turned but stay at 8.5 points; from 17 on they also shrink
    // to 7.
    axis->setLabelsFont(chartFont(categories.size() > 16 ? 7 : 8.5));
    axis->setTruncateLabels(false); // a school's name cut to "红…" says nothing
    if (categories.size() > 10)
        axis->setLabelsAngle(-60);
    return axis;
}

QValueAxis *valueAxis(const QString &title, double low, double high)
{
    auto *axis = new QValueAxis;
    axis->setTitleText(title);
    axis->setTitleFont(chartFont(9));
    axis->setLabelsFont(chartFont(8.5));
    axis->setRange(low, high);
    axis->setLabelFormat(QStringLiteral("%.0f"));
    // Comes after setRange because it widens the range just set: 3 to 97 becomes 0 to 100.
    axis->applyNiceNumbers();
    return axis;
}

PointAxes addPointAxes(QChart *chart, const QString &xName, double xLow, double xHigh, const QString &yName,
                       double yLow, double yHigh, double step)
{
    const PointAxes axes{valueAxis(xName, xLow, xHigh), valueAxis(yName, yLow, yHigh)};
    for (QValueAxis *axis : {axes.x, axes.y}) {
        axis->setLabelFormat(QStringLiteral("%.1f"));
        // Ticks are counted from 0, not from the low end: a step of 0.5 over -1.2 to 1.3 gives -1,
        // -0.5, 0, 0.5 and 1.
        axis->setTickType(QValueAxis::TicksDynamic);
        axis->setTickAnchor(0);
        axis->setTickInterval(step);
    }
    // Exactly the data's range: the nice numbers of valueAxis would widen it.
    axes.x->setRange(xLow, xHigh);
    axes.y->setRange(yLow, yHigh);
    chart->addAxis(axes.x, Qt::AlignBottom);
    chart->addAxis(axes.y, Qt::AlignLeft);
    return axes;
}

// An axis across the plot area that carries the marker and reference lines;
// it is hidden, the category axis labels the same width.
QValueAxis *hiddenAxis(double low, double high)
{
    auto *axis = new QValueAxis;
    axis->setRange(low, high);
    axis->setVisible(false);
    return axis;
}

QLineSeries *line(QChart *chart, const QString &name, const QPointF &from, const QPointF &to, const QColor &colour,
                  QValueAxis *x, QAbstractAxis *y)
{
    auto *series = new QLineSeries;
    series->setName(name);
    series->append(from);
    series->append(to);
    QPen pen(colour);
    pen.setWidthF(2);
    pen.setStyle(Qt::DashLine);
    series->setPen(pen);
    // The series must be in the chart before an axis can be attached, and both axes must have been
    // added to the chart by the caller.
    chart->addSeries(series);
    series->attachAxis(x);
    series->attachAxis(y);
    return series;
}

} // namespace tessarin::charts
