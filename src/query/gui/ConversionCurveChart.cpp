#include "query/gui/ConversionCurveChart.h"

#include "query/gui/ChartBuilder.h"
#include "query/gui/ChartParts.h"
#include "query/gui/ReadableChartLayout.h"

#include <QChart>
#include <QGraphicsSimpleTextItem>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QScatterSeries>
#include <QValueAxis>

#include <cmath>

namespace tessarin::charts {

namespace {

QString scoreText(double value)
{
    return QString::number(value, 'g', 6);
}

// What the pointer over whole raw score k reads: the point nearest to k.
QStringList hoverTexts(const ConversionCurve &data)
{
    const int last = std::max(0, int(std::ceil(data.xHigh)));
    QStringList texts;
    for (int k = 0; k <= last; ++k) {
        const ConversionPoint *nearest = nullptr;
        for (const ConversionPoint &p : data.points) {
            if (!nearest || std::abs(p.raw - k) < std::abs(nearest->raw - k))
                nearest = &p;
        }
        texts << (nearest ? QStringLiteral("原始分 %1 → 赋分 %2（%3 等，%4 人）")
                                .arg(scoreText(nearest->raw), scoreText(nearest->converted), nearest->grade)
                                .arg(nearest->students)
                          : QString());
    }
    return texts;
}

} // namespace

QChart *buildConversionCurveChart(const ConversionCurve &data)
{
    QChart *chart = newChart(data.title);
    auto *layout = ReadableChartLayout::of(chart);
    QValueAxis *x = valueAxis(data.xName, 0, std::max(1.0, data.xHigh));
    // Room above the highest 赋分 for the grades' names.
    const double top = data.yHigh + std::max(4.0, (data.yHigh - data.yLow) * 0.12);
    QValueAxis *y = valueAxis(data.yName, data.yLow, top);
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    const double yTop = y->max(), yBottom = y->min();

    // A border lies halfway between a grade's lowest raw score and the next
    // grade's highest: every raw score on one side of it has the one grade.
    const QColor borderColour(0x95a5a6);
    for (qsizetype g = 0; g + 1 < data.grades.size(); ++g) {
        const double border = (data.grades[g].rawLow + data.grades[g + 1].rawHigh) / 2;
        QLineSeries *borderLine = line(chart, QString(), {border, yBottom}, {border, yTop}, borderColour, x, y);
        for (QLegendMarker *m : chart->legend()->markers(borderLine))
            m->setVisible(false);
    }
    // Each grade's name above the middle of its raw range, placed by the
    // layout so that the names of narrow grades stand apart.
    for (const ConversionGrade &g : data.grades) {
        auto *anchor = new QScatterSeries;
        anchor->setMarkerSize(1);
        anchor->setColor(Qt::transparent);
        anchor->setBorderColor(Qt::transparent);
        anchor->append((g.rawLow + g.rawHigh) / 2, data.yHigh);
        chart->addSeries(anchor);
        anchor->attachAxis(x);
        anchor->attachAxis(y);
        for (QLegendMarker *m : chart->legend()->markers(anchor))
            m->setVisible(false);
        auto *label = new QGraphicsSimpleTextItem(g.grade, chart);
        label->setFont(chartFont(8, true));
        label->setZValue(100);
        label->setData(0, QStringLiteral("gradeLabel"));
        layout->addPointLabel(anchor, label);
    }

    auto *curve = new QLineSeries;
    curve->setName(QStringLiteral("赋分"));
    QPen pen(QColor(0x2980b9));
    pen.setWidthF(1.5);
    curve->setPen(pen);
    auto *points = new QScatterSeries;
    points->setName(QStringLiteral("各原始分的赋分（%1 个原始分）").arg(data.points.size()));
    points->setMarkerSize(6);
    points->setColor(QColor(0x2980b9));
    points->setBorderColor(QColor(0x2980b9));
    for (const ConversionPoint &p : data.points) {
        curve->append(p.raw, p.converted);
        points->append(p.raw, p.converted);
    }
    curve->setProperty(HoverTexts, hoverTexts(data));
    for (QXYSeries *series : {static_cast<QXYSeries *>(curve), static_cast<QXYSeries *>(points)}) {
        chart->addSeries(series);
        series->attachAxis(x);
        series->attachAxis(y);
    }
    for (QLegendMarker *m : chart->legend()->markers(curve))
        m->setVisible(false);
    return chart;
}

} // namespace tessarin::charts
