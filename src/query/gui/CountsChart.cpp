/*
 * Draws a table of counts as a grid of unit squares, each cell an area series whose fill runs from
 * white to dark blue with its share of the largest count. The axes come first, then each cell gets
 * its series, its hover text and a number. The numbers are plain graphics items that do not follow
 * the axes, so a helper object keeps each one with its cell's series and moves it whenever the
 * plot area changes.
 */
#include "query/gui/CountsChart.h"

#include "query/gui/ChartBuilder.h"
#include "query/gui/ChartParts.h"

#include <QAreaSeries>
#include <QBrush>
#include <QCategoryAxis>
#include <QChart>
#include <QGraphicsSimpleTextItem>
#include <QLegend>
#include <QLineSeries>

namespace tessarin::charts {

namespace {

// The count of each cell written in its middle; placed again whenever the
// chart is laid out, so that it stays there at any size.
class CellCounts : public QObject
{
  public:
    // The chart is also the QObject parent, so the helper is deleted with it and nobody else has
    // to hold it.
    explicit CellCounts(QChart *chart)
        : QObject(chart)
        , m_chart(chart)
    {
        connect(chart, &QChart::plotAreaChanged, this, &CellCounts::place);
    }
    void add(QAreaSeries *cell, const QPointF &middle, QGraphicsSimpleTextItem *label)
    {
        // Only recorded here: the label gets its position at the next change of the plot area.
        m_cells.append({cell, middle, label});
    }

  private:
    void place()
    {
        for (const Cell &c : std::as_const(m_cells)) {
            // The mapping goes through the axes of the cell's series, so the series must be on the
            // chart and attached before this runs.
            const QPointF at = m_chart->mapToPosition(c.middle, c.series);
            const QSizeF size = c.label->boundingRect().size();
            // setPos takes the top left corner, so half the text's size is taken off to centre it.
            c.label->setPos(at.x() - size.width() / 2, at.y() - size.height() / 2);
        }
    }
    struct Cell
    {
        QAreaSeries *series;
        QPointF middle;
        QGraphicsSimpleTextItem *label;
    };
    QChart *m_chart;
    QList<Cell> m_cells;
};

// Label i covers the stretch from i to i + 1: three labels give an axis from 0 to 3, the first
// ending at 1. The labels must differ, as QCategoryAxis takes a label once.
QCategoryAxis *bandAxis(const QString &title, const QStringList &labels)
{
    auto *axis = new QCategoryAxis;
    axis->setTitleText(title);
    axis->setTitleFont(chartFont(9));
    axis->setLabelsFont(chartFont(9));
    axis->setTruncateLabels(false);
    axis->setStartValue(0);
    for (qsizetype i = 0; i < labels.size(); ++i)
        axis->append(labels[i], double(i + 1));
    axis->setRange(0, double(labels.size()));
    axis->setGridLineVisible(false);
    return axis;
}

} // namespace

QChart *buildShadedCountsChart(const ShadedCounts &data)
{
    QChart *chart = newChart(data.title);
    const int rows = int(data.rows.size());
    const int columns = int(data.columns.size());
    // The first row at the top: the rows' axis runs upwards from the last.
    QStringList upwards(data.rows.rbegin(), data.rows.rend());
    QCategoryAxis *x = bandAxis(data.columnName, data.columns);
    QCategoryAxis *y = bandAxis(data.rowName, upwards);
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    auto *counts = new CellCounts(chart);
    // At least 1, so that a table of zeros divides by 1 and stays white.
    const int largest = std::max(1, data.largest());
    const QColor dark(0x1f4e8c);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const int count = data.counts.value(r).value(c);
            const double shade = double(count) / largest;
            // With 3 rows, row 0 lies between 2 and 3, under the last of the reversed labels.
            const double bottom = rows - 1 - r;
            auto *upper = new QLineSeries;
            upper->append(c, bottom + 1);
            upper->append(c + 1, bottom + 1);
            auto *lower = new QLineSeries;
            lower->append(c, bottom);
            lower->append(c + 1, bottom);
            auto *cell = new QAreaSeries(upper, lower);
            cell->setObjectName(QStringLiteral("cell"));
            cell->setName(QStringLiteral("%1 %2 → %3 %4：%5 人")
                              .arg(data.rowName, data.rows[r], data.columnName, data.columns[c])
                              .arg(count));
            // Each colour channel falls in a straight line from 1 at shade 0 to the dark colour's
            // own value at shade 1.
            const QColor fill = QColor::fromRgbF(1 - shade * (1 - dark.redF()), 1 - shade * (1 - dark.greenF()),
                                                 1 - shade * (1 - dark.blueF()));
            cell->setBrush(fill);
            // The orange border marks the diagonal by index, which means "same category" only when
            // rows and columns list the same categories in the same order.
            cell->setPen(QPen(r == c ? QColor(0xe67e22) : QColor(Qt::white), r == c ? 2 : 1));
            cell->setProperty("count", count);
            cell->setProperty(HoverTexts, QStringList{cell->name()});
            chart->addSeries(cell);
            cell->attachAxis(x);
            cell->attachAxis(y);
            auto *label = new QGraphicsSimpleTextItem(QString::number(count), chart);
            label->setFont(chartFont(columns > 6 ? 8 : 10));
            // White text from above 0.55 of the largest count: with a largest of 20, a 12 is white
            // and an 11 still dark.
            label->setBrush(shade > 0.55 ? QColor(Qt::white) : QColor(0x2c3e50));
            label->setZValue(100);
            label->setData(0, QStringLiteral("cellCount"));
            counts->add(cell, {c + 0.5, bottom + 0.5}, label);
        }
    }
    // Each cell is a series and would otherwise have its own legend entry.
    chart->legend()->setVisible(false);
    return chart;
}

} // namespace tessarin::charts
