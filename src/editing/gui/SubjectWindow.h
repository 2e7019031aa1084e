#pragma once

#include "editing/SubjectSetup.h"
#include "ui/AppContext.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace tessarin {

class RecordSetModel;

// Form2 "科目设置": edits the working copy Kmszb0 and, on confirm, replaces
// Kmszb and has the subject tables rebuilt.
class SubjectWindow : public QWidget
{
    Q_OBJECT
  public:
    explicit SubjectWindow(const AppContext &ctx, QWidget *parent = nullptr);

    // Copies Kmszb into the working copy and shows it; false (after saying
    // why) when the window cannot work.
    bool load();

    // Sets kmRepeated: whether a subject of the working copy has the name in Text1.
    void checkKm();
    bool kmRepeated() const { return m_kmRepeated; }

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

  private:
    void buildControls();
    void placePercentBoxes();
    bool reloadWorkingRows(int currentRow = 0);
    void showCurrentSubject();
    int currentRow() const;
    // The subject described by the boxes, or a refusal already shown.
    bool subjectFromBoxes(Subject *subject);
    void report(const QString &text, const QString &title = {}, bool informationIcon = false);

    void addSubject();
    void modifySubject();
    void deleteSubject();
    void resetBoxes();
    void confirm();
    void importFromWorkbook();
    void databaseReplacedElsewhere();

    AppContext m_ctx;
    WorkingSubjects m_working;
    bool m_kmRepeated = false;
    bool m_rebuilding = false;

    QLineEdit *m_name = nullptr;      // Text1
    QLineEdit *m_full = nullptr;      // Text2
    QLineEdit *m_excellent = nullptr; // Text3
    QLineEdit *m_pass = nullptr;      // Text4
    QLabel *m_excellentLabel = nullptr;
    QLabel *m_passLabel = nullptr;
    QPushButton *m_add = nullptr;    // Command1
    QPushButton *m_modify = nullptr; // Command6
    QPushButton *m_delete = nullptr; // Command2
    QLabel *m_gridCaption = nullptr;
    QTableView *m_grid = nullptr; // DataGrid1
    RecordSetModel *m_model = nullptr;
};

} // namespace tessarin
