/*
 * Clicks the export buttons of the query and class windows and checks that the workbook written
 * holds the texts the grid shows. The fixture stands in for the office version probe and for the
 * opener of finished files, so a test decides which format is due and whether opening succeeds.
 * The URL handed to the opener is how a test learns where the file went, and how the folder is
 * found again for removal. A test takes the grid's texts before the click, then reads the workbook
 * back and compares the two.
 */
#include "EditingData.h"
#include "gui/ScriptedDialogs.h"
#include "gui/WindowTest.h"

#include "exchange/OfficeVersion.h"
#include "exchange/Workbook.h"
#include "exchange/gui/GridExportAction.h"
#include "store/Database.h"
#include "ui/Windows.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QTableView>

#include <gtest/gtest.h>

using namespace tessarin;
using namespace tessarin::test;

namespace {

class GridExportTest : public WindowTest<>
{
  protected:
    void SetUp() override
    {
        // With no version reported the exports come out as .xlsx; a test that wants .xls sets its
        // own probe after this one.
        setOfficeVersionProbe([]() -> std::optional<QString> { return std::nullopt; });
        // `opens` is read when the opener is called, so a test can still change the answer after
        // SetUp.
        setGridExportOpener([this](const QUrl &url) {
            opened << url;
            return opens;
        });
    }
    void TearDown() override
    {
        WindowTest::TearDown();
        // The folder around an exported file goes as a whole. That is right because an export
        // makes a folder of its own; in a shared folder it would take other files along.
        for (const QUrl &url : std::as_const(opened))
            QFileInfo(url.toLocalFile()).dir().removeRecursively();
    }

    QWidget *openQuery()
    {
        openWindow(windows::openQuery, "Form9");
        return window;
    }
    // Sets the edit text directly without going through the list entries, so the combo box has to
    // be editable.
    void set(const QString &name, const QString &text) { child<QComboBox>(name)->setEditText(text); }

    // The grid as it shows itself: captions, then each row's displayed texts.
    std::vector<QStringList> gridTexts()
    {
        // Read from the view's model, so hidden columns count too: the query window hides column
        // 0, and its 序号 still comes first here.
        const QAbstractItemModel *model = child<QTableView>("DataGrid1")->model();
        // Starts with one row for the captions, so the size is the grid's row count plus one.
        std::vector<QStringList> rows(1);
        for (int c = 0; c < model->columnCount(); ++c)
            rows[0] << model->headerData(c, Qt::Horizontal).toString();
        for (int r = 0; r < model->rowCount(); ++r) {
            QStringList row;
            for (int c = 0; c < model->columnCount(); ++c)
                row << model->index(r, c).data().toString();
            rows.push_back(row);
        }
        return rows;
    }
    // The first sheet of the exported workbook, read back, as texts.
    static std::vector<QStringList> readBack(const QString &path, int columns)
    {
        std::unique_ptr<WorkbookReader> reader;
        Status s = openWorkbook(path, &reader);
        EXPECT_TRUE(s.ok()) << s.message().toStdString();
        // An EXPECT does not stop the function, and an ASSERT is not possible in one that returns
        // a value, so a failed open has to leave here before the reader is used.
        if (!s)
            return {};
        EXPECT_EQ(reader->sheetNames(), QStringList{"Sheet1"});
        SheetData sheet;
        EXPECT_TRUE(reader->readSheet(0, &sheet).ok());
        std::vector<QStringList> rows;
        // Runs over the rows the sheet really has, so a missing or surplus row shows up as a
        // different size in the comparison.
        for (int r = 0; r < sheet.usedRows; ++r) {
            QStringList row;
            for (int c = 0; c < columns; ++c)
                row << sheet.cell(r, c).toText();
            rows.push_back(row);
        }
        return rows;
    }

    // Filled by the opener in the order of the exports; TearDown takes the folders to remove from
    // it.
    QList<QUrl> opened;
    // The opener's answer; false plays a desktop on which nothing opens the file.
    bool opens = true;
};

} // namespace

TEST_F(GridExportTest, TheQueryGridIsHandedOverAsItShows)
{
    // 3 schools with 2 classes make 6 classes, which with the captions give the 7 rows expected
    // below.
    const CliRun demo = runCli(store.dir(), {"demo", "--schools", "3", "--classes", "2", "--students", "120"});
    ASSERT_EQ(demo.exitCode, 0) << demo.err.toStdString();
    openQuery();

    // Nothing queried yet: nothing to export, nothing written or opened.
    click("Command5");
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.last().text, "没有可以导出的数据！");
    EXPECT_TRUE(dialogs.last().title.isEmpty());
    EXPECT_EQ(dialogs.last().icon, DialogService::Icon::None);
    EXPECT_TRUE(opened.isEmpty());

    set("Combo1", "语文");
    set("Combo4", "班级两率一分");
    click("Command10");
    auto *view = child<QTableView>("DataGrid1");
    ASSERT_TRUE(view->isColumnHidden(0));
    // A cell away from the start, so that an export that moved the current row would be noticed at
    // the end.
    view->setCurrentIndex(view->model()->index(2, 3));
    const std::vector<QStringList> shown = gridTexts();
    ASSERT_EQ(shown.size(), 7u);
    EXPECT_EQ(shown[0].first(), "序号");

    // Drops the "nothing to export" message, so the count of 1 below belongs to this export alone.
    dialogs.clear();
    click("Command5");
    ASSERT_EQ(opened.size(), 1);
    const QString path = opened.first().toLocalFile();
    EXPECT_TRUE(path.endsWith("/查询结果.xlsx")) << path.toStdString();
    EXPECT_TRUE(path.startsWith(QDir::tempPath())) << path.toStdString();
    EXPECT_EQ(readBack(path, int(shown[0].size())), shown); // 序号 included, texts as displayed
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.last().text, "导出成功！请到Excel中进一步操作！");
    EXPECT_TRUE(dialogs.last().title.isEmpty());
    EXPECT_EQ(gridTexts(), shown); // the grid is not changed
    EXPECT_EQ(view->currentIndex().row(), 2);

    // A second export goes into a new folder of its own.
    click("Command5");
    ASSERT_EQ(opened.size(), 2);
    EXPECT_NE(QFileInfo(opened[1].toLocalFile()).dir(), QFileInfo(path).dir());
}

TEST_F(GridExportTest, WhenNothingOpensTheWorkbookTheUserIsToldWhereItIs)
{
    // The 80 students and the caption row give the 81 rows expected below.
    const CliRun demo = runCli(store.dir(), {"demo", "--schools", "2", "--classes", "2", "--students", "80"});
    ASSERT_EQ(demo.exitCode, 0) << demo.err.toStdString();
    setOfficeVersionProbe([]() -> std::optional<QString> { return QStringLiteral("11.0"); });
    opens = false;
    openQuery();
    set("Combo5", "个人总分名次");
    click("Command4");
    const std::vector<QStringList> shown = gridTexts();
    ASSERT_EQ(shown.size(), 81u);

    click("Command5");
    // The opener is asked even though it will refuse, which also puts the folder on the list for
    // TearDown.
    ASSERT_EQ(opened.size(), 1);
    const QString path = opened.first().toLocalFile();
    EXPECT_TRUE(path.endsWith("/查询结果.xls")) << path.toStdString(); // the version rule: 2003 keeps .xls
    EXPECT_EQ(readBack(path, int(shown[0].size())), shown);
    // Blank lines part the message into three paragraphs; the middle one names the file.
    const QStringList lines = dialogs.last().text.split("\r\n\r\n");
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[1], "文件保存在：" + QDir::toNativeSeparators(path));
    EXPECT_EQ(dialogs.last().icon, DialogService::Icon::Information);
}

TEST_F(GridExportTest, TheClassWindowExportsTheClassesThatBreakTheRule)
{
    setUpSubjects(store, threeSubjects());
    {
        Transaction tx(store.db());
        insertClass(store.db(), "1", "一中", "01", 50, 48, {}, {"张", "李", "王", "赵"});
        insertClass(store.db(), "2", "一中", "2", 40, 48, {}, {"张", "李", "王", ""});
        insertClass(store.db(), "3", "二中", "1", 50, 52, {}, {"张", "李", "王", "赵"});
        ASSERT_TRUE(tx.commit().ok());
    }
    windows::openClassEditor(ctx);
    // This window is not opened through openWindow, so the fixture's `window` is set by hand for
    // click and child to work on.
    window = windows::findOpen("Form3");
    ASSERT_NE(window, nullptr);
    insertScore(store.db(), "一中", "01", "1", "生", {80.5, 90.0, 70.0});
    click("Command12");
    // A disabled button ignores a click; checked here, that failure is not mistaken for an export
    // that went wrong.
    ASSERT_TRUE(child<QPushButton>("Command13")->isEnabled());
    const std::vector<QStringList> shown = gridTexts();
    // Captions and two rows: one of the three classes put in above is not listed.
    ASSERT_EQ(shown.size(), 3u);

    dialogs.clear();
    click("Command13");
    ASSERT_EQ(opened.size(), 1);
    const QString path = opened.first().toLocalFile();
    EXPECT_TRUE(path.endsWith("/班级信息.xlsx")) << path.toStdString();
    EXPECT_EQ(readBack(path, int(shown[0].size())), shown);
    EXPECT_EQ(dialogs.last().text, "导出成功！请到Excel中进一步操作！");
}
