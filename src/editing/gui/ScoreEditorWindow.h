#pragma once

#include "editing/ScoreRecords.h"
#include "ui/AppContext.h"
#include "ui/WorkingGrid.h"

#include <QList>
#include <QWidget>

class QComboBox;
class QGridLayout;
class QGroupBox;
class QLineEdit;
class QPushButton;

namespace tessarin {

// Form10 "分数录入": the students of Fszb with their scores and totals; find
// by exam number or by school, class and name in three orders, step, add,
// modify and delete.
class ScoreEditorWindow : public QWidget
{
    Q_OBJECT
  public:
    explicit ScoreEditorWindow(const AppContext &ctx, QWidget *parent = nullptr);

    // Builds the window afresh from the subject list and lists every student.
    void load();

  private:
    void buildControls();
    void rebuildSubjectBoxes();
    void fillNameList();

    void showCurrentScore();
    void clearScoreBoxes();
    ScoreInput boxTexts() const;

    void findByExamNumber();
    void findByCondition();
    void newScore();
    void addScore();
    void modifyScore();
    void deleteScore();
    void openClasses();
    void openImport();
    void onDatabaseReplaced();

    AppContext m_ctx;
    SubjectList m_subjects;
    WorkingGrid *m_grid = nullptr;
    bool m_listingHasTotal = true; // the exam-number find lists no 总分

    QComboBox *m_examNumber = nullptr; // Combo4
    QComboBox *m_school = nullptr;     // Combo1
    QComboBox *m_class = nullptr;      // Combo2
    QComboBox *m_name = nullptr;       // Combo3
    QComboBox *m_order = nullptr;      // Combo5
    QGroupBox *m_editFrame = nullptr;
    QGridLayout *m_editLayout = nullptr;
    QList<QLineEdit *> m_fixedBoxes; // 学校, 班级, 考号, 姓名
    QList<QLineEdit *> m_scoreBoxes;
    QList<QWidget *> m_subjectControls;
    QPushButton *m_add = nullptr; // Command3
};

} // namespace tessarin
