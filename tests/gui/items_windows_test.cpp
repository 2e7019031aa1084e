/*
 * Drives the item settings window and the paper analysis window through their widgets and checks
 * what lands in the grids, dialogs, database and charts. Both fixtures start from the same three
 * students in two schools. Settings define the items of a subject, scores are imported against
 * them, and computeItems turns the scores into the results that the paper window shows, so the
 * tests keep to that order. The expected numbers follow from the marks given here: after changing
 * one, work out the totals, rates and chart points again.
 */
#include "SampleRegion.h"
#include "TestData.h"
#include "gui/ChartTexts.h"
#include "gui/ScriptedDialogs.h"
#include "gui/WindowTest.h"

#include "exchange/OfficeVersion.h"
#include "exchange/Workbook.h"
#include "exchange/gui/GridExportAction.h"
#include "items/ItemAnalysis.h"
#include "items/ItemScoreImport.h"
#include "items/ItemSettings.h"
#include "items/gui/ItemWindows.h"
#include "items/gui/ItemsWindow.h"
#include "items/gui/PaperWindow.h"
#include "query/gui/ChartBuilder.h"

#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QScatterSeries>
#include <QTabBar>
#include <QTableView>
#include <QTableWidget>
#include <QUrl>

#include <gtest/gtest.h>

using namespace tessarin;
using namespace tessarin::test;

namespace {

// The score lists follow the order of the subjects: k1 has 8 of 10 in 数学 and 70 of 100 in 语文. The
// paper tests import item marks that add up to the 数学 totals 8, 3 and 5, so the two must change
// together. Both schools have a 1班, so a class name alone does not tell which class is meant.
void fillRegion(SampleRegion &region)
{
    region.setSubjects({subject("数学", 10, 9, 6), subject("语文", 100, 90, 60)});
    region.addClass("一中", "1班", 3, 3, 3);
    region.addClass("二中", "1班", 3, 3, 3);
    region.addStudent("一中", "1班", "k1", "甲", {8, 70});
    region.addStudent("一中", "1班", "k2", "乙", {3, 60});
    region.addStudent("二中", "1班", "k3", "丙", {5, 80});
}

// Only subjects, classes and students are filled in, so the grid starts without items. The region
// works on the database of the base fixture's store, which is built before the members here.
class ItemsWindowTest : public WindowTest<ItemsWindow>
{
  protected:
    void SetUp() override { fillRegion(region); }
    QTableWidget *grid() { return child<QTableWidget>("grdItems"); }
    // The row must exist already, so the tests press cmdAdd first. The table owns the new cell and
    // deletes the one it replaces.
    void type(int row, int column, const QString &text) { grid()->setItem(row, column, new QTableWidgetItem(text)); }
    SampleRegion region{store.db()};
};

// Starts with two saved items for 数学 but without marks or results. Each test adds those itself, so
// one can also look at the window before there are any.
class PaperWindowTest : public WindowTest<PaperWindow>
{
  protected:
    void SetUp() override
    {
        // Reports no Office version, whatever is installed on the machine that runs the test.
        setOfficeVersionProbe([]() -> std::optional<QString> { return std::nullopt; });
        // Records the exported file instead of starting a program for it. TearDown needs the list
        // to find the files again.
        setGridExportOpener([this](const QUrl &url) {
            opened << url;
            return true;
        });
        fillRegion(region);
        ItemSettingList items;
        // Item 1 is objective with the answer AB: the full choice earns 4, a part of it such as A
        // earns 2, a wrong letter earns 0. Item 2 takes the mark given, up to 6. Together they
        // make the 10 marks of the subject.
        ASSERT_TRUE(
            parseItemSettings({{"1", "4", "客观", "AB", "2", "集合"}, {"2", "6", "主观", "", "", "函数"}}, 2, &items)
                .ok());
        ASSERT_TRUE(replaceItemSettings(db(), "数学", items).ok());
    }
    void TearDown() override
    {
        // The base fixture clears up first, then the exports go. The whole folder of an exported
        // file is removed, so this relies on the export writing into a folder of its own.
        WindowTest::TearDown();
        for (const QUrl &url : std::as_const(opened))
            QFileInfo(url.toLocalFile()).dir().removeRecursively();
    }
    // k1 AB 4 → 8, k2 A 1 → 3, k3 C 5 → 5: every score agrees.
    void importItemScores()
    {
        // The header names the items by number, and each later row belongs to the student with its
        // 考号. An objective item takes the letters chosen, a subjective one the mark itself.
        SheetData sheet;
        const QList<QStringList> rows{{"考号", "1", "2"}, {"k1", "AB", "4"}, {"k2", "A", "1"}, {"k3", "C", "5"}};
        for (int r = 0; r < rows.size(); ++r) {
            for (int c = 0; c < rows[r].size(); ++c)
                sheet.set(r, c, Cell::fromText(rows[r][c]));
        }
        ItemScoreCounts counts;
        ASSERT_TRUE(importItemScoreSheet(db(), "数学", sheet, {}, &counts).ok());
    }
    // Reads what the grid shows at this moment, so call it again after a change of tab or filter.
    // The meaning of a column depends on the tab: column 2 is the class under 各校各班 and the item
    // number under 小题.
    QStringList column(int c)
    {
        const QAbstractItemModel *model = child<QTableView>("DataGrid1")->model();
        QStringList out;
        for (int r = 0; r < model->rowCount(); ++r)
            out << model->index(r, c).data().toString();
        return out;
    }
    // A title that no tab has leaves the current tab in place, and the mistake shows only in the
    // checks that follow.
    void tab(const QString &title)
    {
        QTabBar *tabs = child<QTabBar>("tabPaper");
        for (int i = 0; i < tabs->count(); ++i) {
            if (tabs->tabText(i) == title)
                tabs->setCurrentIndex(i);
        }
    }
    SampleRegion region{store.db()};
    QList<QUrl> opened;
};

} // namespace

TEST_F(ItemsWindowTest, GridEditsAreCheckedAndSaved)
{
    openWindow(windows::openItems, "frmItems");
    EXPECT_EQ(child<QComboBox>("cboSubject")->currentText(), "数学");
    EXPECT_EQ(grid()->rowCount(), 0);
    click("cmdAdd");
    click("cmdAdd");
    ASSERT_EQ(grid()->rowCount(), 2);
    // Column 0 is left alone: the saved rows carry the numbers 1 and 2 without the test typing
    // them.
    type(0, 1, "4");
    type(0, 2, "客观");
    type(0, 3, "ab");
    type(0, 4, "2");
    type(1, 1, "7"); // 11 in all, where the subject has 10

    // A refused entry names its row and stores nothing.
    type(1, 2, "填空");
    click("cmdSave");
    EXPECT_EQ(dialogs.last().text, "第2行“题型”列：题型“填空”应是“客观”或“主观”！");
    // Row 1 is valid but is not stored either; a refused save does not even leave the table
    // behind.
    EXPECT_FALSE(db().tableExists("Xtszb"));

    type(1, 2, "主观");
    click("cmdSave");
    // A sum that differs from the full mark is only a notice: 4 + 7 = 11 is saved all the same,
    // and both lines come in one message.
    EXPECT_EQ(dialogs.last().text,
              DialogService::joinLines({"小题设置已保存！", "各小题满分之和 11 与科目“数学”的满分 10 不同！"}));
    // In SQL one NULL makes the whole || result NULL, so this also shows that the missing answer
    // is stored as empty text and the missing 漏选分 as 0. The typed ab is stored in capitals.
    EXPECT_EQ(columnTexts(db(), "SELECT 题号||'|'||满分||'|'||答案||'|'||漏选分 FROM Xtszb ORDER BY 序号"),
              QStringList({"1|4|AB|2", "2|7||0"}));
    EXPECT_EQ(grid()->item(0, 3)->text(), "AB");
    EXPECT_TRUE(child<QLabel>("lblStatus")->text().contains("还没有导入小题分"));

    // Settings belong to one subject, so 语文 still has none.
    child<QComboBox>("cboSubject")->setCurrentText("语文");
    EXPECT_EQ(grid()->rowCount(), 0);
}

TEST_F(ItemsWindowTest, ImportsScoresAndAsksBeforeNewSettingsClearThem)
{
    openWindow(windows::openItems, "frmItems");
    const QString settings = QDir(store.dir()).filePath("设置.xlsx");
    {
        // The block ends the writer's life before the window reads the workbook. Three columns are
        // enough, as a 主观 item needs neither an answer nor a 漏选分.
        auto writer = createWorkbookWriter(settings, WorkbookFormat::Xlsx);
        ASSERT_TRUE(writer->addSheet("小题设置").ok());
        const QStringList header{"题号", "满分", "题型"};
        for (int c = 0; c < 3; ++c)
            ASSERT_TRUE(writer->writeText(0, c, header[c]).ok());
        ASSERT_TRUE(writer->writeText(1, 0, "1").ok());
        ASSERT_TRUE(writer->writeNumber(1, 1, 10).ok());
        ASSERT_TRUE(writer->writeText(1, 2, "主观").ok());
        ASSERT_TRUE(writer->save().ok());
    }
    dialogs.chooseFile(settings);
    click("cmdImportSettings");
    EXPECT_EQ(dialogs.last().text, "科目“数学”的小题设置导入完毕，共1题。");
    EXPECT_EQ(grid()->rowCount(), 1);

    // The blank workbook carries the students; filled in, it imports.
    const QString blank = QDir(store.dir()).filePath("录入.xlsx");
    dialogs.chooseFile(blank);
    click("cmdTemplate");
    ASSERT_TRUE(QFileInfo::exists(blank)) << dialogs.last().text.toStdString();
    std::unique_ptr<WorkbookReader> reader;
    ASSERT_TRUE(openWorkbook(blank, &reader).ok());
    SheetData sheet;
    ASSERT_TRUE(readSheetByName(*reader, "小题分", &sheet).ok());
    // One header row and the three students. Columns 0 to 3 describe the student, and column 4
    // belongs to the only item.
    ASSERT_EQ(sheet.usedRows, 4);
    const QString scores = QDir(store.dir()).filePath("分.xlsx");
    {
        auto writer = createWorkbookWriter(scores, WorkbookFormat::Xlsx);
        ASSERT_TRUE(writer->addSheet("小题分").ok());
        ASSERT_EQ(sheet.cell(0, 4).toText(), "1"); // the item's column
        for (int r = 0; r < 4; ++r) {
            for (int c = 0; c < 5; ++c) {
                // Student rows get r + 2 as their mark, so k1, k2 and k3 have 3, 4 and 5; the rest
                // is copied as text. For k1 and k2 these differ from the totals 8 and 3, and the
                // import takes them nevertheless.
                const Status s = r > 0 && c == 4 ? writer->writeNumber(r, c, r + 2)
                                                 : writer->writeText(r, c, sheet.cell(r, c).toText());
                ASSERT_TRUE(s.ok());
            }
        }
        ASSERT_TRUE(writer->save().ok());
    }
    dialogs.chooseFile(scores);
    click("cmdImportScores");
    EXPECT_EQ(dialogs.last().text, "科目“数学”的小题分导入完毕，共3名学生。");
    // The double quotes make 1 the name of the item's column. Without them SQL would read the
    // number 1 in each row.
    EXPECT_EQ(columnTexts(db(), "SELECT 考号||'|'||\"1\" FROM 数学小题分表 ORDER BY rowid"),
              QStringList({"k1|3", "k2|4", "k3|5"}));

    // New settings would clear the scores: No keeps everything.
    dialogs.answer(DialogService::Answer::No);
    // Saving asks although nothing in the grid was edited since the import. The answer has to be
    // set before the click, which brings up the question.
    click("cmdSave");
    EXPECT_TRUE(dialogs.last().text.contains("将清除科目“数学”已导入的小题分"));
    EXPECT_TRUE(db().tableExists("数学小题分表"));
    dialogs.answer(DialogService::Answer::Yes);
    click("cmdSave");
    EXPECT_FALSE(db().tableExists("数学小题分表"));
}

TEST_F(PaperWindowTest, TabsFiltersAndExport)
{
    importItemScores();
    openWindow(windows::openPaper, "frmPaper");
    // Before a run the window says how to get one.
    EXPECT_TRUE(child<QLabel>("DataGrid1Caption")->text().startsWith("还没有试卷分析结果"));
    ASSERT_TRUE(computeItems(db(), region.subjects()).ok());
    // The window is already open and computeItems is given only the database and the subjects, so
    // this notice is what tells the window about the new results.
    store.session().notifyResultsChanged();

    QTabBar *tabs = child<QTabBar>("tabPaper");
    QStringList titles;
    for (int i = 0; i < tabs->count(); ++i)
        titles << tabs->tabText(i);
    EXPECT_EQ(titles, (QStringList{"试卷", "小题", "各校各班", "选项", "知识点", "核对"}));
    EXPECT_EQ(child<QLabel>("DataGrid1Caption")->text(), "试卷：共有记录：1条。");
    EXPECT_FALSE(child<QComboBox>("cboSchool")->isEnabled());

    tab("各校各班");
    EXPECT_TRUE(child<QComboBox>("cboSchool")->isEnabled());
    // Two items, each with a row for the school and one for its class, make four rows per school.
    // The school's own rows come first and have an empty class name, as the filtered list below
    // shows.
    EXPECT_EQ(column(1), (QStringList{"一中", "一中", "一中", "一中", "二中", "二中", "二中", "二中"}));
    child<QComboBox>("cboSchool")->setCurrentText("二中");
    EXPECT_EQ(column(2), (QStringList{"", "", "1班", "1班"}));

    tab("选项");
    // Item 1 is the only one with options. A, B and C occur in the answers, and 未作答 has its row
    // though all three students answered.
    EXPECT_EQ(column(3), (QStringList{"A", "B", "C", "未作答"}));
    tab("核对");
    // The item marks add up to each total (4 + 4, 2 + 1, 0 + 5), so there is nothing to list here,
    // and an empty grid cannot be exported.
    EXPECT_EQ(child<QLabel>("DataGrid1Caption")->text(), "没有数据！");
    EXPECT_FALSE(child<QPushButton>("cmdExport")->isEnabled());

    tab("小题");
    child<QComboBox>("cboSubject")->setCurrentText("数学");
    EXPECT_EQ(column(2), (QStringList{"1", "2"}));
    click("cmdExport");
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(QFileInfo::exists(opened.first().toLocalFile()));
}

TEST_F(PaperWindowTest, ChartsOfThePaperAndOfAClass)
{
    importItemScores();
    ASSERT_TRUE(computeItems(db(), region.subjects()).ok());
    openWindow(windows::openPaper, "frmPaper");
    QChartView *view = child<QChartView>("chartPaper");
    EXPECT_FALSE(view->isVisible());

    // With 全部 the subject is the one of the grid's selected row; without a
    // selected row there is none.
    QTableView *grid = child<QTableView>("DataGrid1");
    grid->clearSelection();
    click("cmdScatter");
    EXPECT_EQ(dialogs.last().text, "请先选择一个科目！");
    EXPECT_FALSE(view->isVisible());
    // Row 0 is the paper of 数学, the only subject with results.
    grid->setCurrentIndex(grid->model()->index(0, 0));
    click("cmdScatter");
    ASSERT_NE(view->chart(), nullptr) << dialogs.texts().join('|').toStdString();
    EXPECT_EQ(view->chart()->title(), "数学 各题难度与区分度") << dialogs.texts().join('|').toStdString();
    child<QComboBox>("cboSubject")->setCurrentText("语文");
    click("cmdScatter");
    EXPECT_TRUE(dialogs.last().text.startsWith("科目“语文”还没有试卷分析结果"));
    child<QComboBox>("cboSubject")->setCurrentText("数学");
    click("cmdScatter");
    ASSERT_NE(view->chart(), nullptr);
    EXPECT_EQ(view->chart()->title(), "数学 各题难度与区分度");
    QStringList points;
    for (QAbstractSeries *series : view->chart()->series()) {
        // Each item is a scatter series of its own, named by the item's number; series of other
        // types are skipped. The values are printed without rounding, so 0.56 for 10/18 shows that
        // the chart itself was given two decimal places.
        if (auto *scatter = qobject_cast<QScatterSeries *>(series))
            points << QStringLiteral("%1:%2,%3").arg(scatter->name()).arg(scatter->at(0).x()).arg(scatter->at(0).y());
    }
    // k = 1: k1 (8) is the high group, k2 (3, of whom 2 for A of AB) the low.
    // 1: mean (4 + 2 + 0) / 3 of 4, (4 − 2) / 4; 2: 10/18, (4 − 1) / 6.
    EXPECT_EQ(points, QStringList({"1:0.5,0.5", "2:0.56,0.5"}));

    child<QComboBox>("cboSchool")->setCurrentText("一中");
    child<QComboBox>("cboClass")->setCurrentText("1班");
    click("cmdClassChart");
    ASSERT_NE(view->chart(), nullptr);
    EXPECT_EQ(view->chart()->title(), "一中1班 数学 各题得分率");
    auto *bars = qobject_cast<QBarSeries *>(view->chart()->series().value(0));
    ASSERT_NE(bars, nullptr);
    ASSERT_EQ(bars->count(), 2);
    EXPECT_EQ(bars->barSets()[0]->label(), "一中1班");
    EXPECT_EQ(bars->barSets()[1]->label(), "全片");
    EXPECT_EQ(bars->barSets()[0]->at(0), 75); // k1 4, k2 2 of 4
    // All three students on item 1: (4 + 2 + 0) / 3 is 2 of 4 marks.
    EXPECT_EQ(bars->barSets()[1]->at(0), 50);
}

// On a 1366×768 screen (less the task bar and the title bar) the chart stands
// squeezed under the grid; its axes still show whole labels.
TEST_F(PaperWindowTest, ChartsKeepWholeAxisLabelsOnAnOfficeLaptopScreen)
{
    importItemScores();
    ASSERT_TRUE(computeItems(db(), region.subjects()).ok());
    openWindow(windows::openPaper, "frmPaper");
    window->resize(1366 - 16, 768 - 40 - 32);
    child<QComboBox>("cboSubject")->setCurrentText("数学");
    child<QComboBox>("cboSchool")->setCurrentText("一中");
    child<QComboBox>("cboClass")->setCurrentText("1班");
    QChartView *view = child<QChartView>("chartPaper");
    for (const char *button : {"cmdScatter", "cmdClassChart"}) {
        SCOPED_TRACE(button);
        click(button);
        // Layout and drawing settle through queued events, so a few rounds run before sizes and
        // labels are read.
        for (int i = 0; i < 4; ++i)
            QCoreApplication::processEvents();
        ASSERT_LE(view->height(), 340); // squeezed, as on that screen
        EXPECT_EQ(cutChartTexts(*view->scene()), QStringList());
        // The value axis keeps numbers to read (at least three ticks' worth).
        const QStringList texts = chartTexts(*view->scene());
        // The converted value is not used; the ok flag alone tells number labels from titles and
        // names.
        const auto numbers = std::count_if(texts.cbegin(), texts.cend(), [](const QString &t) {
            bool ok = false;
            t.toDouble(&ok);
            return ok;
        });
        EXPECT_GE(numbers, 3) << texts.join('|').toStdString();
    }
    // A paper whose discriminations span −0.2 to 1.0 (a tick every 0.1) in
    // the same place.
    Scatter wide;
    wide.yLow = -0.2;
    // Two of the points coincide and the third lies below zero. The chart goes straight into the
    // view, past the window's own data, and so gets the same squeezed space.
    wide.points = {{"17(1)", 0.62, 0.35}, {"18(2)", 0.62, 0.35}, {"3", 0.9, -0.1}};
    view->setChart(charts::buildScatterChart(wide));
    for (int i = 0; i < 4; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(cutChartTexts(*view->scene()), QStringList());
}
