#pragma once

#include "query/ResultQueries.h"
#include "store/RecordSet.h"
#include "ui/AppContext.h"

#include <QWidget>

#include <functional>

class QComboBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QTableView;

namespace tessarin {

class RecordSetModel;

// Form9 "数据查询": one result table at a time, by subject or by school and
// class, in the grid with its row count; the grid can be handed to the
// spreadsheet application. The window only moves texts between its controls
// and the queries of query/ResultQueries.h.
class QueryWindow : public QWidget
{
    Q_OBJECT
  public:
    explicit QueryWindow(const AppContext &ctx, QWidget *parent = nullptr);

    // The rows the grid shows (empty before the first query with rows), read
    // whole when asked for: for small results and checks.
    const RecordSet &shownRows() const;

  protected:
  private:
    void buildControls();
    void loadChoices();
    void fillClassList();
    void onSchoolItemChanged();
    // Shows the 类别 box and its note in a 新高考 exam, with its 类别.
    void loadCategories();

    void querySubject();
    void querySchool();
    // Shows a query's outcome: the rows with their caption, or "没有数据！".
    void showResult(QueryItem item, const Status &status, QueryResult result);
    void onListingRefreshed(int rows);
    // The shown query run again after an analysis run, without messages: an
    // empty result empties the grid.
    void repeatQuery();
    void exportGrid();
    void onDatabaseReplaced();

    AppContext m_ctx;
    // The query whose rows the grid shows, with the texts it was asked with.
    std::function<Status(QueryItem *, QueryResult *)> m_shownQuery;

    QComboBox *m_subject = nullptr;     // Combo1
    QComboBox *m_subjectItem = nullptr; // Combo4
    QComboBox *m_school = nullptr;      // Combo2
    QComboBox *m_class = nullptr;       // Combo3
    QComboBox *m_schoolItem = nullptr;  // Combo5
    // A 新高考 exam's 类别 (全部, 物理类, 历史类), hidden in any other exam.
    QLabel *m_categoryLabel = nullptr; // lblCategory
    QComboBox *m_category = nullptr;   // cmbCategory
    QLabel *m_categoryNote = nullptr;  // lblCategoryNote: what the totals of both 类别 mean
    QLabel *m_caption = nullptr;       // DataGrid1's caption
    QTableView *m_grid = nullptr;      // DataGrid1
    RecordSetModel *m_model = nullptr;
    QueryItem m_shownItem = QueryItem::TotalRanks; // the item the grid shows
    QPushButton *m_export = nullptr;               // Command5
    // The row of window buttons under the grid (导出, 退出); further buttons go
    // in before the exit button.
    QHBoxLayout *m_buttons = nullptr;
};

} // namespace tessarin
