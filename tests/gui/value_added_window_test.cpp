/*
 * Drives the evaluation window through its own widgets, found by object name, on a temporary store
 * filled with demo data, and compares what it shows with the rows in the database. Messages end up
 * in the scripted dialogs and exported files in a hook that only notes their URL, so no test waits
 * for a person. Evaluations run in the background, so a test clicks, polls isRunning() and only
 * then reads the outcome. Filters, messages and opened URLs add up within a test, which makes the
 * order of its steps matter.
 */
#include "TestData.h"
#include "gui/ScriptedDialogs.h"

#include "app/DemoData.h"
#include "app/gui/MainWindow.h"
#include "compare/ValueAddedEvaluation.h"
#include "compare/gui/ValueAddedWindow.h"
#include "exchange/gui/GridExportAction.h"
#include "store/Session.h"
#include "ui/Windows.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

using namespace tessarin;
using namespace tessarin::test;

namespace {

// The demo region of three schools archives an earlier exam and evaluates
// against it, so the window opens on an evaluation.
class ValueAddedWindowTest : public ::testing::Test
{
  protected:
    // A failed ASSERT here skips the test body, while TearDown still runs. The subjects are loaded
    // into the session after the demo data, since they come from it.
    void SetUp() override
    {
        const Status loaded = loadDemoData(store.session(), DemoRegionOptions{3, 4, 400, 7});
        ASSERT_TRUE(loaded.ok()) << loaded.message().toStdString();
        ASSERT_TRUE(store.session().loadSubjects().ok());
        // Stands in for opening the exported file on the desktop: the URL is kept and success
        // reported.
        setGridExportOpener([this](const QUrl &url) {
            opened << url;
            return true;
        });
    }
    void TearDown() override
    {
        windows::closeAllTracked();
        // No event loop runs here, so pending deleteLater() calls are delivered by hand. Windows
        // waiting for one then go before the store and the dialogs that ctx points to, which are
        // destroyed after TearDown.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Removes the whole folder an export was written to, not just the file.
        for (const QUrl &url : std::as_const(opened))
            QFileInfo(url.toLocalFile()).dir().removeRecursively();
    }

    // Looks the window up by name after opening it; null if none is open under that name or it is
    // of another class, so callers assert on the result.
    ValueAddedWindow *open()
    {
        windows::openValueAdded(ctx);
        return qobject_cast<ValueAddedWindow *>(windows::findOpen("frmValueAdded"));
    }
    // Searches the whole widget tree below the window. A missing widget is reported with its name
    // before null is returned.
    template <class T> T *child(QWidget *window, const char *name)
    {
        T *found = window->findChild<T *>(QString::fromUtf8(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // Selects by exact text, as a user would. On an unknown text the ASSERT leaves only this
    // helper: the test is marked failed but goes on, with the box unchanged.
    static void choose(QComboBox *box, const QString &text)
    {
        const int index = box->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        box->setCurrentIndex(index);
    }
    // Asks the database directly, so the expected number does not depend on the window's own
    // filtering.
    int count(const char *sql, const QVariantList &params = {})
    {
        return scalar(store.db(), QString::fromUtf8(sql), params).toInt();
    }

    TempStore store;
    ScriptedDialogs dialogs;
    // Declared after store and dialogs because it takes their addresses; members are built in
    // order of declaration and destroyed in reverse.
    AppContext ctx{&store.session(), &dialogs};
    // One entry for each export, in order; TearDown uses the list to clean up.
    QList<QUrl> opened;
};

} // namespace

TEST_F(ValueAddedWindowTest, EvaluateFilterAndExport)
{
    ValueAddedWindow *window = open();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), "增值评价");
    EXPECT_TRUE(child<QLabel>(window, "lblRecord")->text().contains("演示上次考试"));
    // isHidden() tells whether the label itself was hidden, whatever the state of its parents;
    // isVisible() would also be false in a window not shown.
    EXPECT_TRUE(child<QLabel>(window, "lblOutOfDate")->isHidden());
    auto *exam = child<QComboBox>(window, "cmbExam");
    ASSERT_GE(exam->count(), 1);
    EXPECT_TRUE(exam->itemText(0).startsWith("演示上次考试（"));

    // A minimum that is not a whole number from 1 is refused before anything runs.
    auto *minimum = child<QLineEdit>(window, "txtMinimum");
    EXPECT_EQ(minimum->text(), "10");
    minimum->setText("0");
    child<QPushButton>(window, "cmdEvaluate")->click();
    // The list is not cleared in this test, so it holds one message after the refusal and two
    // after the run.
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.last().text, checkValueAddedMinimum(0).message());
    EXPECT_FALSE(window->isRunning());

    // The run goes on its own thread; meanwhile only the stop is offered.
    minimum->setText("5");
    auto *key = child<QComboBox>(window, "cmbKey");
    // Picks the entry by its data, not by the displayed text. findData() gives -1 for an unknown
    // key, which would clear the selection.
    key->setCurrentIndex(key->findData("学校姓名"));
    child<QPushButton>(window, "cmdEvaluate")->click();
    EXPECT_TRUE(window->isRunning());
    EXPECT_TRUE(child<QPushButton>(window, "cmdStop")->isEnabled());
    EXPECT_FALSE(child<QPushButton>(window, "cmdEvaluate")->isEnabled());
    // Processes events between checks, so what the worker thread posts to this one can arrive; a
    // plain sleep would hold it back. Gives up after 60000 ms.
    QTRY_VERIFY_WITH_TIMEOUT(!window->isRunning(), 60000);
    ASSERT_EQ(dialogs.messages.size(), 2);
    EXPECT_TRUE(dialogs.last().text.contains("按学校姓名匹配了")) << dialogs.last().text.toStdString();
    EXPECT_TRUE(child<QPushButton>(window, "cmdEvaluate")->isEnabled());
    EXPECT_FALSE(child<QPushButton>(window, "cmdStop")->isEnabled());
    // The label has to name both the key and the minimum of the run just made, 5 in place of the
    // 10 the field started with.
    const QString record = child<QLabel>(window, "lblRecord")->text();
    EXPECT_TRUE(record.contains("按学校姓名匹配") && record.contains("至少 5 人")) << record.toStdString();

    // Filters narrow every tab; the tab captions count what is shown.
    auto *tabs = child<QTabWidget>(window, "tabResults");
    choose(child<QComboBox>(window, "cboSubject"), "总分");
    choose(child<QComboBox>(window, "cboLevel"), "学校");
    // One row for each of the three schools, as only the total score and the school level are
    // left. The caption must give the same 3.
    EXPECT_EQ(window->shownRows(ValueAddedView::Units).rowCount(), 3);
    EXPECT_EQ(tabs->tabText(0), "单位（3）");
    // Read while the school level is still chosen, so row 0 stands for a school; its name becomes
    // the filter for the steps below.
    const QString school = window->shownRows(ValueAddedView::Units).text(0, "学校");
    choose(child<QComboBox>(window, "cboSchool"), school);
    choose(child<QComboBox>(window, "cboLevel"), "班级");
    // A reference to the window's rows, fetched after the filters are set and used only before
    // they change again.
    const RecordSet &classes = window->shownRows(ValueAddedView::Units);
    EXPECT_EQ(classes.rowCount(),
              count("SELECT COUNT(*) FROM Zzpjb WHERE 科目 = '总分' AND 层级 = '班级' AND 学校 = ?", {school}));
    // Keeps the comparison above from passing with nothing on both sides.
    EXPECT_GT(classes.rowCount(), 1);
    for (int r = 0; r < classes.rowCount(); ++r)
        EXPECT_EQ(classes.text(r, "学校"), school);
    // The query has no level condition although 班级 is still chosen: the level does not narrow the
    // students, subject and school do.
    EXPECT_EQ(window->shownRows(ValueAddedView::Students).rowCount(),
              count("SELECT COUNT(*) FROM Zzxsb WHERE 科目 = '总分' AND 学校 = ?", {school}));
    tabs->setCurrentIndex(2); // 转移: its own levels
    choose(child<QComboBox>(window, "cboLevel"), "全片");
    // The school picked earlier would otherwise still narrow this tab.
    choose(child<QComboBox>(window, "cboSchool"), "全部");
    EXPECT_EQ(window->shownRows(ValueAddedView::Transitions).rowCount(), 25);
    tabs->setCurrentIndex(3);
    EXPECT_FALSE(child<QComboBox>(window, "cboSchool")->isEnabled());
    EXPECT_EQ(window->shownRows(ValueAddedView::Models).rowCount(), 3); // 全片 is no level of the models
    // Of the three models one belongs to this level, so the box filters again once it holds a
    // level the models have.
    choose(child<QComboBox>(window, "cboLevel"), "班级");
    EXPECT_EQ(window->shownRows(ValueAddedView::Models).rowCount(), 1);

    // The export writes what the tab shows.
    child<QPushButton>(window, "cmdExport")->click();
    // Must hold before opened[0] is read; it also shows that one click opens one file.
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(QFileInfo(opened[0].toLocalFile()).baseName() == "增值评价_模型") << opened[0].toString().toStdString();
    EXPECT_TRUE(QFileInfo::exists(opened[0].toLocalFile()));
}

// A stopped run writes nothing; a changed exam marks the evaluation out of date.
TEST_F(ValueAddedWindowTest, StopAndOutOfDate)
{
    // Label and row count are taken before the run, to be compared after it.
    ValueAddedWindow *window = open();
    ASSERT_NE(window, nullptr);
    const QString before = child<QLabel>(window, "lblRecord")->text();
    const int rows = count("SELECT COUNT(*) FROM Zzpjb");
    // Differs from the minimum in use, so a run that completed after all would show in the label,
    // which names the minimum.
    child<QLineEdit>(window, "txtMinimum")->setText("3");
    child<QPushButton>(window, "cmdEvaluate")->click();
    // Clicked straight after the start, with no wait between, to catch the run before it ends.
    child<QPushButton>(window, "cmdStop")->click();
    QTRY_VERIFY_WITH_TIMEOUT(!window->isRunning(), 60000);
    ASSERT_FALSE(dialogs.messages.isEmpty());
    EXPECT_TRUE(dialogs.last().text.contains("增值评价已停止")) << dialogs.last().text.toStdString();
    EXPECT_EQ(child<QLabel>(window, "lblRecord")->text(), before);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Zzpjb"), rows);
    window->close();
    // Finishes the first window, deferred deletion included, so the label checked below belongs to
    // a window opened after the data changed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // One more mark in a single row, without a new evaluation, has to be enough to be noticed.
    ASSERT_TRUE(store.db().exec("UPDATE Zfmcb SET 总分 = 总分 + 1 WHERE rowid = 1").ok());
    window = open();
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(child<QLabel>(window, "lblOutOfDate")->isHidden());
    EXPECT_EQ(child<QLabel>(window, "lblOutOfDate")->text(), valueAddedOutOfDateMessage());
}

// The item sits in the menu 与往次考试比较 and follows its rights.
TEST_F(ValueAddedWindowTest, MenuItem)
{
    for (const char *type : {"sys", "user"}) {
        // Set before the main window is built, so each pass gets a window made for that type of
        // user: enabled for "sys", disabled for "user".
        store.session().setUser("张", type);
        MainWindow main(ctx);
        QAction *item = main.menuItem("增值评价");
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->isEnabled(), QString::fromUtf8(type) == "sys") << type;
        auto *menu = main.findChild<QMenu *>("comparemenu");
        ASSERT_NE(menu, nullptr);
        EXPECT_TRUE(menu->actions().contains(item));
        EXPECT_EQ(menu->title(), "与往次考试比较");
    }
    // The loop ends with "user", for whom the item is disabled, and trigger() does nothing on a
    // disabled action.
    store.session().setUser("张", "sys");
    MainWindow main(ctx);
    main.menuItem("增值评价")->trigger();
    EXPECT_NE(windows::findOpen("frmValueAdded"), nullptr);
}
