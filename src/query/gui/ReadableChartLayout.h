#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QValueAxis>

#include <utility>

class QChart;
class QGraphicsSimpleTextItem;
class QScatterSeries;

namespace tessarin::charts {

// Keeps a chart readable at whatever size it is laid out in (a window on a
// low screen squeezes it): a value axis whose labels would not fit between
// its ticks thins them to a rounder step (Qt Charts would cut each label to
// "..."), and point labels move aside where they would cover one another.
// Made a child of its chart; it works as the chart is laid out.
class ReadableChartLayout : public QObject
{
  public:
    explicit ReadableChartLayout(QChart *chart);
    static ReadableChartLayout *of(QChart *chart);

    // `label` (a child item of the chart) names the first point of `series`.
    void addPointLabel(QScatterSeries *series, QGraphicsSimpleTextItem *label);

  private:
    struct Ticks
    {
        QValueAxis::TickType type;
        qreal interval;
        qreal anchor;
        int count;
    };

    void fitTicks();
    // Each label takes the first place beside its point that no label placed
    // before it covers, else stands further above or below it.
    void placeLabels();

    QChart *m_chart;
    QHash<QValueAxis *, Ticks> m_built; // the ticks each axis was built with
    QList<std::pair<QScatterSeries *, QGraphicsSimpleTextItem *>> m_labels;
};

} // namespace tessarin::charts
