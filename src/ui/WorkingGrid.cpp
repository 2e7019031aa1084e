/*
 * Keeps a table view, its model and a list of stored row ids in step, and adds a notion of the
 * current row that the view alone cannot express. A listing enters through show, which starts at
 * its first row; user moves leave through rowSelected. Three pieces of state steer this:
 * m_detached makes the working set empty while rows stay on screen, m_gapAt marks the place of a
 * deleted row, and m_moving silences selection changes the code makes itself.
 */
#include "ui/WorkingGrid.h"

#include "ui/DataGrid.h"
#include "ui/GridColumnsView.h"
#include "ui/RecordSetModel.h"

#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableView>

#include <algorithm>

namespace tessarin {

namespace {

class FocusInFilter : public QObject
{
  public:
    FocusInFilter(QObject *parent, std::function<void()> action)
        : QObject(parent)
        , m_action(std::move(action))
    {
    }

    // Only observes: the action runs before the widget handles the event, and the event then goes
    // on to it.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::FocusIn)
            m_action();
        return QObject::eventFilter(watched, event);
    }

  private:
    std::function<void()> m_action;
};

} // namespace

void onFocusIn(QWidget *widget, std::function<void()> action)
{
    // The widget is the filter's parent, so the filter and its action live as long as the widget.
    widget->installEventFilter(new FocusInFilter(widget, std::move(action)));
}

WorkingGrid::WorkingGrid(QWidget *parent)
    : QObject(parent)
    , m_caption(new QLabel(parent))
    , m_model(new RecordSetModel(this))
{
    m_view = createDataGrid(parent, m_model);
    m_caption->setObjectName(QStringLiteral("DataGrid1Caption"));
    m_caption->setAlignment(Qt::AlignCenter);
    // Bound to the view's present selection model, which setModel would replace; new listings
    // therefore go into the same m_model.
    connect(m_view->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &WorkingGrid::onCurrentRowChanged);
}

void WorkingGrid::show(Listing listing)
{
    // m_rowIds[i] is the id of model row i, so the ids and the rows are replaced together.
    m_rowIds = std::move(listing.rowIds);
    m_detached = false;
    m_gapAt = -1;
    m_model->setRecordSet(std::move(listing.rows));
    setCurrentRow(0);
}

void WorkingGrid::show(Database &db, KeyedRows rows)
{
    // A keyed model answers for its own row ids, so the ids of an earlier listing are dropped.
    m_rowIds.clear();
    m_detached = false;
    m_gapAt = -1;
    m_model->setKeyedRows(db, std::move(rows));
    setCurrentRow(0);
}

void WorkingGrid::detach()
{
    // The model and m_rowIds stay as they are; the flag alone makes the count 0 and the row
    // lookups -1, until the next show.
    m_detached = true;
    m_gapAt = -1;
}

int WorkingGrid::workingRowCount() const
{
    return m_detached ? 0 : m_model->rowCount();
}

int WorkingGrid::currentRow() const
{
    // The view may still have a current index after a delete, but while a gap is recorded it does
    // not count.
    if (m_detached || m_gapAt >= 0)
        return -1;
    const QModelIndex index = m_view->currentIndex();
    return index.isValid() ? index.row() : -1;
}

qint64 WorkingGrid::currentRowId() const
{
    const int row = currentRow();
    if (row < 0)
        return -1;
    // The index is unchecked: it relies on one id for each model row.
    return m_model->isKeyed() ? m_model->rowId(row) : m_rowIds[size_t(row)];
}

int WorkingGrid::rowOf(qint64 rowId) const
{
    if (m_detached)
        return -1;
    if (m_model->isKeyed())
        return m_model->keyedRows()->rowOf(rowId);
    const auto it = std::find(m_rowIds.begin(), m_rowIds.end(), rowId);
    return it == m_rowIds.end() ? -1 : int(it - m_rowIds.begin());
}

// A row out of range clears the selection, which is also what row 0 of an empty listing comes to.
void WorkingGrid::setCurrentRow(int row)
{
    m_moving = true;
    m_gapAt = -1;
    if (row >= 0 && row < m_model->rowCount()) {
        const QModelIndex index = m_model->index(row, 0);
        m_view->selectionModel()->setCurrentIndex(index,
                                                  QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        m_view->scrollTo(index);
    } else {
        m_view->selectionModel()->clear();
    }
    m_moving = false;
}

void WorkingGrid::clearCurrentRow(int position)
{
    m_moving = true;
    m_view->selectionModel()->clear();
    m_moving = false;
    // Negative positions become 0, since -1 means that there is no gap.
    m_gapAt = std::max(position, 0);
}

void WorkingGrid::appendRow(qint64 rowId, std::vector<QVariant> values)
{
    m_moving = true;
    if (m_model->isKeyed()) {
        m_model->appendKeyedRecord(rowId, std::move(values));
    } else {
        // The id goes in first, so that a handler called while the model grows finds one for the
        // new row.
        m_rowIds.push_back(rowId);
        m_model->appendRecord(std::move(values));
    }
    m_moving = false;
}

void WorkingGrid::replaceRow(int row, std::vector<QVariant> values)
{
    m_model->replaceRecord(row, std::move(values));
}

void WorkingGrid::removeRow(int row)
{
    if (row < 0 || row >= m_model->rowCount())
        return;
    // The view may pick a neighbouring row when the current one goes; the window must not take
    // that for a click. The gap is not set here but by clearCurrentRow.
    m_moving = true;
    if (!m_model->isKeyed())
        m_rowIds.erase(m_rowIds.begin() + row);
    m_model->removeRecord(row);
    m_moving = false;
}

void WorkingGrid::setCaptionText(const QString &text)
{
    m_caption->setText(text);
}

void WorkingGrid::fitColumns()
{
    fitGridColumns(m_view, *m_model);
}

void WorkingGrid::connectNavigation(const NavigationButtons &buttons)
{
    // navigate uses all four buttons without a null check. Call this once, as a second call would
    // connect the buttons again.
    m_nav = buttons;
    const std::pair<QPushButton *, Move> moves[] = {{buttons.first, Move::First},
                                                    {buttons.previous, Move::Previous},
                                                    {buttons.next, Move::Next},
                                                    {buttons.last, Move::Last}};
    for (const auto &[button, move] : moves)
        connect(button, &QPushButton::clicked, this, [this, move = move] { navigate(move); });
}

QString WorkingGrid::currentText(int column) const
{
    const int row = currentRow();
    if (row < 0 || column < 0 || column >= m_model->columnCount())
        return QString();
    return RecordSetModel::displayText(m_model->value(row, column));
}

// Without a current row or a gap the position is -1, so next leads to row 0. With 5 rows and row 4
// current, next gives 5, which is pulled back to 4 and disables the last button; merely arriving
// at row 4 does not. With a gap at 3, next shows row 3 and previous row 2.
void WorkingGrid::navigate(Move move)
{
    const int count = workingRowCount();
    if (count == 0)
        return;
    const NavigationButtons &buttons = m_nav;
    // Just after a delete the position lies between rows: next goes on to the
    // row that followed the deleted one, previous back to the one before it.
    const int position = m_gapAt >= 0 ? m_gapAt : currentRow();
    int row = position;
    switch (move) {
    case Move::First:
        row = 0;
        buttons.first->setEnabled(false);
        buttons.last->setEnabled(true);
        break;
    case Move::Previous:
        row = position - 1;
        buttons.next->setEnabled(true);
        buttons.last->setEnabled(true);
        if (row < 0) {
            row = 0;
            buttons.first->setEnabled(false);
        }
        break;
    case Move::Next:
        row = m_gapAt >= 0 ? position : position + 1;
        buttons.first->setEnabled(true);
        buttons.previous->setEnabled(true);
        if (row >= count) {
            row = count - 1;
            buttons.last->setEnabled(false);
        }
        break;
    case Move::Last:
        row = count - 1;
        buttons.first->setEnabled(true);
        buttons.last->setEnabled(false);
        break;
    }
    setCurrentRow(row);
    // setCurrentRow is silent, so the window hears of each move exactly once, even when the row
    // stayed the same.
    Q_EMIT rowSelected();
}

void WorkingGrid::onCurrentRowChanged()
{
    if (m_moving || m_detached)
        return;
    // A click gives a real current row again, which ends the gap left by a delete.
    m_gapAt = -1;
    Q_EMIT rowSelected();
}

} // namespace tessarin
