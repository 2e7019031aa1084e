#pragma once

#include "quality/QualityQueries.h"
#include "ui/AppContext.h"

#include <QWidget>

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QTabBar;
class QTableView;

namespace tessarin {

class CategoryLinesFrame;
class RecordSetModel;

// frmQuality "质量分析": the tables of the quality analysis, one tab each
// (全片, 学校, 班级, 上线统计, 临界生, 标准分), filtered by school and subject
// where the table has them; what the grid shows can be exported. In a 新高考
// exam the lines' tables filter by 类别 too, and the window shows and edits
// the lines of each 类别 (Lbfsxb), which take the place of the single lines.
// The window only moves texts between its controls and quality/QualityQueries.h.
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
    QTabBar *m_tabs = nullptr;       // tabQuality
    QComboBox *m_school = nullptr;   // cboSchool
    QComboBox *m_subject = nullptr;  // cboSubject
    QComboBox *m_category = nullptr; // cboCategory: a 新高考 exam's 类别 (上线统计, 临界生)
    QLabel *m_categoryLabel = nullptr;
    QGroupBox *m_linesBox = nullptr;               // groupCategoryLines, in a 新高考 exam
    CategoryLinesFrame *m_categoryLines = nullptr; // FrameCategoryLines
    QLabel *m_caption = nullptr;                   // DataGrid1Caption
    QTableView *m_grid = nullptr;                  // DataGrid1
    RecordSetModel *m_model = nullptr;
    QPushButton *m_export = nullptr; // cmdExport
};

} // namespace tessarin
