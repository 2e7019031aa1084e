#pragma once

#include "ui/AppContext.h"

#include <QList>
#include <QWidget>

class QComboBox;
class QLabel;
class QTabWidget;
class QTableView;

namespace tessarin {

class RecordSetModel;
class RecordSet;

// frmGaokao "新高考分析": the eight tables of the last 新高考 analysis in the
// tabs 成绩, 赋分区间, 类别统计, 上线, 组合, 赋分科目, 等级人数, 核对, narrowed by
// 类别, school, class and subject (each filter on the tabs whose table has
// that column), each exported as shown; buttons open the chart window on the
// 赋分对照 and 类别总分分布 charts.
class GaokaoWindow : public QWidget
{
    Q_OBJECT
  public:
    explicit GaokaoWindow(const AppContext &ctx, QWidget *parent = nullptr);

    // The tab captions in their order.
    static QStringList tabCaptions();
    // The rows a tab shows under the current filters.
    const RecordSet &shownRows(int tab) const;

  private:
    void buildControls();
    QWidget *buildFilters();
    void fillFilters();
    void fillClasses();
    void showTables();
    void onTabChanged();
    void exportTab();
    void openConversionChart();

    AppContext m_ctx;
    QComboBox *m_category = nullptr; // cboCategory
    QComboBox *m_school = nullptr;   // cboSchool
    QComboBox *m_class = nullptr;    // cboClass
    QComboBox *m_subject = nullptr;  // cboSubject
    QLabel *m_notice = nullptr;      // lblNotice: why nothing is shown
    QLabel *m_rows = nullptr;        // lblRows: the rows of the shown tab
    QTabWidget *m_tabs = nullptr;    // tabResults
    QList<QTableView *> m_grids;     // grid成绩, grid赋分区间, …
    QList<RecordSetModel *> m_models;
    bool m_filling = false;
};

} // namespace tessarin
