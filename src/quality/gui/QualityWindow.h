#pragma once

#include "quality/QualityQueries.h"
#include "ui/AppContext.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QPushButton;
class QTabBar;
class QTableView;

namespace tessarin {

class RecordSetModel;

// frmQuality "质量分析": the tables of the quality analysis, one tab each
// (全片, 学校, 班级, 上线统计, 临界生, 标准分), filtered by school and subject
// where the table has them; what the grid shows can be exported. The window
// only moves texts between its controls and query/QualityQueries.h.
class QualityWindow : public QWidget
{
    Q_OBJECT
  public:
    explicit QualityWindow(const AppContext &ctx, QWidget *parent = nullptr);

    // Shows the tab of `view` (as a click on it does).
    void showView(QualityView view);

  protected:
  private:
    void buildControls();
    void loadChoices();
    void refresh();
    QualityView currentView() const;

    AppContext m_ctx;
    QTabBar *m_tabs = nullptr;      // tabQuality
    QComboBox *m_school = nullptr;  // cboSchool
    QComboBox *m_subject = nullptr; // cboSubject
    QLabel *m_caption = nullptr;    // DataGrid1Caption
    QTableView *m_grid = nullptr;   // DataGrid1
    RecordSetModel *m_model = nullptr;
    QPushButton *m_export = nullptr; // cmdExport
};

} // namespace tessarin
