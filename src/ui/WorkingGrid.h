#pragma once

#include "store/Listing.h"

#include <QObject>

#include <functional>

class QLabel;
class QPushButton;
class QTableView;
class QWidget;

namespace tessarin {

class RecordSetModel;

// The grid of an editing window (DataGrid1 with its caption) together with the
// window's working result set: the rows the edit boxes, navigation, modify and
// delete act on, each known by its stored rowid.
//
// Usually the grid shows the working set. A find that returns nothing leaves
// the grid showing its previous rows while the working set is empty; the rows
// on screen then take no edits until the next listing is shown.
class WorkingGrid : public QObject
{
    Q_OBJECT
  public:
    explicit WorkingGrid(QWidget *parent);

    QTableView *view() const { return m_view; }
    QLabel *caption() const { return m_caption; }
    RecordSetModel *model() const { return m_model; }

    // Binds the grid to `listing`, positioned on its first row.
    void show(Listing listing);
    // The same for a listing of the store of any size: the grid reads the
    // rows it shows from `db` (see RecordSetModel::setKeyedRows).
    void show(Database &db, KeyedRows rows);
    // The working set becomes empty; the grid keeps what it shows.
    void detach();
    bool isDetached() const { return m_detached; }

    // Rows of the working set.
    int workingRowCount() const;
    // The current row of the working set, -1 when there is none (an empty
    // working set, or the row just deleted).
    int currentRow() const;
    qint64 currentRowId() const;
    // The row showing the stored row `rowId`, or -1.
    int rowOf(qint64 rowId) const;
    // Moves to `row` without telling the window (it shows the row itself).
    void setCurrentRow(int row);
    // No current row; the next move goes on from `position` (where a deleted row stood).
    void clearCurrentRow(int position = 0);

    void appendRow(qint64 rowId, std::vector<QVariant> values);
    void replaceRow(int row, std::vector<QVariant> values);
    void removeRow(int row);

    void setCaptionText(const QString &text);
    // Sizes the columns to their longest texts.
    void fitColumns();

    // First/previous/next/last with the enabling of the four buttons:
    // first disables itself and enables last, last the reverse; previous and
    // next enable the others and disable first or last when they run past
    // the end. Nothing happens on an empty working set. A move tells the
    // window through rowSelected, as a click on a row does.
    struct NavigationButtons
    {
        QPushButton *first = nullptr;
        QPushButton *previous = nullptr;
        QPushButton *next = nullptr;
        QPushButton *last = nullptr;
    };
    enum class Move { First, Previous, Next, Last };
    void connectNavigation(const NavigationButtons &buttons);

    // The text the grid shows in `column` of the current row; empty without
    // a current row or past the last column.
    QString currentText(int column) const;

  Q_SIGNALS:
    // The user moved to another row: a click in the grid or a move button.
    void rowSelected();

  private:
    void navigate(Move move);
    void onCurrentRowChanged();

    QTableView *m_view = nullptr;
    QLabel *m_caption = nullptr;
    RecordSetModel *m_model = nullptr;
    std::vector<qint64> m_rowIds; // of a listing the model holds; a store listing keeps its own

    NavigationButtons m_nav;
    bool m_detached = false;
    bool m_moving = false;
    int m_gapAt = -1;
};

// Calls `action` whenever `widget` receives the focus (the find boxes refill
// their lists then).
void onFocusIn(QWidget *widget, std::function<void()> action);

} // namespace tessarin
