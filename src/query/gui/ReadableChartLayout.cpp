/*
 * Refits a chart's axis ticks and point labels each time its plot area changes. fitTicks notes the
 * ticks an axis had when first met and works from those on each pass, so a chart that grows again
 * gets its original ticks back. placeLabels then computes the label positions afresh, in the order
 * the labels were added, so earlier labels have first pick of the places.
 */
#include "query/gui/ReadableChartLayout.h"

#include <QChart>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsTextItem>
#include <QScatterSeries>
#include <QTextDocument>

#include <algorithm>
#include <cmath>

namespace tessarin::charts {

namespace {

// Qt Charts gives an axis label the room between two ticks less this padding
// on either side, and cuts a label that does not fit.
constexpr qreal AxisLabelPadding = 4;

// The box Qt Charts measures a label by: a text item with a half-pixel margin.
QSizeF labelBox(const QFont &font, const QString &text)
{
    // The document's default margin is 4 pixels, which would make each box 7 pixels too wide and
    // too high.
    QGraphicsTextItem item;
    item.document()->setDocumentMargin(0.5);
    item.setFont(font);
    item.setHtml(text);
    return item.boundingRect().size();
}

// The room one label takes along its axis.
qreal labelRoom(const QValueAxis *axis)
{
    // Labels of a vertical axis are stacked, so the text height counts and any digit will do. On a
    // horizontal axis the width counts, and it is taken from the longer of the two end values:
    // with "%.1f" and a range of 0 to 150, that is "150.0".
    if (axis->orientation() == Qt::Vertical)
        return labelBox(axis->labelsFont(), QStringLiteral("0")).height();
    const QString format = axis->labelFormat();
    const int decimals = format.contains(QLatin1String(".2")) ? 2 : format.contains(QLatin1String(".1")) ? 1 : 0;
    qreal widest = 0;
    for (const qreal value : {axis->min(), axis->max()})
        widest = std::max(widest, labelBox(axis->labelsFont(), QString::number(value, 'f', decimals)).width());
    return widest;
}

} // namespace

ReadableChartLayout::ReadableChartLayout(QChart *chart)
    : QObject(chart)
    , m_chart(chart)
{
    // The class has no Q_OBJECT, so findChild cannot tell it by type. The name alone identifies it
    // in of(), and no other direct child of the chart may carry it.
    setObjectName(QStringLiteral("readableChartLayout"));
    connect(chart, &QChart::plotAreaChanged, this, [this] {
        fitTicks();
        placeLabels();
    });
}

ReadableChartLayout *ReadableChartLayout::of(QChart *chart)
{
    return chart->findChild<ReadableChartLayout *>(QStringLiteral("readableChartLayout"), Qt::FindDirectChildrenOnly);
}

// Both pointers are kept without ownership and used at each layout, so series and label must live
// as long as the chart is laid out. The label gets its place at the next plot area change, not
// here.
void ReadableChartLayout::addPointLabel(QScatterSeries *series, QGraphicsSimpleTextItem *label)
{
    m_labels.append({series, label});
}

void ReadableChartLayout::fitTicks()
{
    // Only what differs is set: each change lays the chart out again.
    const auto apply = [](QValueAxis *axis, const Ticks &ticks) {
        if (ticks.type == QValueAxis::TicksFixed) {
            if (axis->tickType() != ticks.type)
                axis->setTickType(ticks.type);
            if (axis->tickCount() != ticks.count)
                axis->setTickCount(ticks.count);
            return;
        }
        // Anchor and interval are set before the type, so the axis does not switch to dynamic
        // ticks with a stale interval.
        if (axis->tickAnchor() != ticks.anchor)
            axis->setTickAnchor(ticks.anchor);
        if (axis->tickInterval() != ticks.interval)
            axis->setTickInterval(ticks.interval);
        if (axis->tickType() != ticks.type)
            axis->setTickType(ticks.type);
    };
    const QRectF plot = m_chart->plotArea();
    const QList<QAbstractAxis *> axes = m_chart->axes();
    for (QAbstractAxis *any : axes) {
        auto *axis = qobject_cast<QValueAxis *>(any);
        if (!axis || !axis->isVisible() || !axis->labelsVisible())
            continue;
        // Noted once, before apply changes anything; otherwise the next pass would take thinned
        // ticks for the original ones.
        if (!m_built.contains(axis))
            m_built.insert(axis, {axis->tickType(), axis->tickInterval(), axis->tickAnchor(), axis->tickCount()});
        const Ticks built = m_built.value(axis);
        const qreal length = axis->orientation() == Qt::Vertical ? plot.height() : plot.width();
        const qreal span = axis->max() - axis->min();
        if (length <= 0 || span <= 0)
            continue;
        // A label 20 wide needs 29. On a 300 pixel axis spanning 100, step 10 gives 300 / 12 = 25
        // and fails, while step 20 gives 300 / 7, about 43, and fits. The 1e-9 keeps a quotient
        // such as 0.3 / 0.1, just under 3, from being floored to 2.
        const qreal need = labelRoom(axis) + 2 * AxisLabelPadding + 1;
        // One tick more than the span holds: the anchor may add one.
        const auto fits = [&](qreal step) { return length / (std::floor(span / step + 1e-9) + 2) >= need; };
        const qreal step =
            built.type == QValueAxis::TicksDynamic ? built.interval : span / std::max(1, built.count - 1);
        if (fits(step)) {
            apply(axis, built);
            continue;
        }
        qreal wider = step;
        // Each factor applies to the original step, so 10 becomes 20, 50, 100 and so on. If none
        // fits, the last and widest is used.
        for (const qreal factor : {2.0, 5.0, 10.0, 20.0, 50.0, 100.0}) {
            wider = step * factor;
            if (fits(wider))
                break;
        }
        const qreal anchor = built.type == QValueAxis::TicksDynamic ? built.anchor : axis->min();
        apply(axis, {QValueAxis::TicksDynamic, wider, anchor, built.count});
    }
}

void ReadableChartLayout::placeLabels()
{
    QList<QRectF> taken;
    for (const auto &[series, label] : std::as_const(m_labels)) {
        if (series->count() == 0)
            continue;
        const QPointF p = m_chart->mapToPosition(series->at(0), series);
        const QSizeF size = label->boundingRect().size();
        // With h = 12 and a marker of 10 the gap is 7: the first place starts 19 above the point,
        // and the first one further out 31 above, exactly one label higher.
        const qreal gap = series->markerSize() / 2 + 2;
        const qreal w = size.width();
        const qreal h = size.height();
        // Above, right, below, left, then the corners, then further out.
        QList<QPointF> places{{p.x() - w / 2, p.y() - gap - h}, {p.x() + gap, p.y() - h / 2},
                              {p.x() - w / 2, p.y() + gap},     {p.x() - gap - w, p.y() - h / 2},
                              {p.x() + gap, p.y() - gap - h},   {p.x() - gap - w, p.y() - gap - h},
                              {p.x() + gap, p.y() + gap},       {p.x() - gap - w, p.y() + gap}};
        for (int k = 1; k <= 8; ++k)
            places << QPointF(p.x() - w / 2, p.y() - gap - h * (k + 1)) << QPointF(p.x() - w / 2, p.y() + gap + h * k);
        // Stands when all 24 places are taken, so a label may overlap but is still shown at its
        // point.
        QPointF chosen = places.first();
        for (const QPointF &place : std::as_const(places)) {
            const QRectF box(place, size);
            if (std::none_of(taken.cbegin(), taken.cend(), [&](const QRectF &t) { return t.intersects(box); })) {
                chosen = place;
                break;
            }
        }
        label->setPos(chosen);
        taken << QRectF(chosen, size);
    }
}

} // namespace tessarin::charts
