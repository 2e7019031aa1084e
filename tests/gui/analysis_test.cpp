/*
 * Drives the analysis window through its real widgets and checks what it shows, what it asks and
 * what it leaves in the database. A typical test fills a temporary store, opens the window, ticks
 * boxes, queues answers for the scripted dialogs and starts the run, then compares dialog texts,
 * grids and result tables. Order matters: data that opening reads or recounts must be stored
 * before it, counts meant to survive the recount must be set after it, and answers must be queued
 * before the click that raises the question. The run goes on while events are processed, so tests
 * wait for its end before they read results. Expected texts are compared whole, down to the line
 * breaks.
 */
#include "SampleRegion.h"
#include "TestData.h"
#include "gui/ScriptedDialogs.h"
#include "gui/WindowTest.h"

#include "app/gui/MainWindow.h"
#include "exchange/OfficeVersion.h"
#include "gaokao/GaokaoSettings.h"
#include "items/ItemRegistration.h"
#include "quality/QualityRegistration.h"
#include "stats/AnalysisRun.h"
#include "stats/BandSettings.h"
#include "stats/DemoRegion.h"
#include "stats/gui/AnalysisRunner.h"
#include "stats/gui/AnalysisWindow.h"
#include "store/Database.h"
#include "ui/RecordSetModel.h"
#include "ui/Windows.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

using namespace tessarin;
using namespace tessarin::test;

namespace {

using Answer = DialogService::Answer;

const QString NothingChosen = QStringLiteral("你没有选择任何分析统计的项目！");
const QString NoBandTable = QStringLiteral("你没进行分段系数设置！");
const QString Inconsistent = QStringLiteral("有班级的考考人数大于参评人数或参评人数大于学生基数！\r\n\r\n"
                                            "请导出班级信息表查看并修改然后再导入或在本软件中修改记录！\r\n\r\n"
                                            "如果参考人数大于参评人数，说明分数总表中该班实际参考人数多了！\r\n\r\n"
                                            "请修改参评人数，或删除分数总表中多余的学生！");
const QString ZeroEnrolled = QStringLiteral("有班级的学生基数为0！请导出班级信息表查看并修改！");
const QString ZeroEvaluated = QStringLiteral("有班级的参评人数为0！请导出班级信息表查看并修改！");
const QString ZeroSat = QStringLiteral("有班级的参考人数为0！请导出班级信息表查看并修改！");
const QString CoefficientsChanged = QStringLiteral("分段系数已改变请单击“确定”按钮以生成新的分段分数！");
const QString AskCoefficients = QStringLiteral("没有设置分段系数，不能进行各分数段人数统计！是否要设置分段系数？");

// Builds the text expected when a run ends and results are there to look at. A run whose last item
// was dropped shows completionMessage() alone, so the two must stay distinct.
QString completionQuestion()
{
    return DialogService::joinLines({completionMessage(), QStringLiteral("是否现在打开数据查询窗口查看分析结果？")});
}

// Fixture for the analysis window. Data comes either from smallRegion(), whose totals can be
// worked out by hand, or from fillDemoRegion() when a test needs a run long enough to watch or
// many rows to compare. The helpers act on the window member, so a test must open the window, or
// set that member, before using them.
class AnalysisWindowTest : public WindowTest<AnalysisWindow>
{
  protected:
    // Six subjects (full marks 150, 150, 150, 100, 100, 100: 750 in all), two
    // classes with two students each; 参考人数 is recounted to 2 on opening.
    void smallRegion()
    {
        region.setSubjects({subject("语文", 150, 120, 90), subject("数学", 150, 120, 90), subject("英语", 150, 120, 90),
                            subject("物理", 100, 80, 60), subject("化学", 100, 80, 60), subject("生物", 100, 80, 60)});
        region.addClass("一中", "1班", 5, 4, 2, {"甲师", "乙师"}, "班一");
        region.addClass("一中", "2班", 5, 4, 2, {"甲师", "丙师"}, "班二");
        // Totals used by later expectations: 张 590, 李 469, 王 560.5, 赵 669. All four lie between
        // 450 and 750, and three of them reach 500, so changing a score here changes the expected
        // counts in other tests.
        region.addStudent("一中", "1班", "101", "张", {120, 130, 100, 90, 80, 70});
        region.addStudent("一中", "1班", "102", "李", {90, 60, 110, 60, 50, 99});
        region.addStudent("一中", "2班", "201", "王", {140, 100, 95.5, 85, 75, 65});
        region.addStudent("一中", "2班", "202", "赵", {100, 149, 120, 100, 100, 100});
    }

    void open() { openWindow(windows::openAnalysis, "Form8"); }
    void tick(const QString &name, bool ticked = true) { child<QCheckBox>(name)->setChecked(ticked); }
    bool ticked(const QString &name) { return child<QCheckBox>(name)->isChecked(); }
    // Reads one column of a grid as displayed text, from the top row to the bottom. The cast is
    // unchecked: it holds only while the grid's model is a RecordSetModel itself, not a proxy
    // placed around one.
    QStringList gridColumn(const QString &grid, int column)
    {
        auto *model = static_cast<RecordSetModel *>(child<QTableView>(grid)->model());
        QStringList out;
        for (int row = 0; row < model->rowCount(); ++row)
            out << model->data(model->index(row, column)).toString();
        return out;
    }
    // Waits for the run to end (the event loop goes on meanwhile).
    void waitForRun()
    {
        // Polls every 5 ms for at most 120 seconds. qWait handles events between the polls, which
        // the run's progress and its dialogs need. When the run was refused, isRunning() is
        // already false and this returns at once. The assertion leaves only this helper, not the
        // test that called it.
        QElapsedTimer timer;
        timer.start();
        while (window->isRunning() && timer.elapsed() < 120000)
            QTest::qWait(5);
        ASSERT_FALSE(window->isRunning());
    }
    // Starts a run and waits for its end. Answers to questions asked on the way must be queued
    // beforehand, because the caller gets control back only after the run is over or refused.
    void analyse()
    {
        click("Command4");
        waitForRun();
    }
    void setCounts(const QString &className, const QVariantList &counts)
    {
        // The class name goes last because its placeholder is the last in the statement. The
        // counts come as 学生基数, 参评人数, 参考人数, and a null QVariant stores NULL. Called before open(),
        // the third count is overwritten by the recount.
        QVariantList params = counts;
        params << className;
        ASSERT_TRUE(db().exec("UPDATE Bjxxb SET 学生基数 = ?, 参评人数 = ?, 参考人数 = ? WHERE 班级 = ?", params).ok());
    }

    // The store belongs to the base class, so it is constructed before this member takes its
    // database.
    SampleRegion region{store.db()};
};

} // namespace

// Covers the state right after opening, the top-to-bottom order of the boxes, which boxes enable
// which frames, and that opening the window twice gives the same window.
TEST_F(AnalysisWindowTest, OpensWithItsControlsAsDesignedAndRecountsSat)
{
    smallRegion();
    // 参考人数 is stored as 0 although 2班 has two students with scores, so the 2 expected below can
    // only come from the recount on opening.
    setCounts("2班", {5, 4, 0});
    open();
    EXPECT_EQ(window->windowTitle(), "数据分析设置");
    EXPECT_EQ(scalar(db(), "SELECT 参考人数 FROM Bjxxb WHERE 班级 = '2班'").toInt(), 2);
    EXPECT_TRUE(child<QRadioButton>("Option1")->isChecked());
    EXPECT_FALSE(child<QRadioButton>("Option2")->isChecked());
    EXPECT_FALSE(child<QRadioButton>("Option3")->isChecked());
    EXPECT_EQ(child<QRadioButton>("Option3")->toolTip(), "一般指的是入校时的学籍数。");
    EXPECT_EQ(child<QPushButton>("Command4")->text(), "分　析");
    EXPECT_EQ(child<QPushButton>("Command5")->text(), "退　出");
    EXPECT_FALSE(child("Picture1")->isVisible());
    EXPECT_EQ(child<QLabel>("Label3")->text(), "系统正在统计分析，请稍候......");
    for (const char *frame : {"Frame3", "Frame4", "Frame5"})
        EXPECT_FALSE(child(frame)->isEnabled()) << frame;

    // The boxes stand from top to bottom in the order of the window's design.
    const QStringList order{"Check8", "Check9", "Check10", "Check11", "Check1", "Check2",
                            "Check3", "Check5", "Check7",  "Check4",  "Check6"};
    // Starting at -1 lets a box at height 0 pass. Positions are mapped to the window because boxes
    // in different parents have no common coordinates otherwise.
    int previousTop = -1;
    for (const QString &name : order) {
        const int top = child(name)->mapTo(window, QPoint()).y();
        EXPECT_GT(top, previousTop) << name.toStdString();
        previousTop = top;
        EXPECT_FALSE(ticked(name));
    }
    EXPECT_EQ(child<QCheckBox>("Check11")->text(), "分片统计各科两率一分");
    EXPECT_EQ(child<QCheckBox>("Check4")->toolTip(), "此项统计比较费时！如不需要最好不要选择！");
    // Below the items, what an empty rank means.
    EXPECT_TRUE(child<QLabel>("lblAbsentRank")->text().contains("名次为空表示 缺考：不排名"));
    // previousTop still holds the height of the last box in the list, Check6, so the label must
    // stand below all of them.
    EXPECT_GT(child("lblAbsentRank")->mapTo(window, QPoint()).y(), previousTop);
    // An ordinary exam has nothing to be told about its kind.
    EXPECT_FALSE(child("lblExamNotice")->isVisible());

    // Ticking a band item enables its frames; select-all ticks every item.
    tick("Check5");
    EXPECT_TRUE(child("Frame3")->isEnabled());
    EXPECT_TRUE(child("Frame4")->isEnabled());
    EXPECT_TRUE(child<QPushButton>("Command1")->isEnabled());
    EXPECT_FALSE(child("Frame5")->isEnabled());
    // Check5 was the only ticked item, so with it gone no item needs Frame3 any longer.
    tick("Check5", false);
    EXPECT_FALSE(child("Frame3")->isEnabled());
    // Check6 is select-all. It is in the list itself, so the loops also check that it keeps its
    // own state while it changes the others.
    tick("Check6");
    for (const QString &name : order)
        EXPECT_TRUE(ticked(name)) << name.toStdString();
    EXPECT_TRUE(child("Frame5")->isEnabled());
    tick("Check6", false);
    for (const QString &name : order)
        EXPECT_FALSE(ticked(name)) << name.toStdString();
    EXPECT_FALSE(child("Frame3")->isEnabled());
    EXPECT_FALSE(child("Frame5")->isEnabled());

    // A second 数据分析 raises the open window.
    windows::openAnalysis(ctx);
    // Comparing pointers shows that the second call made no new window; the message check shows
    // that it raised no dialog either.
    EXPECT_EQ(windows::findOpen("Form8"), window);
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.texts().join('|').toStdString();
}

// A 新高考 exam says so above the items, and names the items it changes;
// the notice goes when the 选科 settings go.
TEST_F(AnalysisWindowTest, ANewGaokaoExamSaysSoAndNamesTheItemsItChanges)
{
    smallRegion();
    // The mode has to be stored before the window opens, since the notice is expected at once.
    // Three elective subjects with nothing in the other two lists give the 3+3 named in the text.
    ASSERT_TRUE(setGaokaoMode(db(), GaokaoMode::Elective, {}, {"物理", "化学", "生物"}, {}).ok());
    open();
    auto *notice = child<QLabel>("lblExamNotice");
    EXPECT_TRUE(notice->isVisible());
    EXPECT_TRUE(notice->text().startsWith("本次是新高考考试（3+3）。")) << notice->text().toStdString();
    for (const char *item : {"“计算个人总分、班级名次、校内名次、片内名次”：总分是新高考总分", "“分校统计总分生均分”",
                             "“分班分校统计总分各分数段人数”", "类别统计表 Lbtjb", "“分校统计各科两率一分”"})
        EXPECT_TRUE(notice->text().contains(QString::fromUtf8(item))) << item;
    EXPECT_LT(notice->mapTo(window, QPoint()).y(), child("Frame2")->mapTo(window, QPoint()).y());

    ASSERT_TRUE(switchGaokaoOff(db()).ok());
    // The settings were changed behind the open window. This notification goes through the
    // session, and the notice must then disappear without the window being opened again.
    store.session().notifyDatabaseReplaced();
    EXPECT_FALSE(notice->isVisible());
}

// The test screen (800×800) is smaller than the window's contents, as a
// 1366×768 office screen is lower: the window fits the screen, its contents
// scroll, and 分析 and 退出 stay in view.
TEST_F(AnalysisWindowTest, FitsALowScreenWithItsButtonsInView)
{
    smallRegion();
    open();
    const QRect free = window->screen()->availableGeometry();
    // Guards the premise of the test: if the contents fitted the screen anyway, the checks below
    // would pass without any scrolling.
    ASSERT_GT(window->sizeHint().height(), free.height());
    EXPECT_TRUE(free.contains(window->frameGeometry())) << window->frameGeometry().height();
    for (const char *name : {"Command4", "Command5"}) {
        const QWidget *button = child(name);
        // The button's whole rectangle must lie inside the window, not just its corner, so a
        // button cut off at the lower edge fails.
        EXPECT_TRUE(window->rect().contains(QRect(button->mapTo(window, QPoint()), button->size()))) << name;
    }
    auto *panel = child<QScrollArea>("scrollingPanel");
    // Lets pending layout and show events run before the scroll bar is examined.
    QCoreApplication::processEvents();
    EXPECT_TRUE(panel->verticalScrollBar()->isVisible());
    // Scrolled down, the lower edge of the band scores comes into view.
    const QWidget *bottom = child("Frame4");
    // A lambda, so that the position is worked out afresh after scrolling. The last pixel row of a
    // widget is height - 1, and visible rows of the viewport run from 0 to its height - 1.
    const auto lowerEdge = [&] { return bottom->mapTo(panel->viewport(), QPoint(0, bottom->height() - 1)).y(); };
    // At or past the viewport height means out of view, so the later check can only pass because
    // of the scrolling.
    EXPECT_GE(lowerEdge(), panel->viewport()->height());
    panel->verticalScrollBar()->setValue(panel->verticalScrollBar()->maximum());
    EXPECT_LT(lowerEdge(), panel->viewport()->height());
    // The frames above keep their own height, whichever column is shorter.
    for (const char *name : {"Frame1", "Frame2", "Frame3", "Frame5"})
        EXPECT_EQ(child(name)->height(), child(name)->sizeHint().height()) << name;
}

// Each case breaks one or more rules at once and names the single message that must win, which
// pins the order of the checks. The last two cases break no rule for their option and run to the
// end.
TEST_F(AnalysisWindowTest, PreChecksComeInTheirOrderAndOnlyTheFirstIsShown)
{
    // Counts are consistent when 学生基数 >= 参评人数 >= 参考人数. {5, 6, 7} fails twice, yet the missing tick
    // is reported first. {0, 3, 2} is inconsistent too, but under Option3 the zero enrolment wins.
    // {5, 0, 2} fails because 2 > 0, and that comes before the zero. {5, 0, 0} is consistent, so
    // there the zero itself is reported.
    const struct
    {
        const char *name;
        QVariantList counts; // 学生基数, 参评人数, 参考人数 of 2班, set after opening
        const char *option;
        QStringList boxes;
        bool bandTable; // Fdb generated before opening
        QString message;
    } cases[] = {
        {"nothing ticked, inconsistent counts", {5, 6, 7}, "Option1", {}, true, NothingChosen},
        {"Check5 without Fdb comes first", {5, 6, 7}, "Option1", {"Check5"}, false, NoBandTable},
        {"Option3: zero enrolment before the consistency", {0, 3, 2}, "Option3", {"Check1"}, true, ZeroEnrolled},
        {"Option1: consistency before a zero evaluated", {5, 0, 2}, "Option1", {"Check1"}, true, Inconsistent},
        {"Option2: consistency before a zero sat", {5, 0, 2}, "Option2", {"Check1"}, true, Inconsistent},
        {"Option1: zero evaluated", {5, 0, 0}, "Option1", {"Check2"}, true, ZeroEvaluated},
        {"Option2: zero sat", {5, 4, 0}, "Option2", {"Check2"}, true, ZeroSat},
        {"Option1: zero sat passes", {5, 4, 0}, "Option1", {"Check2"}, true, completionQuestion()},
        {"Option3: zero sat passes", {5, 4, 0}, "Option3", {"Check2"}, true, completionQuestion()},
    };
    smallRegion();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The store is shared by all cases, so a table left by the previous pass has to go first.
        // The result is deliberately read and dropped.
        db().dropTableIfExists("Fdb").ok();
        if (c.bandTable) {
            ASSERT_TRUE(replaceBandCoefficients(db(), {"100", "60", "0"}).ok());
            ASSERT_TRUE(generateSubjectBandTables(db()).ok());
        } else {
            // Dropping Fdb is not enough: opening the window generates it from stored
            // coefficients, so these must be gone as well for the case without a band table.
            ASSERT_TRUE(db().exec("DELETE FROM Fdxsb").ok());
        }
        dialogs.clear();
        open();
        // Set after opening, because the recount would turn 参考人数 back into 2 and the cases with 0
        // or 7 would test nothing.
        setCounts("2班", c.counts);
        child<QRadioButton>(c.option)->setChecked(true);
        for (const QString &box : c.boxes)
            tick(box);
        analyse();
        EXPECT_EQ(dialogs.texts(), QStringList{c.message});
        // Any message but the completion question is a refusal, and a refused run must leave the
        // title as it was.
        if (c.message != completionQuestion()) {
            EXPECT_EQ(dialogs.last().icon, DialogService::Icon::Information);
            EXPECT_EQ(dialogs.last().title, "提示！");
            EXPECT_EQ(window->windowTitle(), "数据分析设置"); // a refusal leaves the window unchanged
        } else {
            EXPECT_EQ(dialogs.last().buttons, DialogService::Buttons::YesNo);
            EXPECT_EQ(window->windowTitle(), "系统正在按你设置的参数进行分析统计，请稍候！");
        }
        window->close();
        // Carries out a deletion that closing the window has posted. Without an event loop running
        // between passes it could stay pending, and the next open() might meet the old window.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The band tables must match the coefficients they were made from. A coefficient added in the
// window makes them stale, and the run is refused until Command1 generates them again.
TEST_F(AnalysisWindowTest, ChangedCoefficientsAreRefusedUntilConfirmed)
{
    smallRegion();
    // Three coefficients give Fdb three band columns. Adding 10 below makes four coefficients
    // against three columns, which is the mismatch the run must notice.
    ASSERT_TRUE(replaceBandCoefficients(db(), {"100", "60", "20"}).ok());
    ASSERT_TRUE(generateSubjectBandTables(db()).ok());
    open();
    tick("Check5");
    child<QLineEdit>("Text2")->setText("10");
    click("Command2"); // a coefficient more than Fdb has columns
    ASSERT_TRUE(dialogs.messages.isEmpty()) << dialogs.texts().join('|').toStdString();
    analyse();
    EXPECT_EQ(dialogs.texts(), QStringList{CoefficientsChanged});

    // 确　定 generates the band tables and opens the window afresh: boxes unticked.
    dialogs.clear();
    click("Command1");
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.texts().join('|').toStdString();
    EXPECT_FALSE(ticked("Check5"));
    EXPECT_FALSE(child("Frame3")->isEnabled());
    EXPECT_EQ(db().columnNames("Fdb"), (QStringList{"科目", "100％", "60％", "20％", "10％"}));
    // Column 2 is the 60％ band: 150 × 0.6 = 90 for the first three subjects and 100 × 0.6 = 60 for
    // the others.
    EXPECT_EQ(gridColumn("DataGrid2", 2), (QStringList{"90", "90", "90", "60", "60", "60"}));
}

// Follows the question about missing coefficients through its answers: Yes ends the whole run, No
// drops only the band item, and No with nothing else ticked leaves no results to open.
TEST_F(AnalysisWindowTest, BandQuestionsAndSlowQuestions)
{
    smallRegion();
    // Fdb from earlier settings, but the coefficients since deleted: the run asks.
    ASSERT_TRUE(replaceBandCoefficients(db(), {"100", "60", "0"}).ok());
    ASSERT_TRUE(generateSubjectBandTables(db()).ok());
    // The deletion must come after the tables are generated. With Fdb in place the run gets past
    // the missing-table refusal and reaches the question about the coefficients.
    ASSERT_TRUE(db().exec("DELETE FROM Fdxsb").ok());

    // Yes: the run stops to let the user enter coefficients.
    open();
    tick("Check5");
    tick("Check11");
    dialogs.answer(Answer::Yes);
    analyse();
    EXPECT_EQ(dialogs.texts(), QStringList{AskCoefficients});
    EXPECT_EQ(dialogs.last().title, "温馨提示");
    EXPECT_EQ(dialogs.last().icon, DialogService::Icon::Question);
    EXPECT_TRUE(ticked("Check5"));
    EXPECT_EQ(window->windowTitle(), "数据分析设置");
    // Check11 was ticked as well, so an empty table shows that Yes stopped the other items too and
    // not only the band item.
    EXPECT_EQ(scalar(db(), "SELECT count(*) FROM Pllyfb").toInt(), 0);

    // No: Check5 is unticked (its frames with it) and the rest runs.
    dialogs.clear();
    dialogs.answer(Answer::No);
    analyse();
    EXPECT_EQ(dialogs.texts(), (QStringList{AskCoefficients, completionQuestion()}));
    EXPECT_FALSE(ticked("Check5"));
    EXPECT_FALSE(child("Frame3")->isEnabled());
    EXPECT_TRUE(ticked("Check11"));
    // One row for each of the six subjects, so the remaining item really ran after the No.
    EXPECT_EQ(scalar(db(), "SELECT count(*) FROM Pllyfb").toInt(), 6);

    // No to the only item left: the completion message all the same.
    tick("Check11", false);
    tick("Check5");
    dialogs.clear();
    dialogs.answer(Answer::No);
    analyse();
    // No item was left to run, so the text comes without the offer to open the query window.
    EXPECT_EQ(dialogs.texts(), (QStringList{AskCoefficients, completionMessage()}));
    EXPECT_FALSE(child("Picture1")->isVisible());
}

// Yes to a slow question leaves that item out. The test checks that the two items are unticked,
// that the others run in their fixed order, and that the progress bar counts only what is run.
TEST_F(AnalysisWindowTest, SelectAllWithBothSlowItemsDroppedRunsTheOtherItems)
{
    smallRegion();
    ASSERT_TRUE(replaceBandCoefficients(db(), {"100", "60", "0"}).ok());
    ASSERT_TRUE(replaceTotalBandPoints(db(), {"750", "450", "0"}).ok());
    ASSERT_TRUE(buildTotalBandCountTables(db()).ok());
    open(); // generates Fdb and the subject count tables
    EXPECT_EQ(gridColumn("DataGrid2", 0), (QStringList{"语文", "数学", "英语", "物理", "化学", "生物"}));
    EXPECT_EQ(gridColumn("DataGrid3", 1), (QStringList{"750", "450", "0"}));

    // Connected before the start, so that the first item is recorded too.
    QSignalSpy started(window->findChild<AnalysisRunner *>(), &AnalysisRunner::itemStarted);
    tick("Check6");
    // Answers are used up in the order the dialogs appear: total ranking, subject ranking, the
    // skipped subjects, then the completion question.
    dialogs.answer(Answer::Yes);
    dialogs.answer(Answer::Yes);
    dialogs.answer(Answer::Ok);  // the paper analysis names the subjects it skipped
    dialogs.answer(Answer::Yes); // and then to the query window
    analyse();
    // The last Yes must have opened the query window.
    EXPECT_NE(windows::findOpen("Form9"), nullptr);
    const QString skipped =
        QStringLiteral("以下科目没有小题设置或小题分，未作试卷分析：语文、数学、英语、物理、化学、生物");
    EXPECT_EQ(dialogs.texts(),
              (QStringList{slowTotalRankQuestion(), slowSubjectRankQuestion(), skipped, completionQuestion()}));
    QStringList texts;
    for (const QList<QVariant> &signal : started)
        texts << signal.at(0).toString();
    QStringList expected;
    // The first eight entries of the run order are the ones left after the slow items are dropped;
    // the quality item and the paper analysis follow them. That makes ten, the maximum expected of
    // the progress bar.
    for (RunItem item : runOrder().mid(0, 8))
        expected << progressText(item);
    expected << progressText(qualityRunItem()) << progressText(itemsRunItem());
    EXPECT_EQ(texts, expected);
    EXPECT_TRUE(ticked("chkQuality"));
    EXPECT_TRUE(ticked("chkItems"));
    EXPECT_TRUE(ticked("chkGaokao")); // and left out of the run: this exam has no 选科 settings
    EXPECT_FALSE(ticked("Check4"));
    EXPECT_FALSE(ticked("Check7"));
    EXPECT_TRUE(ticked("Check6"));
    EXPECT_EQ(scalar(db(), "SELECT count(*) FROM 语文单科排名表").toInt(), 0);
    // All four totals, 469 to 669, fall between 450 and 750, and the region has a single school.
    EXPECT_EQ(scalar(db(), "SELECT sum(\"含750—450含\") FROM XZffdfstjb").toInt(), 4);
    EXPECT_EQ(child<QProgressBar>("ProgressBar1")->maximum(), 10);
}

// Checks the entry rules of the coefficient and total score lists: strictly falling values, their
// limits, numbering after a deletion, confirmation before deleting, and the keys the box accepts.
TEST_F(AnalysisWindowTest, EntryRulesOfTheBandFrames)
{
    smallRegion();
    open();
    tick("Check5");
    tick("Check10");
    // Only the last value typed in a case may be refused. Of 100, 90, 90 the second 90 fails
    // because it is not smaller than the one before. 750 equals the sum of full marks, 3 × 150 + 3
    // × 100, and is accepted; 751 is one too many.
    const struct
    {
        const char *name;
        const char *box;
        const char *add;
        QStringList typed;
        QString refusal; // of the last entry; empty: all accepted
        QString title;
    } cases[] = {
        {"equal coefficients", "Text2", "Command2", {"100", "90", "90"}, "分段系数只能由大到小输入！", "对不起！"},
        {"above 100", "Text2", "Command2", {"101"}, "分段系数只能是 0 到 100 之间的数！", "对不起！"},
        {"empty coefficient", "Text2", "Command2", {""}, "分段系数不能为空！", "对不起！"},
        {"the sum of full marks first", "Text1", "Command6", {"750"}, "", ""},
        {"beyond the sum",
         "Text1",
         "Command6",
         {"751"},
         "分段分数最大不能大于总分：750分，\r\n\r\n而且只能由大到小输入！",
         "对不起！"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Both lists are emptied before each case, so a refusal comes from the values of that case
        // and not from a value entered earlier.
        ASSERT_TRUE(db().exec("DELETE FROM Fdxsb").ok());
        ASSERT_TRUE(db().exec("DELETE FROM Zffdfsb").ok());
        dialogs.clear();
        for (const QString &value : c.typed) {
            child<QLineEdit>(c.box)->setText(value);
            click(c.add);
        }
        if (c.refusal.isEmpty()) {
            EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.texts().join('|').toStdString();
        } else {
            EXPECT_EQ(dialogs.texts(), QStringList{c.refusal});
            EXPECT_EQ(dialogs.last().title, c.title);
            EXPECT_EQ(dialogs.last().icon, DialogService::Icon::Information);
            // A refused value is cleared; after an empty one the box keeps its place.
            EXPECT_EQ(child<QLineEdit>(c.box)->text(), "");
        }
    }
    // The last pass emptied the table by SQL, past the window, and its 751 was refused. The grid
    // therefore still shows the 750 loaded in the case before.
    EXPECT_EQ(gridColumn("DataGrid3", 1), QStringList{"750"});

    // Deleting 分段号 2 of 1, 2, 3, then adding: the new one is numbered 4.
    ASSERT_TRUE(db().exec("DELETE FROM Fdxsb").ok());
    for (const char *value : {"100", "80", "60"}) {
        child<QLineEdit>("Text2")->setText(value);
        click("Command2");
    }
    auto *grid = child<QTableView>("DataGrid1");
    // Row index 1 is the second row, the coefficient 80 with number 2.
    grid->setCurrentIndex(grid->model()->index(1, 0));
    dialogs.clear();
    dialogs.answer(Answer::Yes);
    click("Command3");
    EXPECT_EQ(dialogs.texts(), QStringList{"你确定要删除此分段设置吗？"});
    EXPECT_EQ(dialogs.last().title, "提示！");
    EXPECT_EQ(dialogs.last().buttons, DialogService::Buttons::YesNo);
    child<QLineEdit>("Text2")->setText("70"); // not below 60, the last one
    click("Command2");
    child<QLineEdit>("Text2")->setText("50");
    click("Command2");
    // 70 was refused against the last value, 60, and 50 was accepted. The new number is one above
    // the highest in use, so the gap left by 2 stays.
    EXPECT_EQ(gridColumn("DataGrid1", 0), (QStringList{"1", "3", "4"}));
    EXPECT_EQ(gridColumn("DataGrid1", 1), (QStringList{"100", "60", "50"}));
    EXPECT_EQ(dialogs.texts().last(), "分段系数只能由大到小输入！");

    // No keeps the row; only digits type, at most three in the coefficient box.
    dialogs.answer(Answer::No);
    click("Command3");
    EXPECT_EQ(gridColumn("DataGrid1", 0).size(), 3);
    auto *box = child<QLineEdit>("Text2");
    box->clear();
    // The letter, the minus sign and the point are dropped, leaving 9, 5, 1, 7; the limit of three
    // characters then keeps the 7 out.
    QTest::keyClicks(box, "9a-5.17");
    EXPECT_EQ(box->text(), "951");
    // Enter is not typed; it moves to the add button.
    QApplication::setActiveWindow(window);
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(box->text(), "951");
    EXPECT_TRUE(child("Command2")->hasFocus());
}

// Takes the quality settings from their defaults through cut line entry and deletion to a refused
// and then a completed run, and checks what was stored.
TEST_F(AnalysisWindowTest, QualitySettingsFollowTheirEntryRules)
{
    smallRegion();
    open();
    EXPECT_EQ(child<QCheckBox>("chkQuality")->text(),
              "质量分析指标（标准差、难度、区分度、低分率、标准分、上线与临界生）");
    EXPECT_FALSE(child<QWidget>("FrameQuality")->isEnabled());
    tick("chkQuality");
    EXPECT_TRUE(child<QWidget>("FrameQuality")->isEnabled());
    // The defaults until something is stored.
    EXPECT_EQ(child<QLineEdit>("txtLowPercent")->text(), "40");
    EXPECT_EQ(child<QLineEdit>("txtGroupPercent")->text(), "27");
    EXPECT_EQ(child<QLineEdit>("txtMargin")->text(), "10");

    // The cases build on each other: the duplicate name is refused because the first case stored
    // 重点线, and 本科线 is accepted at 500 only after 751, above the total of 750, was turned down.
    const struct
    {
        const char *name;
        const char *score;
        QString refusal; // empty: accepted
    } lines[] = {
        {"重点线", "600", {}},
        {"", "500", "分数线名称不能为空！"},
        {"重点线", "550", "已经有名为“重点线”的分数线了！"},
        {"本科线", "751", "分数线必须大于0分，且不能大于总分满分：750分！"},
        {"本科线", "500", {}},
    };
    for (const auto &c : lines) {
        SCOPED_TRACE(c.name);
        dialogs.clear();
        child<QLineEdit>("txtLineName")->setText(c.name);
        child<QLineEdit>("txtLineScore")->setText(c.score);
        click("cmdAddLine");
        if (c.refusal.isEmpty()) {
            EXPECT_TRUE(dialogs.texts().isEmpty());
        } else {
            EXPECT_EQ(dialogs.texts(), QStringList{c.refusal});
            EXPECT_EQ(dialogs.last().title, "对不起！");
        }
    }
    EXPECT_EQ(gridColumn("gridCutLines", 1), (QStringList{"重点线", "本科线"}));
    dialogs.clear();
    dialogs.answer(Answer::Yes);
    click("cmdDeleteLine"); // the current line: the first
    EXPECT_EQ(dialogs.texts(), QStringList{"你确定要删除分数线“重点线”吗？"});
    // The remaining line is shown as number 1 although it was entered second, unlike the
    // coefficient numbers, which keep their gaps.
    EXPECT_EQ(gridColumn("gridCutLines", 0), (QStringList{"1"}));
    EXPECT_EQ(gridColumn("gridCutLines", 1), (QStringList{"本科线"}));

    // A parameter out of its range stops the run before anything is computed.
    dialogs.clear();
    child<QLineEdit>("txtGroupPercent")->setText("60");
    // A plain click is enough, because the refusal comes before a run starts and there is nothing
    // to wait for.
    click("Command4");
    EXPECT_EQ(dialogs.texts(), QStringList{"区分比例只能是 1 到 50 之间的整数！"});
    // The result table does not even exist, so the refusal came before any computing.
    EXPECT_FALSE(db().tableExists("Pzlfxb"));

    dialogs.clear();
    child<QLineEdit>("txtGroupPercent")->setText("30");
    dialogs.answer(Answer::No); // not to the query window
    analyse();
    EXPECT_EQ(dialogs.texts(), QStringList{completionQuestion()});
    // Only 区分比例 was typed; the other two are the defaults, stored along with it by the run.
    EXPECT_EQ(columnTexts(db(), "SELECT 参数||'='||值 FROM Zlcsb ORDER BY rowid"),
              (QStringList{"低分比例=40", "区分比例=30", "临界分差=10"}));
    // The totals 590, 560.5 and 669 reach 500 and 469 does not, which makes 3. The region has one
    // school, so its count equals the one for the whole area.
    EXPECT_EQ(columnTexts(db(), "SELECT 名称||'|'||学校||'|'||上线人数 FROM Sxtjb WHERE 班级 IS NULL"),
              (QStringList{"本科线|全片|3", "本科线|一中|3"}));
}

// The limit for total score points comes from the subjects' full marks, so without subjects a
// point cannot be judged. The typed value stays in the box here, while a value refused by the
// entry rules is cleared.
TEST_F(AnalysisWindowTest, PointsNeedSubjects)
{
    smallRegion();
    open();
    ASSERT_TRUE(db().exec("DELETE FROM Kmszb").ok());
    tick("Check10");
    child<QLineEdit>("Text1")->setText("300");
    click("Command6");
    EXPECT_EQ(dialogs.texts(), QStringList{"你还没有输入考试科目！"});
    EXPECT_EQ(dialogs.last().title, "分段分数设置提示");
    EXPECT_EQ(child<QLineEdit>("Text1")->text(), "300");
}

// Every result table after a run from the window equals what the batch tool
// computes from the same data with the same basis and items.
TEST_F(AnalysisWindowTest, ResultsEqualTheBatchTool)
{
    ASSERT_TRUE(fillDemoRegion(db(), {3, 4, 600, 11}).ok());
    // Both connections are closed before the file is copied, so that the copy is complete and no
    // open connection holds the file being replaced.
    store.session().closeConnection();
    TempStore other;
    other.session().closeConnection();
    // QFile::copy does not overwrite, so the new store's own file has to be removed first.
    QFile::remove(other.dir() + "/data.dat");
    ASSERT_TRUE(QFile::copy(store.dir() + "/data.dat", other.dir() + "/data.dat"));

    open();
    // The same basis as the --basis argument given to the command line tool below; if one changes,
    // the other must follow.
    child<QRadioButton>("Option2")->setChecked(true);
    tick("Check6");
    // The quality settings typed into the window, and the same given to the batch tool.
    child<QLineEdit>("txtLowPercent")->setText("35");
    child<QLineEdit>("txtGroupPercent")->setText("30");
    child<QLineEdit>("txtMargin")->setText("15");
    for (const auto &[name, score] : {std::pair{"重点线", "560"}, std::pair{"本科线", "450"}}) {
        child<QLineEdit>("txtLineName")->setText(name);
        child<QLineEdit>("txtLineScore")->setText(score);
        click("cmdAddLine");
    }
    analyse(); // both slow questions answered No: every item
    EXPECT_EQ(dialogs.texts().last(), completionQuestion());

    CliRun cli = runCli(other.dir(), {"quality-settings", "--low", "35", "--group", "30", "--margin", "15", "--line",
                                      "重点线:560", "--line", "本科线:450"});
    ASSERT_EQ(cli.exitCode, 0) << cli.err.toStdString();
    cli = runCli(other.dir(), {"analyze", "--basis", "参考人数"});
    ASSERT_EQ(cli.exitCode, 0) << cli.err.toStdString();
    // The second store stays closed while the tool works on its file and is opened only now to
    // read the results.
    ASSERT_TRUE(other.session().openConnection().ok());

    const QStringList tables = db().tableNames();
    EXPECT_EQ(tables, other.db().tableNames());
    // Two empty tables would compare as equal, so the result tables are first shown to hold rows.
    for (const char *result : {"Pllyfb", "Xllyfb", "Bllyfb", "Jllyfb", "Xzfsjfb", "Bzfsjfb", "Zfmcb", "Zffdfstjb",
                               "XZffdfstjb", "Pzlfxb", "Xzlfxb", "Bzlfxb", "Bzfb", "Sxtjb", "Ljsb"})
        EXPECT_GT(scalar(db(), QStringLiteral("SELECT count(*) FROM %1").arg(result)).toInt(), 0) << result;
    for (const QString &table : tables) {
        SCOPED_TRACE(table.toStdString());
        // Ordering by rowid makes the comparison cover the order in which rows were stored, not
        // just their contents.
        const QString sql = QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(table);
        RecordSet mine;
        RecordSet theirs;
        ASSERT_TRUE(db().query(sql, {}, &mine).ok());
        ASSERT_TRUE(other.db().query(sql, {}, &theirs).ok());
        // Columns and row counts are asserted first, so the loop never asks either record set for
        // a row it does not have.
        ASSERT_EQ(mine.columns(), theirs.columns());
        ASSERT_EQ(mine.rowCount(), theirs.rowCount());
        for (int row = 0; row < mine.rowCount(); ++row)
            ASSERT_EQ(mine.row(row), theirs.row(row)) << "row " << row;
    }
}

// Opened from the main window, the window answers while the run goes on; a
// second 分　析 starts nothing and no other window takes input meanwhile.
TEST_F(AnalysisWindowTest, StaysResponsiveDuringTheRun)
{
    ASSERT_TRUE(fillDemoRegion(db(), {6, 8, 2400, 5}).ok());
    // A fixed version keeps the main window independent of the Office installation on the machine
    // that runs the test.
    setOfficeVersionProbe([]() -> std::optional<QString> { return QStringLiteral("11.0"); });
    store.session().setUser("admin", "sys");
    MainWindow main(ctx);
    main.show();
    main.findChild<QAction *>("dataanalysis")->trigger();
    // The window is opened through the main window's action and not by open(), so the member that
    // the helpers use is set by hand.
    window = qobject_cast<AnalysisWindow *>(windows::findOpen("Form8"));
    ASSERT_NE(window, nullptr);
    QSignalSpy started(window->findChild<AnalysisRunner *>(), &AnalysisRunner::itemStarted);
    tick("Check6");
    click("Command4");
    // Still running right after the click, so the click returned without waiting for the analysis.
    ASSERT_TRUE(window->isRunning());
    EXPECT_TRUE(child("Picture1")->isVisible());
    EXPECT_FALSE(child<QPushButton>("Command4")->isEnabled());
    EXPECT_FALSE(child("Frame2")->isEnabled());
    EXPECT_FALSE(main.isEnabled()); // no other window reaches the database meanwhile

    QStringList seen; // progress texts shown while the run was going
    QElapsedTimer timer;
    timer.start();
    while (window->isRunning() && timer.elapsed() < 120000) {
        // Samples the label between waits and keeps a text only when it differs from the last one
        // seen.
        const QString text = child<QLabel>("Label3")->text();
        if (seen.isEmpty() || seen.last() != text)
            seen << text;
        click("Command4"); // ignored while the run goes on
        QTest::qWait(2);
    }
    ASSERT_FALSE(window->isRunning());
    // Short items can come and go between two samples, so only three different texts are required;
    // the signal spy counts the items exactly.
    EXPECT_GE(seen.size(), 3) << seen.join('|').toStdString();
    // The ten items of a run without the slow ones, plus the two slow rankings.
    EXPECT_EQ(started.size(), 12); // every item, quality and the paper analysis included
    // Exactly one completion, so the repeated clicks neither started nor queued another run.
    EXPECT_EQ(dialogs.texts().count(completionQuestion()), 1);
    EXPECT_TRUE(main.isEnabled());
    EXPECT_TRUE(child<QPushButton>("Command4")->isEnabled());
    EXPECT_TRUE(child<QLabel>("LabelElapsed")->text().startsWith("已用时间："));
}

// Stopping and closing both let the current item finish and skip the rest. Four items are ticked
// so that some are still waiting when the request arrives.
TEST_F(AnalysisWindowTest, StopAndCloseEndTheRunAfterTheCurrentItem)
{
    ASSERT_TRUE(fillDemoRegion(db(), {6, 8, 2400, 5}).ok());
    open();
    tick("Check11");
    tick("Check1");
    tick("Check2");
    tick("Check3");
    click("Command4");
    ASSERT_TRUE(window->isRunning());
    click("CommandStop");
    waitForRun();
    EXPECT_EQ(dialogs.texts(), QStringList{runStoppedMessage()});
    EXPECT_EQ(scalar(db(), "SELECT count(*) FROM Jllyfb").toInt(), 0); // the last item never ran

    // Closing asks; Yes closes the window once the current item is done.
    dialogs.clear();
    // The boxes are still ticked after the stop, so a second click starts the same items again.
    click("Command4");
    ASSERT_TRUE(window->isRunning());
    dialogs.answer(Answer::Yes);
    // Closing may destroy the window while the test waits. The QPointer then turns null, and the
    // loop below tests it before asking for visibility.
    QPointer<QWidget> form = window;
    form->close();
    // The Yes does not close the window at once: it has to stay until the running item is done.
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(dialogs.texts(), QStringList{"系统正在分析统计，请等待当前项目完成！\r\n\r\n"
                                           "是否在当前项目完成后停止分析并关闭窗口？"});
    QElapsedTimer timer;
    timer.start();
    while (form && form->isVisible() && timer.elapsed() < 120000)
        QTest::qWait(5);
    EXPECT_TRUE(!form || !form->isVisible());
    // Only the closing question was shown; the stop message does not follow when the window
    // closes.
    EXPECT_EQ(dialogs.messages.size(), 1);
}

// Separates two outcomes: missing head counts give notices and a completed run, while a missing
// score column ends the run with an error that names the item.
TEST_F(AnalysisWindowTest, AFailedItemIsNamedAndNoticesAreShownOnce)
{
    smallRegion();
    // Head counts missing in one class: its groups keep empty rates, reported once.
    open();
    // Set to NULL after opening, since the recount would fill 参考人数 again. NULL is not zero: the
    // run goes on and leaves the rates empty.
    setCounts("2班", {QVariant(), QVariant(), QVariant()});
    tick("Check2");
    tick("Check9");
    analyse();
    ASSERT_EQ(dialogs.texts().size(), 2) << dialogs.texts().join('|').toStdString();
    // One line for each subject of the class, one for its total; none twice.
    const QStringList notices = dialogs.texts()[0].split("\r\n\r\n");
    // Six subjects and the total make seven lines. Comparing the list with a set of its entries
    // shows that none is repeated, although two items were ticked.
    EXPECT_EQ(notices.size(), 7);
    EXPECT_EQ(notices.size(), QSet<QString>(notices.cbegin(), notices.cend()).size());
    for (const QString &notice : notices)
        EXPECT_TRUE(notice.contains("2班") && notice.contains("已留空")) << notice.toStdString();
    EXPECT_EQ(dialogs.messages[0].message.icon, DialogService::Icon::Information);
    EXPECT_EQ(dialogs.texts()[1], completionQuestion());

    // A subject whose score column is missing: the item fails and says which.
    ASSERT_TRUE(db().exec("INSERT INTO Kmszb VALUES (7, '历史', 100, 80, 60)").ok());
    dialogs.clear();
    analyse();
    // A single message: after the failure neither notices nor the completion question may appear.
    ASSERT_EQ(dialogs.texts().size(), 1);
    EXPECT_TRUE(dialogs.last().text.startsWith("“分班统计各科两率一分”没有完成")) << dialogs.last().text.toStdString();
    EXPECT_EQ(dialogs.last().icon, DialogService::Icon::Critical);
}
