/*
 * Drives the trend chart window through its own widgets and checks the Trend data it ends up
 * holding. Each test opens the window, feeds it earlier exams and a student or class, then reads
 * back exam order, titles, series values and refusals. File choices are scripted ahead of the
 * click that asks for them, so no real dialog waits for a user. Widgets are looked up by object
 * name and combo entries by visible text, so renaming either in the window fails these tests.
 */
#include "ThreeExams.h"
#include "gui/ScriptedDialogs.h"

#include "compare/ExamArchive.h"
#include "query/gui/ChartWindow.h"
#include "store/Session.h"
#include "ui/Windows.h"

#include <QChart>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

#include <cmath>

using namespace tessarin;
using namespace tessarin::test;

namespace {

class TrendChartTest : public ::testing::Test
{
  protected:
    // Runs before the first fixture object is built, which the initializer of ctx relies on. Both
    // tests share this one set of exams, so files written beside it outlast a test unless removed.
    static void SetUpTestSuite() { shared = new ThreeExams; }
    static void TearDownTestSuite()
    {
        delete shared;
        shared = nullptr;
    }
    void TearDown() override
    {
        // Windows go while ctx and dialogs still exist, since members are destroyed only after
        // TearDown.
        windows::closeAllTracked();
        // No event loop runs between tests, so pending deleteLater calls are carried out here by
        // hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    ChartWindow *openTrend()
    {
        windows::openCharts(ctx);
        auto *window = qobject_cast<ChartWindow *>(windows::findOpen(QStringLiteral("frmChart")));
        EXPECT_NE(window, nullptr);
        if (window)
            choose(window, "cboKind", "历次趋势");
        return window;
    }
    template <class T> T *child(QWidget *window, const char *name)
    {
        T *found = window->findChild<T *>(QString::fromUtf8(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // ASSERT needs a void function and leaves only this one, so after a missing entry the calling
    // test carries on.
    void choose(QWidget *window, const char *combo, const char *text)
    {
        auto *box = child<QComboBox>(window, combo);
        const int index = box->findText(QString::fromUtf8(text));
        ASSERT_GE(index, 0) << text;
        box->setCurrentIndex(index);
    }
    void enterStudent(QWidget *window, const char *text)
    {
        auto *edit = child<QLineEdit>(window, "txtTrendStudent");
        edit->setText(QString::fromUtf8(text));
        // setText never emits editingFinished, so the signal a user's Enter would cause is sent by
        // hand.
        emit edit->editingFinished();
    }
    // Null both when the window holds no data and when its data is of another chart kind. The
    // pointer looks into the window's current data, so fetch it anew after each change.
    static const Trend *drawn(ChartWindow *window)
    {
        return window->currentData() ? std::get_if<Trend>(&*window->currentData()) : nullptr;
    }
    // The values of one series, a gap as -1.
    static QList<double> values(const Trend &trend, const QString &series)
    {
        for (const TrendSeries &s : trend.series) {
            if (s.name != series)
                continue;
            QList<double> out;
            // NaN compares unequal even to itself, so a list holding one could never match the
            // expected list.
            for (const double v : s.values)
                out << (std::isnan(v) ? -1 : v);
            return out;
        }
        return {};
    }

    static inline ThreeExams *shared = nullptr;
    ScriptedDialogs dialogs;
    // Takes the address of dialogs, which is therefore declared first.
    AppContext ctx{&shared->current().session(), &dialogs};
};

} // namespace

// The exams are added by browsing, ordered by the user, and drawn with this
// exam last; the student is found by 考号 and the measure switched.
TEST_F(TrendChartTest, ChosenExamsInTheUsersOrderThisExamLast)
{
    ChartWindow *window = openTrend();
    ASSERT_NE(window, nullptr);
    auto *kinds = child<QComboBox>(window, "cboKind");
    QStringList listed;
    for (int i = 0; i < kinds->count(); ++i)
        listed << kinds->itemText(i);
    EXPECT_EQ(listed,
              QStringList({"成绩分布", "对比（平均分、优秀率、及格率）", "分段结构", "进退步",
                           "箱线图（分数的离散程度）", "历次趋势", "入口–出口散点图", "增值排序图", "等级转移表",
                           "试卷难度与区分度", "班级各题得分率", "组合人数", "赋分对照", "类别总分分布"}));
    EXPECT_TRUE(child<QWidget>(window, "pnlTrend")->isVisibleTo(window));
    EXPECT_FALSE(child<QComboBox>(window, "cboSubject")->isEnabled());
    EXPECT_EQ(drawn(window), nullptr);
    EXPECT_TRUE(child<QLabel>(window, "lblMessage")->text().startsWith("请在下面添加要比较的往次考试"));

    // With the student already entered, each added exam is enough to redraw the chart.
    enterStudent(window, "001");
    dialogs.chooseFile(shared->midtermPath());
    child<QPushButton>(window, "cmdTrendBrowse")->click();
    dialogs.chooseFile(shared->monthlyPath());
    child<QPushButton>(window, "cmdTrendBrowse")->click();
    auto *list = child<QListWidget>(window, "lstTrendExams");
    ASSERT_EQ(list->count(), 2);
    ASSERT_NE(drawn(window), nullptr);
    EXPECT_EQ(drawn(window)->exams, QStringList({"期中", "月考", "本次考试"}));
    EXPECT_EQ(values(*drawn(window), "语文"), QList<double>({3, 1, 1}));

    // 月考 (just added, so current) moves up before 期中.
    child<QPushButton>(window, "cmdTrendUp")->click();
    EXPECT_EQ(list->item(0)->text(), "月考");
    EXPECT_EQ(drawn(window)->exams, QStringList({"月考", "期中", "本次考试"}));
    EXPECT_EQ(drawn(window)->title, "张三（一中 1班，考号 001）历次片名次");
    EXPECT_EQ(values(*drawn(window), "物理"), QList<double>({2, -1, 2}));
    // One line per run of values: 物理's gap leaves two pieces.
    int lines = 0;
    // Other series types on the chart cast to null and add 0. 物理 is 2, gap, 2 and gives two lines;
    // the other three series give one each, 5 in all.
    for (QAbstractSeries *s : window->chart()->series())
        lines += qobject_cast<QLineSeries *>(s) != nullptr;
    EXPECT_EQ(lines, 5);

    choose(window, "cboMeasure", "比均率");
    // Doubles are compared exactly, so the values must arrive already rounded to two decimals.
    EXPECT_EQ(values(*drawn(window), "总分"), QList<double>({118.81, 100, 116.44}));

    // The same file twice and a foreign file are refused; the list stays.
    dialogs.chooseFile(shared->monthlyPath());
    child<QPushButton>(window, "cmdTrendBrowse")->click();
    EXPECT_EQ(dialogs.last().text, "考试“月考”已经在列表中了！");
    const QString foreign = shared->current().dir() + QStringLiteral("/其他.dat");
    QFile file(foreign);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(4096, 'x'));
    file.close();
    dialogs.chooseFile(foreign);
    child<QPushButton>(window, "cmdTrendBrowse")->click();
    EXPECT_EQ(dialogs.last().title, "对不起！");
    EXPECT_EQ(dialogs.last().icon, DialogService::Icon::Critical);
    EXPECT_EQ(list->count(), 2);

    // After the move up, row 1 is 期中, so 月考 and this exam remain.
    list->setCurrentRow(1);
    child<QPushButton>(window, "cmdTrendRemove")->click();
    EXPECT_EQ(drawn(window)->exams, QStringList({"月考", "本次考试"}));
}

// An archive is offered in the list; a shared 姓名 is asked about; a class is
// followed by its rank among the classes.
TEST_F(TrendChartTest, ArchivesNamesAndClasses)
{
    Session &session = shared->current().session();
    ASSERT_TRUE(QDir().mkpath(archiveFolder(session)));
    const QString copy = archivePath(session, QStringLiteral("月考"));
    // QFile::copy does not overwrite, so a leftover copy has to go first.
    QFile::remove(copy);
    ASSERT_TRUE(QFile::copy(shared->monthlyPath(), copy));

    ChartWindow *window = openTrend();
    ASSERT_NE(window, nullptr);
    auto *archives = child<QComboBox>(window, "cboTrendArchive");
    ASSERT_EQ(archives->count(), 1);
    EXPECT_EQ(archives->currentText(), "月考");
    child<QPushButton>(window, "cmdTrendAdd")->click();
    ASSERT_EQ(child<QListWidget>(window, "lstTrendExams")->count(), 1);

    // More than one student bears this name, so nothing is drawn until a 考号 settles it.
    enterStudent(window, "张三");
    EXPECT_EQ(drawn(window), nullptr);
    EXPECT_TRUE(child<QLabel>(window, "lblMessage")->text().contains("请输入其中一名学生的考号！"));
    // This name is enough by itself: 总分 rank 4 in 月考, then 3 in this exam.
    enterStudent(window, "赵六");
    ASSERT_NE(drawn(window), nullptr);
    EXPECT_EQ(values(*drawn(window), "总分"), QList<double>({4, 3}));
    EXPECT_TRUE(drawn(window)->note.contains("月考按考号"));

    choose(window, "cboScope", "一个班级");
    EXPECT_FALSE(child<QLineEdit>(window, "txtTrendStudent")->isEnabled());
    choose(window, "cboSchool", "一中");
    choose(window, "cboClass", "2班");
    ASSERT_NE(drawn(window), nullptr);
    EXPECT_EQ(drawn(window)->title, "一中 2班历次排名");
    // The class came first in 数学 in 月考 and second in this exam.
    EXPECT_EQ(values(*drawn(window), "数学"), QList<double>({1, 2}));
    QFile::remove(copy);
}
