#pragma once

#include "gaokao/GaokaoSettings.h"
#include "ui/AppContext.h"

#include <QList>
#include <QWidget>

class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;

namespace tessarin {

// frmXkSettings "新高考选科设置": the mode, each subject's 类别, the grades
// (from a preset, then edited) and the lines per 类别, saved together through
// the settings' own rules; the students' 选科 imported from a sheet or
// inferred from their scores, and how many students each 组合 has. The window
// only moves texts between its controls and the core.
class GaokaoSettingsWindow : public QWidget
{
    Q_OBJECT
  public:
    explicit GaokaoSettingsWindow(const AppContext &ctx, QWidget *parent = nullptr);

  private:
    void buildControls();
    QWidget *buildSubjects();
    QWidget *buildGrades();
    QWidget *buildLines();
    QWidget *buildSelections();
    void load();
    void onModeChanged();
    GaokaoMode mode() const;
    // The 类别 choices of the subject rows follow the mode.
    void fillKindBoxes(const QStringList &kinds);
    QStringList kinds() const;
    void showGrades(const QList<GradeRule> &grades);
    void applyPreset();
    void showLines(const QList<CategoryLine> &lines);
    void showCombinations();
    void save();
    void importSelectionSheet();
    void inferSelectionsFromScores();

    AppContext m_ctx;
    SubjectList m_subjects;
    QComboBox *m_mode = nullptr;            // cboMode: 不分科, 3+1+2, 3+3
    QTableWidget *m_kinds = nullptr;        // grdSubjects: 科目 and a 类别 box (cboKind<科目>) per row
    QComboBox *m_preset = nullptr;          // cboPreset
    QTableWidget *m_grades = nullptr;       // grdGrades: 等级, 比例, 赋分上限, 赋分下限
    QTableWidget *m_lines = nullptr;        // grdLines: 类别, 线名, 分数
    QTableWidget *m_combinations = nullptr; // grdCombinations: 类别, 组合, 人数
    QLabel *m_selections = nullptr;         // lblSelections
    QList<QWidget *> m_gaokaoOnly;          // off (不分科) disables them
};

} // namespace tessarin
