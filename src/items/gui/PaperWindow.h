#pragma once

#include "items/ItemQueries.h"
#include "ui/AppContext.h"

#include <QWidget>

class QChartView;
class QComboBox;
class QLabel;
class QPushButton;
class QTabBar;
class QTableView;

namespace tessarin {

class RecordSetModel;

// frmPaper "试卷分析": the tables of the paper analysis, one tab each (试卷,
// 小题, 各校各班, 选项, 知识点, 核对), filtered by subject and, where the table
// has schools, by school; what the grid shows can be exported. Under the grid
// the chosen subject's 难度–区分度 chart or a class's 得分率 per item against
// the region's, drawn by the one chart builder. The window only moves texts
// between its controls and the core (items/ItemQueries.h, items/ItemCharts.h).
class PaperWindow : public QWidget
{
    Q_OBJECT
  public:
    explicit PaperWindow(const AppContext &ctx, QWidget *parent = nullptr);

    // Shows the tab of `view` (as a click on it does).
    void showView(ItemView view);
    // The tab titles, in itemViews() order.
    static QStringList tabTitles();

  private:
    void buildControls();
    void loadChoices();
    void refresh();
    ItemView currentView() const;
    // The subject the charts are drawn for: the chosen one, or with 全部 that
    // of the grid's selected row; empty when neither names one.
    QString chartSubject() const;
    // The 难度–区分度 chart of the chosen subject; a class's 得分率 per item
    // against the region's.
    void showScatter();
    void showClassRates();

    AppContext m_ctx;
    QTabBar *m_tabs = nullptr;      // tabPaper
    QComboBox *m_subject = nullptr; // cboSubject
    QComboBox *m_school = nullptr;  // cboSchool
    QLabel *m_caption = nullptr;    // DataGrid1Caption
    QTableView *m_grid = nullptr;   // DataGrid1
    RecordSetModel *m_model = nullptr;
    QPushButton *m_export = nullptr;     // cmdExport
    QComboBox *m_class = nullptr;        // cboClass
    QPushButton *m_scatter = nullptr;    // cmdScatter
    QPushButton *m_classChart = nullptr; // cmdClassChart
    QChartView *m_chart = nullptr;       // chartPaper
};

} // namespace tessarin
