#pragma once

#include "ui/AppContext.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTableWidget;

namespace tessarin {

// frmItems "小题设置与小题分": one subject's items in an editable grid (added,
// deleted, saved, imported from a workbook), the blank workbook for items and
// item scores, and the import of the item scores with its progress. The
// window only moves texts between its controls and the core (items/).
class ItemsWindow : public QWidget
{
    Q_OBJECT
  public:
    explicit ItemsWindow(const AppContext &ctx, QWidget *parent = nullptr);

  private:
    void buildControls();
    void loadSubjects();
    void loadItems();
    QString subject() const;
    // Asks before new settings clear the subject's item scores; true to go on.
    bool mayReplaceScores();
    void addItem();
    void deleteItem();
    void saveItems();
    void importSettings();
    void writeTemplate();
    void importScores();
    void showStatus();

    AppContext m_ctx;
    QComboBox *m_subject = nullptr;          // cboSubject
    QTableWidget *m_grid = nullptr;          // grdItems
    QPushButton *m_add = nullptr;            // cmdAdd
    QPushButton *m_delete = nullptr;         // cmdDelete
    QPushButton *m_save = nullptr;           // cmdSave
    QPushButton *m_importSettings = nullptr; // cmdImportSettings
    QPushButton *m_template = nullptr;       // cmdTemplate
    QPushButton *m_importScores = nullptr;   // cmdImportScores
    QProgressBar *m_progress = nullptr;      // prgImport
    QLabel *m_status = nullptr;              // lblStatus
};

} // namespace tessarin
