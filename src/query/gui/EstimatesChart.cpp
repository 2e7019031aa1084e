/*
 * Draws estimates side by side with their intervals around a zero line. A first pass over the
 * items collects the names, the hover texts and the lowest and highest values, from which the
 * value axis is made. The intervals, the points and the second estimates are then added, all
 * placed by the item's index, which is also its category's position on the horizontal axis. Colour
 * and legend name come from one table of judgements.
 */
#include "query/gui/EstimatesChart.h"

#include "query/gui/ChartBuilder.h"
#include "query/gui/ChartParts.h"

#include <QBarCategoryAxis>
#include <QChart>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QScatterSeries>
#include <QValueAxis>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace tessarin::charts {

namespace {

struct ToneLook
{
    EstimateTone tone;
    const char *name;
    QColor colour;
};

// The order here is the order in which the point series, and so their legend entries, are added.
const ToneLook Tones[] = {
    {EstimateTone::Above, "显著高于预期", QColor(0x27ae60)},
    {EstimateTone::Expected, "符合预期", QColor(0x2980b9)},
    {EstimateTone::Below, "显著低于预期", QColor(0xc0392b)},
    {EstimateTone::NotJudged, "人数不足", QColor(0x95a5a6)},
};

// The result of the search is dereferenced without a test for the end, so each tone an item can
// carry needs its entry in Tones.
const ToneLook &lookOf(EstimateTone tone)
{
    return *std::find_if(std::begin(Tones), std::end(Tones), [&](const ToneLook &l) { return l.tone == tone; });
}

QString hoverText(const RankedEstimates &data, const RankedEstimate &e)
{
    QString text = QStringLiteral("%1：%2 %3（%4 至 %5），%6 人，%7")
                       .arg(e.name, data.valueName, QString::number(e.value, 'f', 3), QString::number(e.low, 'f', 3),
                            QString::number(e.high, 'f', 3))
                       .arg(e.count)
                       .arg(e.verdict);
    // NaN stands for an item without a second estimate; its text then ends with the verdict.
    if (!std::isnan(e.beside))
        text += QStringLiteral("；%1 %2").arg(data.besideName, QString::number(e.beside, 'f', 3));
    return text;
}

} // namespace

QChart *buildEstimatesChart(const RankedEstimates &data)
{
    QChart *chart = newChart(data.title);
    const int n = int(data.items.size());
    QStringList names;
    QStringList hover;
    // Both limits start at 0, so the zero line is in range even when every interval lies on one
    // side. Intervals from 0.2 to 0.5 give 0 and 0.5; 8 % of that is 0.04, so the pad is 0.05 and
    // the axis is asked for -0.05 to 0.55.
    double low = 0;
    double high = 0;
    for (const RankedEstimate &e : data.items) {
        names << e.name;
        hover << hoverText(data, e);
        // A NaN would spoil the comparisons; 0 is already inside the range and changes nothing.
        low = std::min({low, e.low, std::isnan(e.beside) ? 0.0 : e.beside});
        high = std::max({high, e.high, std::isnan(e.beside) ? 0.0 : e.beside});
    }
    const double pad = std::max(0.05, (high - low) * 0.08);
    QBarCategoryAxis *x = categoryAxis(names);
    if (!data.note.isEmpty()) {
        x->setTitleText(data.note);
        x->setTitleFont(chartFont(8.5));
    }
    QValueAxis *y = valueAxis(data.valueName, low - pad, high + pad);
    y->setLabelFormat(QStringLiteral("%.2f"));
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    auto attach = [&](QAbstractSeries *series) {
        chart->addSeries(series);
        series->attachAxis(x);
        series->attachAxis(y);
    };

    // 0: what the earlier scores predicted.
    QValueAxis *across = hiddenAxis(-0.5, std::max(0.5, n - 0.5));
    chart->addAxis(across, Qt::AlignTop);
    // The line has a numeric axis of its own to reach the outer edges of the first and last
    // category: with 4 items it runs from -0.5 to 3.5.
    QLineSeries *zero =
        line(chart, QStringLiteral("0（与预期相同）"), {-0.5, 0}, {n - 0.5, 0}, QColor(0x7f8c8d), across, y);
    zero->setObjectName(QStringLiteral("zeroLine"));

    // Each interval an upright bar of its own (named "interval"), hovered by
    // its category; one point series per judgement, for the legend.
    for (int i = 0; i < n; ++i) {
        const RankedEstimate &e = data.items[i];
        auto *bar = new QLineSeries;
        bar->setObjectName(QStringLiteral("interval"));
        bar->append(i, e.low);
        bar->append(i, e.high);
        QPen pen(lookOf(e.tone).colour);
        pen.setWidthF(2.5);
        bar->setPen(pen);
        // Each bar carries the whole list, in which text i belongs to category i.
        bar->setProperty(HoverTexts, hover);
        attach(bar);
        // The legend has a marker for a series only once the chart has it, so this follows attach.
        for (QLegendMarker *m : chart->legend()->markers(bar))
            m->setVisible(false);
    }
    for (const ToneLook &look : Tones) {
        auto *points = new QScatterSeries;
        for (int i = 0; i < n; ++i) {
            if (data.items[i].tone == look.tone)
                points->append(i, data.items[i].value);
        }
        // A judgement no item has gets no legend entry. The series was not yet given to the chart,
        // so it has to be deleted here.
        if (points->count() == 0) {
            delete points;
            continue;
        }
        points->setName(QString::fromUtf8(look.name));
        points->setObjectName(QStringLiteral("estimate"));
        points->setMarkerSize(9);
        points->setColor(look.colour);
        points->setBorderColor(look.colour);
        attach(points);
    }
    auto *beside = new QScatterSeries;
    beside->setName(data.besideName);
    beside->setObjectName(QStringLiteral("beside"));
    beside->setMarkerShape(QScatterSeries::MarkerShapeRectangle);
    beside->setMarkerSize(7);
    beside->setColor(QColor(0xe67e22));
    beside->setBorderColor(QColor(0xe67e22));
    for (int i = 0; i < n; ++i) {
        // Shifted to the right so that the square does not cover the point: item 2 has its square
        // at 2.28, still inside its category, which ends at 2.5.
        if (!std::isnan(data.items[i].beside))
            beside->append(i + 0.28, data.items[i].beside);
    }
    attach(beside);
    return chart;
}

} // namespace tessarin::charts
