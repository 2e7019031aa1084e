#pragma once

#include "ui/AppContext.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace tessarin {

class RecordSetModel;

// The lines of a 新高考 exam's 类别 (FrameCategoryLines): the rows of Lbfsxb,
// and a line entered or removed at once under its entry rules
// (quality/CategoryLines.h), with a note saying they take the place of the
// single lines. The quality settings of the analysis window show it in place
// of those lines, the quality window beside its tables.
class CategoryLinesFrame : public QWidget
{
    Q_OBJECT
  public:
    CategoryLinesFrame(const AppContext &ctx, QWidget *parent);

    // The stored lines and the exam's 类别 shown afresh; entry boxes empty.
    void reset();

  signals:
    void linesChanged();

  private:
    void addLine();
    void deleteLine();
    void sorry(const QString &message);

    AppContext m_ctx;
    QLabel *m_note = nullptr;     // lblCategoryLines
    QTableView *m_grid = nullptr; // gridCategoryLines
    RecordSetModel *m_lines = nullptr;
    QComboBox *m_category = nullptr; // cboLineCategory
    QLineEdit *m_name = nullptr;     // txtCategoryLineName
    QLineEdit *m_score = nullptr;    // txtCategoryLineScore
    QPushButton *m_add = nullptr;    // cmdAddCategoryLine
    QPushButton *m_delete = nullptr; // cmdDeleteCategoryLine
};

} // namespace tessarin
