/*
 * Reads the texts and label positions out of a chart's graphics scene. cutChartTexts filters the
 * result of chartTexts, so both see the same items.
 */
#include "gui/ChartTexts.h"

#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsTextItem>

namespace tessarin::test {

QStringList chartTexts(const QGraphicsScene &scene)
{
    QStringList texts;
    const QList<QGraphicsItem *> items = scene.items();
    for (const QGraphicsItem *item : items) {
        // Hidden items are left out, as are QGraphicsSimpleTextItem ones, which are a different
        // class.
        if (const auto *text = dynamic_cast<const QGraphicsTextItem *>(item); text && text->isVisible())
            texts << text->toPlainText();
    }
    return texts;
}

QStringList cutChartTexts(const QGraphicsScene &scene)
{
    QStringList cut;
    const QStringList texts = chartTexts(scene);
    for (const QString &text : texts) {
        // The cut may end in three dots or in the single ellipsis character.
        if (text.endsWith(QLatin1String("...")) || text.endsWith(QChar(0x2026)))
            cut << text;
    }
    return cut;
}

QList<QRectF> pointLabelBoxes(const QGraphicsScene &scene)
{
    QList<QRectF> boxes;
    const QList<QGraphicsItem *> items = scene.items();
    for (const QGraphicsItem *item : items) {
        // Point labels are recognised by the tag under data key 0, whatever their item class, and
        // hidden ones count too.
        if (item->data(0).toString() == QLatin1String("pointLabel"))
            boxes << item->sceneBoundingRect();
    }
    return boxes;
}

} // namespace tessarin::test
