#include "query/gui/ColouredBarChart.h"

#include "query/gui/ChartBuilder.h"
#include "query/gui/ChartParts.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QValueAxis>

#include <algorithm>

namespace tessarin::charts {

QChart *buildColouredBarChart(const ColouredBars &data)
{
    QChart *chart = newChart(data.title);
    // One set, so that every bar stands centred on its category with its
    // value above it; a later group's bars are the set's selected bars,
    // drawn in the second colour.
    auto *series = new QBarSeries;
    auto *set = new QBarSet(data.measureName);
    QStringList names, hover;
    QList<int> later;
    double top = 0;
    for (qsizetype i = 0; i < data.bars.size(); ++i) {
        const ColouredBar &bar = data.bars[i];
        names << bar.name;
        hover << bar.hover;
        set->append(bar.value);
        top = std::max(top, bar.value);
        if (bar.group > 0)
            later << int(i);
    }
    const QColor colours[] = {QColor(0x2980b9), QColor(0xc0392b)};
    set->setColor(colours[0]);
    set->setBorderColor(colours[0]);
    set->setSelectedColor(colours[1]);
    set->selectBars(later);
    set->setProperty(HoverTexts, hover);
    set->setLabelFont(chartFont(9));
    series->append(set);
    series->setBarWidth(0.7);
    series->setLabelsVisible(true);
    series->setLabelsFormat(QStringLiteral("@value"));
    series->setLabelsPrecision(data.decimals > 0 ? 6 : 8);
    series->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
    if (data.bars.size() > 16)
        series->setLabelsAngle(-90);
    chart->addSeries(series);
    set->setLabelColor(QColor(0x2c3e50)); // after the theme, which draws labels for inside the bars
    QBarCategoryAxis *x = categoryAxis(names);
    QValueAxis *y = valueAxis(data.measureName, 0, std::max(1.0, top * 1.12));
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(x);
    series->attachAxis(y);
    // The legend names the groups in their colours; the set itself has none.
    for (QLegendMarker *marker : chart->legend()->markers(series))
        marker->setVisible(false);
    for (qsizetype g = 0; g < data.groups.size(); ++g) {
        auto *key = new QLineSeries;
        key->setName(data.groups[g]);
        QPen pen(colours[std::min<qsizetype>(g, 1)]);
        pen.setWidth(6);
        key->setPen(pen);
        chart->addSeries(key);
        key->attachAxis(x);
        key->attachAxis(y);
    }
    return chart;
}

} // namespace tessarin::charts
