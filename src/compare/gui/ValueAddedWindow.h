#pragma once

#include "compare/ValueAddedQueries.h"
#include "ui/AppContext.h"

#include <QWidget>

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTableView;

namespace tessarin {

class OtherWindowsDisabled;
class RecordSetModel;
class ValueAddedRunner;
struct ValueAddedSummary;

// "增值评价": the user picks the earlier exam, the matching key and the least
// number of students a unit is judged on, runs the evaluation (on a thread of
// its own, with its progress and a stop) and reads its tables in the tabs
// 单位 / 学生 / 转移 / 模型, narrowed by subject, level and school, each
// exported as shown; 图表分析 draws the tab's chart in the chart window
// (compare/gui/ValueAddedChartKinds.h). What the shown evaluation was made
// from is stated above the tabs, with a warning when the exam has changed
// since.
class ValueAddedWindow : public QWidget
{
    Q_OBJECT
  public:
    explicit ValueAddedWindow(const AppContext &ctx, QWidget *parent = nullptr);
    ~ValueAddedWindow() override;

    // The rows one tab shows under the current filters.
    const RecordSet &shownRows(ValueAddedView view) const;
    bool isRunning() const;

  protected:
    void closeEvent(QCloseEvent *event) override;

  private:
    void buildControls();
    QWidget *buildChoice();
    QWidget *buildFilters();
    void loadArchives();
    void browse();
    void runEvaluation();
    void onStep(const QString &text);
    void onFinished(const Status &status, const ValueAddedSummary &summary);
    void setRunning(bool running);
    void showRecord();
    void fillFilters();
    void onTabChanged();
    void showTables();
    void exportTab();
    void openChart();
    void onDatabaseReplaced();

    AppContext m_ctx;
    QComboBox *m_exam = nullptr;       // cmbExam
    QComboBox *m_key = nullptr;        // cmbKey
    QLineEdit *m_minimum = nullptr;    // txtMinimum
    QPushButton *m_evaluate = nullptr; // cmdEvaluate 开始评价
    QPushButton *m_stop = nullptr;     // cmdStop
    QProgressBar *m_bar = nullptr;     // ProgressBar1
    QLabel *m_progress = nullptr;      // lblProgress
    QLabel *m_record = nullptr;        // lblRecord
    QLabel *m_outOfDate = nullptr;     // lblOutOfDate
    QComboBox *m_subject = nullptr;    // cboSubject
    QComboBox *m_level = nullptr;      // cboLevel
    QComboBox *m_school = nullptr;     // cboSchool
    QTabWidget *m_tabs = nullptr;      // tabResults
    QList<QTableView *> m_grids;       // grid单位, grid学生, grid转移, grid模型
    QList<RecordSetModel *> m_models;  // in the same order
    QList<QWidget *> m_idleOnly;       // what a run disables
    ValueAddedRunner *m_runner = nullptr;
    std::unique_ptr<OtherWindowsDisabled> m_othersDisabled;
    bool m_closeAfterRun = false;
};

} // namespace tessarin
