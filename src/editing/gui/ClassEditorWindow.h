#pragma once

#include "editing/ClassRecords.h"
#include "ui/AppContext.h"
#include "ui/WorkingGrid.h"

#include <QList>
#include <QWidget>

class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tessarin {

// Form3 "班级信息编辑": the classes of Bjxxb with their head counts, teachers
// and head teacher; find, step, add, modify, delete, and the check of the
// head-count rule.
class ClassEditorWindow : public QWidget
{
    Q_OBJECT
  public:
    explicit ClassEditorWindow(const AppContext &ctx, QWidget *parent = nullptr);

    // Builds the window afresh from the subject list and lists every class.
    void load();

  private:
    void buildControls();
    void rebuildSubjectBoxes();
    void fillSchoolList();

    void showCurrentClass();
    void clearClassBoxes();
    ClassInput boxTexts() const;

    void find();
    void newClass();
    void addClass();
    void modifyClass();
    void deleteClass();
    void validateHeadCounts();
    void openScores();
    void openImport();
    void onDatabaseReplaced();

    AppContext m_ctx;
    SubjectList m_subjects;
    ListingQuery m_workingQuery;
    WorkingGrid *m_grid = nullptr;

    QComboBox *m_school = nullptr; // Combo1
    QComboBox *m_class = nullptr;  // Combo2
    QGroupBox *m_editFrame = nullptr;
    QGridLayout *m_editLayout = nullptr;
    QList<QLineEdit *> m_fixedBoxes; // 学校, 班级, 学生基数, 参评人数, 参考人数
    QList<QLineEdit *> m_teacherBoxes;
    QList<QWidget *> m_subjectControls;
    QLineEdit *m_headTeacher = nullptr;
    QPushButton *m_add = nullptr;     // Command3
    QPushButton *m_export = nullptr;  // Command13
    QPushButton *m_surplus = nullptr; // Command14
};

} // namespace tessarin
