// The import window Form4 and the blank workbook menu hand-over, driven
// headless through their controls with scripted dialogs.
#include "exchange/Workbook.h"
#include "store/SubjectSchema.h"
#include "ui/Windows.h"

#include "TestData.h"
#include "gui/ScriptedDialogs.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace tessarin;
using namespace tessarin::test;

namespace {

// Gives a test a store with two subjects, scripted dialogs and a folder for its workbooks. A test
// first scripts the answers the window will ask for, then clicks, then looks at the recorded
// messages and at the table Fszb. The order matters because the dialogs are asked while the click
// is being handled.
class ImportWindowTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // The first number is the full mark, 150 for 语文 and 100 for 数学; the refusals and
        // acceptances below are built around these two limits.
        ASSERT_TRUE(store.db()
                        .exec(QStringLiteral("INSERT INTO Kmszb VALUES (1,'语文',150,128,90),(2,'数学',100,85,60)"))
                        .ok());
        // The subject tables are built from the subjects the session holds, so loading has to come
        // between the insert and the build.
        ASSERT_TRUE(store.session().loadSubjects().ok());
        ASSERT_TRUE(buildSubjectTables(store.db(), store.session().subjects()).ok());
        // Holds pointers to the session and the dialogs, so both have to outlive the windows
        // opened with it.
        ctx = {&store.session(), &dialogs};
    }
    void TearDown() override
    {
        windows::closeAllTracked();
        // No event loop runs between tests, so deletions put off with deleteLater are carried out
        // here; otherwise closed windows could outlive the store and dialogs they point to.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A workbook whose first sheet "分数" holds `rows` (texts; numbers where
    // a text parses as one), with a second sheet after it.
    QString workbook(const QString &name, const QList<QStringList> &rows)
    {
        // The extension in `name` picks the format, so the tests cover .xls and .xlsx through the
        // same helper.
        const QString path = dir.filePath(name);
        auto w = createWorkbookWriter(path, formatForPath(path));
        EXPECT_TRUE(w->addSheet(QStringLiteral("分数")).ok());
        for (int r = 0; r < rows.size(); ++r) {
            for (int c = 0; c < rows[r].size(); ++c) {
                bool number = false;
                // "150" becomes a number cell, as does the class "1", while "A001", "缺考" and "/"
                // stay texts.
                const double v = rows[r][c].toDouble(&number);
                EXPECT_TRUE((number ? w->writeNumber(r, c, v) : w->writeText(r, c, rows[r][c])).ok());
            }
        }
        // Added after the cells are written, since the write calls name no sheet.
        EXPECT_TRUE(w->addSheet(QStringLiteral("其他")).ok());
        EXPECT_TRUE(w->save().ok());
        return path;
    }

    // Gives null when no window named Form4 is open after the call.
    QWidget *openWindow()
    {
        windows::openImport(ctx, windows::ImportTarget::Scores);
        return windows::findOpen(QStringLiteral("Form4"));
    }

    // Browses to `path` and selects the sheet "分数".
    QWidget *openWith(const QString &path)
    {
        QWidget *w = openWindow();
        if (!w)
            return nullptr;
        // Queued before the click, because the file dialog is asked for during it.
        dialogs.chooseFile(path);
        QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("Command1")), Qt::LeftButton);
        auto *list = w->findChild<QListWidget *>(QStringLiteral("List1"));
        // Empty when the file was refused at browse. The window is then returned with nothing
        // selected, which the test with the false workbook relies on.
        const auto items = list->findItems(QStringLiteral("分数"), Qt::MatchExactly);
        if (!items.isEmpty())
            list->setCurrentItem(items.first());
        return w;
    }

    // The import has run to its end when this returns, so an answer it needs must be scripted
    // beforehand and its results can be checked straight after.
    void clickImport(QWidget *w)
    {
        QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("Command2")), Qt::LeftButton);
    }

    // The rowid order shows added rows after the older ones, so a test can tell appending from
    // replacing.
    QStringList ids() { return columnTexts(store.db(), QStringLiteral("SELECT 考号 FROM Fszb ORDER BY rowid")); }

    // Four fixed fields, then the subjects in their stored order. The scores are at indexes 4 and
    // 5, which the messages call columns 5 and 6.
    const QStringList header{QStringLiteral("学校"), QStringLiteral("班级"), QStringLiteral("考号"),
                             QStringLiteral("姓名"), QStringLiteral("语文"), QStringLiteral("数学")};
    TempStore store;
    ScriptedDialogs dialogs;
    AppContext ctx;
    // Removed with its workbooks when the fixture is destroyed.
    QTemporaryDir dir;
};

TEST_F(ImportWindowTest, ControlsBrowseAndASuccessfulImport)
{
    QWidget *w = openWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Excel数据导入"));
    EXPECT_FALSE(w->isModal());
    auto *text = w->findChild<QLineEdit *>(QStringLiteral("Text1"));
    EXPECT_EQ(text->text(), QStringLiteral("Excel工作簿路径和名称"));
    auto *browse = w->findChild<QPushButton *>(QStringLiteral("Command1"));
    EXPECT_EQ(browse->text(), QStringLiteral("浏　览"));
    EXPECT_EQ(browse->toolTip(), QStringLiteral("点击打开数据所在工作簿。"));
    EXPECT_EQ(w->findChild<QPushButton *>(QStringLiteral("Command2"))->text(), QStringLiteral("导  入"));
    EXPECT_EQ(w->findChild<QPushButton *>(QStringLiteral("Command3"))->text(), QStringLiteral("退　出"));
    EXPECT_NE(w->findChild<QWidget *>(QStringLiteral("Label1")), nullptr);
    EXPECT_NE(w->findChild<QWidget *>(QStringLiteral("Label2")), nullptr);
    // isHidden tells whether the bar itself was hidden, whatever the state of the window around
    // it.
    EXPECT_TRUE(w->findChild<QProgressBar *>(QStringLiteral("ProgressBar1"))->isHidden());

    // Cancelling the dialog changes nothing.
    QTest::mouseClick(browse, Qt::LeftButton);
    // No file was scripted, which the dialogs answer like a cancelled choice.
    ASSERT_EQ(dialogs.fileRequests.size(), 1);
    EXPECT_EQ(dialogs.fileRequests[0].title, QStringLiteral("请选择要导入的Excel文件！"));
    EXPECT_EQ(dialogs.fileRequests[0].fileName, QStringLiteral("分数总表.xls"));
    EXPECT_EQ(dialogs.fileRequests[0].filter, QStringLiteral("Excel(*.xls;*.xlsx)|*.xls;*.xlsx"));
    EXPECT_EQ(text->text(), QStringLiteral("Excel工作簿路径和名称"));

    // Importing before a sheet is chosen.
    clickImport(w);
    EXPECT_EQ(dialogs.last().text, QStringLiteral("没有选择工作表！"));
    EXPECT_EQ(dialogs.last().title, QStringLiteral("提示！"));

    // The blanks around 一中 must be gone in the table, and 150 is exactly the full mark of 语文, so
    // it has to pass.
    const QString path = workbook(QStringLiteral("成绩.xlsx"),
                                  {header,
                                   {QStringLiteral(" 一中 "), QStringLiteral("1"), QStringLiteral("A001"),
                                    QStringLiteral("张三"), QStringLiteral("150"), QStringLiteral("99.5")}});
    dialogs.chooseFile(path);
    QTest::mouseClick(browse, Qt::LeftButton);
    auto *list = w->findChild<QListWidget *>(QStringLiteral("List1"));
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("分数"));
    EXPECT_EQ(list->item(1)->text(), QStringLiteral("其他"));
    EXPECT_TRUE(text->text().endsWith(QStringLiteral("成绩.xlsx")));

    // A double click imports, like the button.
    dialogs.clear();
    // Emitting the signal by hand selects nothing as a real mouse press would, so the row is made
    // current first.
    list->setCurrentRow(0);
    Q_EMIT list->itemDoubleClicked(list->item(0));
    ASSERT_FALSE(dialogs.messages.isEmpty());
    EXPECT_EQ(dialogs.messages[0].message.text,
              QStringLiteral("本次共导入1条数据！\r\n\r\n按［退出］按钮结束数据导入！"));
    EXPECT_EQ(dialogs.messages[0].message.icon, DialogService::Icon::Information);
    EXPECT_EQ(ids(), QStringList{QStringLiteral("A001")});
    EXPECT_EQ(scalar(store.db(), QStringLiteral("SELECT 学校 FROM Fszb")).toString(), QStringLiteral("一中"));
    EXPECT_EQ(windows::findOpen(QStringLiteral("Form4")), nullptr) << "the window closes after success";
}

TEST_F(ImportWindowTest, RefusalsKeepTheWindowOpenAndTheTableUnchanged)
{
    // Fszb is still empty at this import, so no answer is scripted for it. Its row "old" is what
    // the refusals below must leave alone.
    const QString first =
        workbook(QStringLiteral("first.xls"), {header,
                                               {QStringLiteral("一中"), QStringLiteral("1"), QStringLiteral("old"),
                                                QStringLiteral("张三"), QStringLiteral("1"), QStringLiteral("2")}});
    QWidget *w = openWith(first);
    ASSERT_NE(w, nullptr);
    clickImport(w);
    ASSERT_EQ(ids(), QStringList{QStringLiteral("old")});
    dialogs.clear();

    // Yes, then a header with the names out of order: nothing is lost.
    QStringList swapped = header;
    // Exchanges 语文 and 数学: all names are still there, and just their order is wrong.
    swapped.swapItemsAt(4, 5);
    w = openWith(
        workbook(QStringLiteral("swapped.xlsx"), {swapped,
                                                  {QStringLiteral("一中"), QStringLiteral("1"), QStringLiteral("x"),
                                                   QStringLiteral("张三"), QStringLiteral("1"), QStringLiteral("2")}}));
    dialogs.answer(DialogService::Answer::Yes);
    clickImport(w);
    // The question comes first and the refusal second, so the header is refused after Yes was
    // given, and the stored row must have survived that answer.
    ASSERT_EQ(dialogs.messages.size(), 2);
    EXPECT_EQ(dialogs.messages[0].message.title, QStringLiteral("温馨提示"));
    EXPECT_EQ(dialogs.messages[0].message.buttons, DialogService::Buttons::YesNoCancel);
    EXPECT_TRUE(dialogs.messages[0].message.text.startsWith(QStringLiteral("原表中已有数据！\r\n\r\n")));
    EXPECT_TRUE(dialogs.messages[1].message.text.startsWith(QStringLiteral("要导入的表中的字段名称或顺序不对！")));
    EXPECT_EQ(ids(), QStringList{QStringLiteral("old")});
    EXPECT_EQ(windows::findOpen(QStringLiteral("Form4")), w) << "the window stays open";

    // An empty cell in the first data row is reported as row 2; a score
    // above the full mark of 数学 (100) is refused, one equal to it is not.
    const QString gaps = dir.filePath(QStringLiteral("gaps.xlsx"));
    {
        // Written cell by cell because workbook() writes something for each text it is given; here
        // the cell has to be missing altogether.
        auto writer = createWorkbookWriter(gaps, WorkbookFormat::Xlsx);
        ASSERT_TRUE(writer->addSheet(QStringLiteral("分数")).ok());
        for (int c = 0; c < header.size(); ++c)
            ASSERT_TRUE(writer->writeText(0, c, header[c]).ok());
        ASSERT_TRUE(writer->writeText(1, 0, QStringLiteral("一中")).ok()); // 班级 missing
        for (int c = 2; c < 4; ++c)
            ASSERT_TRUE(writer->writeText(1, c, QStringLiteral("y")).ok());
        ASSERT_TRUE(writer->writeNumber(1, 4, 1).ok());
        ASSERT_TRUE(writer->writeNumber(1, 5, 2).ok());
        ASSERT_TRUE(writer->save().ok());
    }
    dialogs.clear();
    w = openWith(gaps);
    dialogs.answer(DialogService::Answer::No);
    clickImport(w);
    ASSERT_EQ(dialogs.messages.size(), 2);
    // Rows and columns are counted from 1 and the header is row 1, so the gap at index (1, 1) is
    // reported as row 2, column 2.
    EXPECT_TRUE(dialogs.last().text.contains(QStringLiteral("第2行第2列中的数据是 [  ] 它有可能：")));
    EXPECT_EQ(dialogs.last().title, QStringLiteral("提示！"));
    EXPECT_EQ(ids(), QStringList{QStringLiteral("old")});
    // The progress bar is back at its start, ready for another try in the same window.
    EXPECT_EQ(w->findChild<QProgressBar *>(QStringLiteral("ProgressBar1"))->value(), 0);

    const QStringList atFull{QStringLiteral("一中"), QStringLiteral("1"),   QStringLiteral("full"),
                             QStringLiteral("张三"), QStringLiteral("150"), QStringLiteral("100")};
    QStringList above = atFull;
    above[2] = QStringLiteral("above");
    above[5] = QStringLiteral("100.5");
    dialogs.clear();
    // The good row stands before the bad one, to show that a refusal also keeps out the rows ahead
    // of it.
    w = openWith(workbook(QStringLiteral("above.xlsx"), {header, atFull, above}));
    dialogs.answer(DialogService::Answer::No);
    clickImport(w);
    // Index (2, 5) in the sheet: the second data row, and 数学 as the sixth column.
    EXPECT_TRUE(dialogs.last().text.contains(QStringLiteral("第3行第6列中的数据是 [ 100.5 ]")));
    EXPECT_EQ(ids(), QStringList{QStringLiteral("old")});

    dialogs.clear();
    w = openWith(workbook(QStringLiteral("full.xlsx"), {header, atFull}));
    dialogs.answer(DialogService::Answer::No);
    clickImport(w);
    // No keeps the stored row and appends the new one. The same `atFull` row was kept out before,
    // so it was the 100.5 beside it that stopped that import.
    EXPECT_EQ(ids(), (QStringList{QStringLiteral("old"), QStringLiteral("full")}));
}

TEST_F(ImportWindowTest, TickingTheAbsenceChoiceImportsMarkedScoresAsEmpty)
{
    // Offered for the score table only.
    windows::openImport(ctx, windows::ImportTarget::Classes);
    QWidget *classes = windows::findOpen(QStringLiteral("Form4"));
    ASSERT_NE(classes, nullptr);
    // The box exists for classes too and is merely hidden, so it has to be found before its state
    // is asked.
    ASSERT_NE(classes->findChild<QCheckBox *>(QStringLiteral("chkAbsent")), nullptr);
    EXPECT_TRUE(classes->findChild<QCheckBox *>(QStringLiteral("chkAbsent"))->isHidden());
    // Windows are looked up by name, and the score window opened next is a Form4 as well.
    classes->close();

    // One mark per row, in different subjects and written differently: 缺考 under 语文 for A1, a slash
    // under 数学 for A2.
    const QString marked =
        workbook(QStringLiteral("缺考.xlsx"), {header,
                                               {QStringLiteral("一中"), QStringLiteral("1"), QStringLiteral("A1"),
                                                QStringLiteral("张三"), QStringLiteral("缺考"), QStringLiteral("80")},
                                               {QStringLiteral("一中"), QStringLiteral("1"), QStringLiteral("A2"),
                                                QStringLiteral("李四"), QStringLiteral("90"), QStringLiteral("/")}});
    QWidget *w = openWith(marked);
    ASSERT_NE(w, nullptr);
    auto *absent = w->findChild<QCheckBox *>(QStringLiteral("chkAbsent"));
    ASSERT_NE(absent, nullptr);
    EXPECT_FALSE(absent->isHidden());
    EXPECT_FALSE(absent->isChecked());
    EXPECT_EQ(absent->text(), QStringLiteral("空白或“缺考”按缺考导入"));

    // Unticked: the first mark is refused and tells how to import it.
    clickImport(w);
    // The table is empty, so no question about existing data precedes the refusal.
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.last().text.contains(QStringLiteral("第2行第5列中的数据是 [ 缺考 ]")));
    EXPECT_TRUE(dialogs.last().text.endsWith(
        QStringLiteral("\r\n\r\n如果这是缺考，请勾选“空白或“缺考”按缺考导入”后重新导入。")));
    EXPECT_TRUE(ids().isEmpty());
    EXPECT_EQ(windows::findOpen(QStringLiteral("Form4")), w);

    // Ticked: both rows are in, the marked scores empty and counted.
    absent->click();
    ASSERT_TRUE(absent->isChecked());
    dialogs.clear();
    // The window stayed open with its sheet selected, so ticking the box and importing again is
    // enough, without browsing a second time.
    clickImport(w);
    ASSERT_FALSE(dialogs.messages.isEmpty());
    EXPECT_EQ(
        dialogs.messages[0].message.text,
        QStringLiteral("本次共导入2条数据！\r\n\r\n其中缺考 2 项（空白成绩）。\r\n\r\n按［退出］按钮结束数据导入！"));
    // A missing score is shown as "-", which sets it apart from 0 and from an empty text. Without
    // coalesce a single NULL would turn the whole joined text into NULL.
    EXPECT_EQ(columnTexts(store.db(), QStringLiteral("SELECT 考号||':'||coalesce(语文,'-')||'|'||coalesce(数学,'-') "
                                                     "FROM Fszb ORDER BY rowid")),
              (QStringList{QStringLiteral("A1:-|80"), QStringLiteral("A2:90|-")}));
    EXPECT_EQ(windows::findOpen(QStringLiteral("Form4")), nullptr);

    // The choice is made anew at every opening.
    w = openWindow();
    EXPECT_FALSE(w->findChild<QCheckBox *>(QStringLiteral("chkAbsent"))->isChecked());
}

TEST_F(ImportWindowTest, HeaderOnlyAndCancel)
{
    // Its import makes the table non-empty, which both halves of this test need.
    const QString seed =
        workbook(QStringLiteral("seed.xlsx"), {header,
                                               {QStringLiteral("一中"), QStringLiteral("1"), QStringLiteral("old"),
                                                QStringLiteral("张三"), QStringLiteral("1"), QStringLiteral("2")}});
    QWidget *w = openWith(seed);
    clickImport(w);
    dialogs.clear();

    w = openWith(workbook(QStringLiteral("header-only.xls"), {header}));
    clickImport(w);
    // One message although the table holds data and no answer is scripted: a sheet without data
    // rows is turned away before the question about existing data.
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.last().text, QStringLiteral("没有可以导入的数据！"));
    EXPECT_EQ(windows::findOpen(QStringLiteral("Form4")), w);
    QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("Command3")), Qt::LeftButton);
    EXPECT_EQ(windows::findOpen(QStringLiteral("Form4")), nullptr) << "退出 closes the window";

    dialogs.clear();
    w = openWith(seed);
    // Unlike a refusal, Cancel ends the import and closes the window too.
    dialogs.answer(DialogService::Answer::Cancel);
    clickImport(w);
    ASSERT_EQ(dialogs.messages.size(), 1) << "only the question";
    EXPECT_EQ(ids(), QStringList{QStringLiteral("old")});
    EXPECT_EQ(windows::findOpen(QStringLiteral("Form4")), nullptr) << "Cancel closes the window";
}

TEST_F(ImportWindowTest, AFileThatIsNoWorkbookIsRefusedAtBrowse)
{
    const QString path = dir.filePath(QStringLiteral("notes.xls"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The name ends in .xls but the content is plain text, so the refusal has to come from reading
    // the file.
    f.write("not a workbook");
    f.close();
    QWidget *w = openWith(path);
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.last().icon, DialogService::Icon::Critical);
    EXPECT_TRUE(dialogs.last().text.contains(QStringLiteral("不是 Excel 工作簿")));
    // Nothing is listed for the refused file, so there is no sheet to import from.
    EXPECT_EQ(w->findChild<QListWidget *>(QStringLiteral("List1"))->count(), 0);
}

// Runs the menu action three times: to a free path, to a path already taken, and with no subjects
// in the store.
TEST_F(ImportWindowTest, BlankWorkbookFromTheMenu)
{
    const QString path = dir.filePath(QStringLiteral("数据录入表.xls"));
    dialogs.chooseFile(path);
    windows::runCreateBlankWorkbook(ctx, nullptr);
    ASSERT_EQ(dialogs.fileRequests.size(), 1);
    EXPECT_EQ(dialogs.fileRequests[0].title, QStringLiteral("请选择要保存Excel文件的位置！"));
    EXPECT_EQ(dialogs.fileRequests[0].fileName, QStringLiteral("数据录入表.xls"));
    EXPECT_EQ(dialogs.fileRequests[0].filter, QStringLiteral("(Excel)*.xls|*.xls"));
    EXPECT_EQ(dialogs.last().text,
              QStringLiteral("文件已经成功保存到：") + QDir::toNativeSeparators(path) + QStringLiteral("！"));
    EXPECT_EQ(dialogs.last().title, QStringLiteral("OK!"));
    std::unique_ptr<WorkbookReader> reader;
    // The success message alone would not prove a readable file, so it is opened and its sheets
    // are compared in order.
    ASSERT_TRUE(openWorkbook(path, &reader).ok());
    EXPECT_EQ(reader->sheetNames(),
              (QStringList{QStringLiteral("科目设置表"), QStringLiteral("班级信息表"), QStringLiteral("分数录入表")}));

    // Declining to overwrite writes nothing.
    QFile f(path);
    // Opening for writing empties the file, so the marker text replaces the workbook and would be
    // lost if the action wrote after all.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("keep me");
    f.close();
    dialogs.clear();
    dialogs.chooseFile(path);
    // Two answers are needed here: the path for the file dialog, then No to the question whether
    // to overwrite.
    dialogs.answer(DialogService::Answer::No);
    windows::runCreateBlankWorkbook(ctx, nullptr);
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.last().text, QDir::toNativeSeparators(path) + QStringLiteral("  文件已经存在，要覆盖此文件吗?"));
    EXPECT_EQ(dialogs.last().title, QStringLiteral("温馨提示"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("keep me"));
    f.close();

    // Without subjects the subject setup is offered instead.
    ASSERT_TRUE(store.db().exec(QStringLiteral("DELETE FROM Kmszb")).ok());
    dialogs.clear();
    // The session still has the subjects loaded in SetUp and is not reloaded here, so the action
    // has to notice the emptied Kmszb by itself.
    windows::runCreateBlankWorkbook(ctx, nullptr);
    // The subjects are checked before a path is asked for, so no file dialog appears.
    EXPECT_TRUE(dialogs.fileRequests.isEmpty());
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.last().text.startsWith(QStringLiteral("你还没有设置科目！")));
}

} // namespace
