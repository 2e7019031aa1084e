#pragma once

#include "ui/AppContext.h"

#include <QMainWindow>

class QAction;
class QFrame;
class QLabel;
class QMenu;

namespace tessarin {

class DemoOffer;

// form1: the hub after login. Its menu and five tiles open every working
// window after the pre-checks; the user type's rights disable menu items;
// closing it closes every open window and ends the program.
class MainWindow : public QMainWindow
{
    Q_OBJECT
  public:
    explicit MainWindow(const AppContext &ctx, QWidget *parent = nullptr);

    // The menu item with this objectName (null when there is none).
    QAction *menuItem(const QString &name) const;

    // Asks whether to open the subject setup ("你还没有设置科目！").
    void msgKmsz();

  protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

  private:
    void buildMenus();
    // The items the subsystems contribute (ui/MainMenuEntries.h).
    void addContributedItems();
    void buildFrame();
    void applyRights(const QString &userType);
    void placeFrame();

    QAction *addItem(QMenu *menu, const char *name, const QString &caption, void (MainWindow::*slot)());
    QMenu *addMenu(QMenu *parentMenu, const char *name, const QString &caption);

    // Menu handlers.
    void onReset();
    void onUserSetup();
    void onEditPassword();
    void onBackup();
    void onRestore();
    void onCompactCopy();
    void onSubjectSetup();
    void onSubjectImport();
    void onBlankWorkbook();
    void onClassEditor();
    void onClassImport();
    void onScoreEditor();
    void onScoreImport();
    void onAnalysis();
    void onQuery();
    void onCharts();
    void onQuality();
    void onReport();
    void onArchive();
    void onExamComparison();
    void onValueAdded();
    bool querySubjectsExist();
    void onExportItem();
    void onExportAll();
    void onSchoolPackages();
    void onHelp();
    void onAbout();
    void onExit();

    // Tiles.
    void onTile(int tile);
    void refuseMissingRight();

    // The class and score windows need the subject-dependent tables.
    bool subjectTablesExist(const QString &table);
    // True when `table` exists and holds at least one row; errors are shown.
    bool hasRows(const QString &table, bool *ok);
    bool ensureConnection();

    AppContext m_ctx;
    QWidget *m_background = nullptr;
    QFrame *m_line = nullptr;      // Line1
    QFrame *m_frame = nullptr;     // Frame1
    QLabel *m_welcome = nullptr;   // Label1
    QLabel *m_firstUse = nullptr;  // Label2
    QLabel *m_excelNote = nullptr; // Label3
    QLabel *m_version = nullptr;   // Label10
    DemoOffer *m_demoOffer = nullptr;
    bool m_centred = false;
    int m_frameColumns = 7; // the tiles, the exit tile and its label
};

} // namespace tessarin
