// What a chart on screen shows as text, for tests of its readability.
#pragma once

#include <QList>
#include <QRectF>
#include <QStringList>

class QGraphicsScene;

namespace tessarin::test {

// Every text item of the scene (axis labels and titles, the chart's title).
QStringList chartTexts(const QGraphicsScene &scene);
// Those that Qt Charts cut to "..." for want of room.
QStringList cutChartTexts(const QGraphicsScene &scene);
// The boxes of the point labels of scatter charts, in scene coordinates.
QList<QRectF> pointLabelBoxes(const QGraphicsScene &scene);

} // namespace tessarin::test
