#pragma once

#include "exchange/WorkbookImport.h"
#include "ui/AppContext.h"

#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;

namespace tessarin {

// Form4 "Excel数据导入": pick a workbook and one of its sheets, and import the
// sheet into the table the caller named. After a successful import the
// window closes and the table's editor opens.
class ImportWindow : public QWidget
{
    Q_OBJECT
  public:
    ImportWindow(const AppContext &ctx, ImportTable table, QWidget *parent = nullptr);

    ImportTable table() const { return m_table; }
    const QString &workbookPath() const { return m_workbookPath; }

  private:
    void browse();
    void runImport();
    void openEditor();

    AppContext m_ctx;
    ImportTable m_table;
    QString m_workbookPath;             // WorkbookPath
    QLabel *m_pathLabel = nullptr;      // Label1
    QLineEdit *m_path = nullptr;        // Text1
    QPushButton *m_browse = nullptr;    // Command1
    QLabel *m_sheetLabel = nullptr;     // Label2
    QListWidget *m_sheets = nullptr;    // List1
    QPushButton *m_import = nullptr;    // Command2
    QPushButton *m_quit = nullptr;      // Command3
    QCheckBox *m_absent = nullptr;      // chkAbsent (scores only)
    QProgressBar *m_progress = nullptr; // ProgressBar1
};

} // namespace tessarin
