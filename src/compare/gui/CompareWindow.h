#pragma once

#include "compare/ComparisonQueries.h"
#include "ui/AppContext.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QTableView;

namespace tessarin {

class RecordSetModel;

// "与往次考试比较": the user picks an earlier exam (an archive from the list,
// or any backup by browsing) and the matching key, runs the comparison and
// reads its four tables in the tabs 个人 / 学校 / 班级 / 未匹配, each on the
// shared grid with export. The window only moves texts between its controls
// and compare/ExamComparison.h.
class CompareWindow : public QWidget
{
    Q_OBJECT
  public:
    explicit CompareWindow(const AppContext &ctx, QWidget *parent = nullptr);

    // The rows one tab shows.
    const RecordSet &shownRows(ComparisonItem item) const;

  private:
    void buildControls();
    void loadArchives();
    void browse();
    void runComparison();
    void showTables();
    void exportTab();
    void onDatabaseReplaced();

    AppContext m_ctx;
    QComboBox *m_exam = nullptr;      // cmbExam: archived exams, then a browsed file
    QComboBox *m_key = nullptr;       // cmbKey
    QPushButton *m_compare = nullptr; // cmdCompare
    QLabel *m_progress = nullptr;     // lblProgress
    QTabWidget *m_tabs = nullptr;     // tabResults
    QList<QTableView *> m_grids;      // grid个人, grid学校, grid班级, grid未匹配
    QList<RecordSetModel *> m_models;
};

} // namespace tessarin
