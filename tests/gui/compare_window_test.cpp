/*
 * Drives the archive, comparison, chart and main windows through their own widgets and checks what
 * a user would see: texts, row counts, enabled menu items and positions. The fixture joins the
 * current exam's session and a scripted dialog service in one context. File choices and answers
 * are queued before a click, and the messages are read back after it. Windows come from plain
 * opener functions and are looked up again by name among the tracked ones, so TearDown can close
 * them while the exams and dialogs they use still exist.
 */
#include "TwoExams.h"
#include "gui/ScriptedDialogs.h"

#include "app/gui/MainWindow.h"
#include "compare/ExamArchive.h"
#include "compare/ExamComparison.h"
#include "compare/gui/CompareWindow.h"
#include "store/Session.h"
#include "ui/Windows.h"

#include <QAction>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QWidget>

#include <gtest/gtest.h>

using namespace tessarin;
using namespace tessarin::test;

namespace {

class CompareWindowTest : public ::testing::Test
{
  protected:
    void TearDown() override
    {
        windows::closeAllTracked();
        // Deletions asked for with deleteLater wait for the event loop, so they are delivered by
        // hand, the null receiver meaning every object. Otherwise a closed window could still
        // exist when dialogs and exams are destroyed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The opener returns nothing, so the window is fetched by name afterwards. A missing window is
    // recorded as a failure but does not end the test, which is why a caller may add its own
    // ASSERT_NE.
    QWidget *open(void (*opener)(const AppContext &), const char *name)
    {
        opener(ctx);
        QWidget *window = windows::findOpen(QString::fromUtf8(name));
        EXPECT_NE(window, nullptr) << name;
        return window;
    }
    // Searches all levels below the window, and both the widget class and the object name must
    // match.
    template <class T> T *child(QWidget *window, const char *name)
    {
        T *found = window->findChild<T *>(QString::fromUtf8(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    TwoExams exams;
    ScriptedDialogs dialogs;
    // Holds pointers into the two members above, so it has to be declared after them: members are
    // built in this order and destroyed in reverse.
    AppContext ctx{&exams.current().session(), &dialogs};
};

} // namespace

TEST_F(CompareWindowTest, BrowseForAnEarlierExamAndReadTheTabs)
{
    auto *window = qobject_cast<CompareWindow *>(open(windows::openExamComparison, "与往次考试比较"));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), "与往次考试比较");
    EXPECT_EQ(window->shownRows(ComparisonItem::Personal).rowCount(), 0);

    // Nothing archived, nothing browsed: the window says what to do.
    child<QPushButton>(window, "cmdCompare")->click();
    // The messages are not cleared in this test, so the count runs on: 1 here and 2 after the
    // successful comparison, which also shows that browsing itself says nothing.
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.last().text.startsWith("请选择要比较的以前的考试！"));

    // The choice must be queued before the click, because the click handler asks for the file at
    // once.
    dialogs.chooseFile(exams.earlierPath());
    child<QPushButton>(window, "cmdBrowse")->click();
    auto *key = child<QComboBox>(window, "cmbKey");
    // Selected by the item's data rather than its position; an unknown key would give -1 and leave
    // the box without a selection.
    key->setCurrentIndex(key->findData("学校班级姓名"));
    child<QPushButton>(window, "cmdCompare")->click();
    ASSERT_EQ(dialogs.messages.size(), 2);
    EXPECT_EQ(dialogs.last().title, "提示！");
    EXPECT_EQ(dialogs.last().icon, DialogService::Icon::Information);
    EXPECT_TRUE(dialogs.last().text.contains("按学校班级姓名匹配了 4 名学生")) << dialogs.last().text.toStdString();

    EXPECT_EQ(window->shownRows(ComparisonItem::Personal).rowCount(), 4);
    EXPECT_EQ(window->shownRows(ComparisonItem::Personal).text(0, "姓名"), "张三");
    EXPECT_EQ(window->shownRows(ComparisonItem::Unmatched).rowCount(), 8);
    EXPECT_EQ(window->shownRows(ComparisonItem::Schools).rowCount(), 9);
    auto *tabs = child<QTabWidget>(window, "tabResults");
    // The tab captions repeat the row counts checked above, 4 on the first tab and 8 on the
    // fourth.
    EXPECT_EQ(tabs->tabText(0), "个人（4）");
    EXPECT_EQ(tabs->tabText(3), "未匹配（8）");

    // A file that is not an exam of this system is refused, the tables stay.
    dialogs.chooseFile(exams.current().dir() + "/tessarin.ini");
    QFile ini(exams.current().dir() + "/tessarin.ini");
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[login]\n");
    // Closing writes the buffered bytes out, so the window finds a real file with the wrong
    // content rather than an empty or missing one.
    ini.close();
    child<QPushButton>(window, "cmdBrowse")->click();
    child<QPushButton>(window, "cmdCompare")->click();
    EXPECT_EQ(dialogs.last().title, "对不起！");
    EXPECT_TRUE(dialogs.last().text.endsWith("没有进行比较。"));
    // These are still the 4 rows of the successful comparison.
    EXPECT_EQ(window->shownRows(ComparisonItem::Personal).rowCount(), 4);
}

TEST_F(CompareWindowTest, ArchiveAskBeforeReplacingAndListInTheComparison)
{
    QWidget *window = open(windows::openArchive, "存档本次考试");
    child<QLineEdit>(window, "txtName")->setText("期中");
    child<QPushButton>(window, "cmdArchive")->click();
    const QString path = archivePath(exams.current().session(), "期中");
    ASSERT_TRUE(QFileInfo::exists(path));
    EXPECT_TRUE(dialogs.last().text.startsWith("本次考试已存档为“期中”！"));
    // Carries out pending deletions, so that the next lookup by the same name cannot meet a window
    // that is already on its way out.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // Taken after the first archiving; an equal time further down shows that answering No left the
    // file unwritten.
    const QDateTime written = QFileInfo(path).lastModified();
    window = open(windows::openArchive, "存档本次考试");
    child<QLineEdit>(window, "txtName")->setText("期中");
    dialogs.answer(DialogService::Answer::No);
    child<QPushButton>(window, "cmdArchive")->click();
    EXPECT_EQ(dialogs.last().text, archiveExistsMessage("期中"));
    EXPECT_EQ(dialogs.last().buttons, DialogService::Buttons::YesNo);
    EXPECT_EQ(QFileInfo(path).lastModified(), written);

    // The same window is used again, so it has to stay open after the No. The slash would make the
    // name a path into another folder.
    child<QLineEdit>(window, "txtName")->setText("a/b");
    child<QPushButton>(window, "cmdArchive")->click();
    EXPECT_TRUE(dialogs.last().text.contains("路径分隔符"));

    // The archive is offered first in the comparison window.
    QWidget *compare = open(windows::openExamComparison, "与往次考试比较");
    auto *exam = child<QComboBox>(compare, "cmbExam");
    // Just one entry: neither the declined replacement nor the refused name "a/b" has added an
    // archive.
    ASSERT_EQ(exam->count(), 1);
    EXPECT_TRUE(exam->itemText(0).startsWith("期中（"));
    EXPECT_EQ(exam->itemData(0).toString(), path);
}

// The chart window draws the comparison as its kind 进退步.
TEST_F(CompareWindowTest, ProgressChartInTheChartWindow)
{
    ComparisonSummary summary;
    // Compares without the comparison window. The result and the subject list have to be in place
    // before the chart window opens, as its title names both a subject and the earlier exam.
    ASSERT_TRUE(compareWithEarlierExam(exams.current().session(), exams.earlierPath(), KeyChoice::Auto, &summary).ok());
    ASSERT_TRUE(exams.current().session().loadSubjects().ok());
    QWidget *charts = open(windows::openCharts, "frmChart");
    auto *kind = child<QComboBox>(charts, "cboKind");
    // Changing the index emits its signal at once, so the measures for this kind can be read in
    // the next lines without running the event loop.
    kind->setCurrentIndex(kind->findText("进退步"));
    auto *measure = child<QComboBox>(charts, "cboMeasure");
    EXPECT_EQ(measure->itemText(1), "比均率进退");
    EXPECT_TRUE(measure->isEnabled());
    auto *view = child<QChartView>(charts, "chartView");
    ASSERT_NE(view->chart(), nullptr);
    EXPECT_EQ(view->chart()->title(), "各校语文排名进退（与上次考试比较）");
}

TEST_F(CompareWindowTest, MenuItemsFollowTheRights)
{
    for (const char *type : {"sys", "admin", "user"}) {
        SCOPED_TRACE(type);
        // The user is set before the main window is built, and each turn builds a new one, so the
        // rights are tested as they stand at construction.
        exams.current().session().setUser("张", type);
        MainWindow main(ctx);
        const bool allowed = QString::fromUtf8(type) != "user";
        EXPECT_EQ(main.menuItem("存档本次考试")->isEnabled(), allowed);
        EXPECT_EQ(main.menuItem("与往次考试比较")->isEnabled(), allowed);
        EXPECT_EQ(main.menuItem("存档本次考试")->text(), "存档本次考试");
    }
}

// Both windows open centred over the main window, as every other window does.
TEST_F(CompareWindowTest, WindowsOpenCentredOverTheMainWindow)
{
    auto *main = new QWidget(nullptr, Qt::Window);
    main->setObjectName("form1");
    main->setGeometry(30, 50, 760, 540);
    windows::showTracked(main);
    const struct
    {
        void (*opener)(const AppContext &);
        const char *name;
    } windowsToOpen[] = {{windows::openArchive, "存档本次考试"}, {windows::openExamComparison, "与往次考试比较"}};
    for (const auto &[opener, name] : windowsToOpen) {
        QWidget *window = open(opener, name);
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->isVisible()) << name;
        // The main window is measured with its frame and the opened one without, so the centres
        // may differ a little. The limit is on |x| + |y|: an offset of (2, -3) gives 5 and passes,
        // (4, 3) gives 7 and fails.
        const QPoint offset = window->geometry().center() - main->frameGeometry().center();
        EXPECT_LE(offset.manhattanLength(), 6) << name << ": " << offset.x() << "," << offset.y();
    }
}
