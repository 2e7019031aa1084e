/*
 * Runs the export items of the main window from the menu to the finished file, and compares the
 * requests, messages and workbooks with what the database holds. A test fills the store, opens the
 * window, queues the file, folder and answers, and then triggers an action by its object name. The
 * subject list loaded by the fixture is used to work out the expected sheets. The Office version
 * probe and the folder opener are replaced, so the results depend neither on an installed Office
 * nor on a file manager.
 */
#include "ExportData.h"
#include "TestData.h"
#include "WorkbookFixtures.h"
#include "gui/MainWindowFixture.h"
#include "gui/ScriptedDialogs.h"

#include "app/gui/MainWindow.h"
#include "exchange/GroupExport.h"
#include "exchange/OfficeVersion.h"
#include "exchange/gui/ExportCommands.h"
#include "ui/Windows.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tessarin;
using namespace tessarin::test;

namespace {

class ExportMenuTest : public MainWindowFixture
{
  protected:
    // Installs the hooks but opens no window, because the tests differ in what the store must hold
    // before that.
    void SetUp() override
    {
        useVersion("16.0");
        // Only records the address and reports success, so no folder is really opened during a
        // test.
        setExportFolderOpener([this](const QUrl &url) {
            opened << url;
            return true;
        });
    }

    void TearDown() override
    {
        MainWindowFixture::TearDown();
        // The opener captures this fixture, so it has to be dropped before the fixture is
        // destroyed.
        setExportFolderOpener({});
    }

    static void useVersion(const char *version)
    {
        const QString text = QString::fromLatin1(version);
        // The text is captured by value, as the probe is called long after this function has
        // returned.
        setOfficeVersionProbe([text]() -> std::optional<QString> { return text; });
    }

    // The store is filled first, since the subjects are read from it. With analyse false the
    // region has its raw data but no analysis results, which is the state the no-data tests need.
    void open(bool analyse)
    {
        fillExportRegion(store.db(), analyse);
        ASSERT_TRUE(loadSubjects(store.db(), &subjects).ok());
        openWindow();
    }
    void openWindow() { openMain(QStringLiteral("sys"), QStringLiteral("sys")); }

    void trigger(const char *name)
    {
        // A wrong name is reported here and ends only this helper; the test then goes on to its
        // own checks.
        QAction *a = main->findChild<QAction *>(QLatin1String(name));
        ASSERT_NE(a, nullptr) << name;
        a->trigger();
    }
    QString path(const QString &name) const { return QDir(out.path()).filePath(name); }

    static void expectMessage(const DialogService::Message &m, const QString &text, DialogService::Icon icon,
                              const QString &title, DialogService::Buttons buttons)
    {
        EXPECT_EQ(m.text, text);
        EXPECT_EQ(m.icon, icon);
        EXPECT_EQ(m.title, title);
        EXPECT_EQ(m.buttons, buttons);
    }

    QTemporaryDir out;
    SubjectList subjects;
    QList<QUrl> opened;
};

} // namespace

TEST_F(ExportMenuTest, AnItemAsksForTheFileByTheVersionRuleAndConfirms)
{
    open(true);
    const struct
    {
        const char *version;
        const char *item;
        const char *fileName;
        const char *filter;
    } cases[] = {
        {"11.0", "Zfmcbtoexcel", "总分排名.xls", "(Excel)*.xls|*.xls"},
        {"16.0", "Zfmcbtoexcel", "总分排名.xlsx", "(Excel)*.xlsx|*.xlsx"},
        {"11.0", "Xllyftoexcel", "校两率一分.xls", "(Excel)*.xls|*.xls"},
        {"12.0", "Dkpmtoexcel", "单科排名表.xlsx", "(Excel)*.xlsx|*.xlsx"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.item) + " " + c.version);
        // The version changes while the window is already open, so the export has to ask for it on
        // each run and not keep the value from the start.
        useVersion(c.version);
        // Each case counts exactly one request and one message, so the records of the case before
        // must go.
        dialogs.clear();
        const QString file = path(QString::fromUtf8(c.fileName));
        dialogs.chooseFile(file);
        trigger(c.item);
        ASSERT_EQ(dialogs.fileRequests.size(), 1);
        EXPECT_EQ(dialogs.fileRequests[0].title, "请选择要保存Excel文件的位置！");
        EXPECT_EQ(dialogs.fileRequests[0].fileName, QString::fromUtf8(c.fileName));
        EXPECT_EQ(dialogs.fileRequests[0].filter, c.filter);
        ASSERT_EQ(dialogs.messages.size(), 1);
        expectMessage(dialogs.last(), "数据成功导出，文件已经保存到：\r\n\r\n" + QDir::toNativeSeparators(file) + "！",
                      DialogService::Icon::None, "数据导出完成!", DialogService::Buttons::Ok);
        const TableExportItem *item = findTableExportItem(c.item);
        ASSERT_NE(item, nullptr);
        // The expected sheets follow the item's procedure: a plain table gives one sheet with the
        // item's title, and the other two kinds derive their sheets from the subject list.
        const QList<ExportSheet> sheets = item->procedure == TableExportItem::Procedure::Table
                                              ? QList<ExportSheet>{{item->table, item->title, {}, false}}
                                          : item->procedure == TableExportItem::Procedure::SubjectTables
                                              ? subjectTableSheets(subjects, item->table)
                                              : tableBySubjectSheets(subjects, item->table);
        expectWorkbookHolds(store.db(), file, sheets);
    }
}

TEST_F(ExportMenuTest, AnExistingFileIsReplacedOnlyAfterYes)
{
    open(true);
    const QString file = path("班总分分段人数统表.xlsx");
    // These three bytes are no workbook, so finding them again proves that the file was not
    // touched.
    writeBytes(file, "old");
    dialogs.chooseFile(file);
    dialogs.answer(DialogService::Answer::No);
    trigger("Bfdrsbtoexcel");
    ASSERT_EQ(dialogs.messages.size(), 1);
    expectMessage(dialogs.last(), QDir::toNativeSeparators(file) + "  文件已经存在，要覆盖此文件吗?",
                  DialogService::Icon::Question, "温馨提示", DialogService::Buttons::YesNo);
    EXPECT_EQ(fileBytes(file), "old");

    dialogs.clear();
    dialogs.chooseFile(file);
    dialogs.answer(DialogService::Answer::Yes);
    trigger("Bfdrsbtoexcel");
    // The question and the confirmation; the sheet name then shows that a real workbook has taken
    // the place of the old bytes.
    ASSERT_EQ(dialogs.messages.size(), 2);
    EXPECT_EQ(dialogs.last().title, "数据导出完成!");
    EXPECT_EQ(sheetNamesOf(file), QStringList{"班总分分段人数统表"});
}

TEST_F(ExportMenuTest, NothingToExportIsSaidAndTheFileKept)
{
    open(false);
    // A single table is looked at before the file is asked for.
    trigger("Pllyftoexcel");
    EXPECT_TRUE(dialogs.fileRequests.isEmpty());
    ASSERT_EQ(dialogs.messages.size(), 1);
    expectMessage(dialogs.last(), "没有可导出的数据！", DialogService::Icon::Information, "提示！",
                  DialogService::Buttons::Ok);

    // A per-subject export finds the missing rows while writing: the file
    // the user agreed to replace stays as it was.
    dialogs.clear();
    const QString file = path("校两率一分.xlsx");
    writeBytes(file, "old");
    dialogs.chooseFile(file);
    dialogs.answer(DialogService::Answer::Yes);
    trigger("Xllyftoexcel");
    // The order matters: the question about replacing comes first and the missing data is found
    // only after the Yes.
    EXPECT_EQ(dialogs.texts(),
              (QStringList{QDir::toNativeSeparators(file) + "  文件已经存在，要覆盖此文件吗?", "没有可导出的数据！"}));
    EXPECT_EQ(fileBytes(file), "old");
    // The folder must hold nothing else, so an export given up halfway may leave no temporary file
    // behind.
    EXPECT_EQ(folderEntries(out.path()), QStringList{"校两率一分.xlsx"});
}

TEST_F(ExportMenuTest, ExportAllWritesEveryWorkbookAndOpensTheFolder)
{
    open(true);
    const QString raw = path("原始数据表.xlsx");
    writeBytes(raw, "old");
    dialogs.chooseDirectory(out.path());
    // Answers are used up in the order they are queued: the first goes to the question about the
    // existing file, the second to the closing question.
    dialogs.answer(DialogService::Answer::Cancel); // keep 原始数据表.xlsx
    dialogs.answer(DialogService::Answer::Yes);    // open the folder
    trigger("Onekeyoutalltb");

    EXPECT_EQ(dialogs.folderRequests, QStringList{"请选择或新建保存导出数据的文件夹。"});
    ASSERT_EQ(dialogs.messages.size(), 2);
    expectMessage(dialogs.messages[0].message, QDir::toNativeSeparators(raw) + "  文件已经存在，要覆盖此文件吗?",
                  DialogService::Icon::Question, "温馨提示", DialogService::Buttons::OkCancel);
    expectMessage(dialogs.last(), "所有数据导出完成！是否打开所在文件夹查看？", DialogService::Icon::Information,
                  "导出结果提示", DialogService::Buttons::YesNo);
    EXPECT_EQ(fileBytes(raw), "old");
    // Starts at 2 because the first workbook is the raw data table, which was kept and still holds
    // "old".
    for (int kind = 2; kind <= groupWorkbookCount(); ++kind)
        expectWorkbookHolds(store.db(), groupWorkbookPath(out.path(), kind, ".xlsx"),
                            groupWorkbookSheets(kind, subjects));
    // One file for each kind, the kept one included, so skipping a workbook must not stop those
    // after it.
    EXPECT_EQ(folderEntries(out.path()).size(), groupWorkbookCount());
    EXPECT_EQ(opened, QList<QUrl>{QUrl::fromLocalFile(out.path())});
}

TEST_F(ExportMenuTest, ExportAllBeforeTheAnalysisNamesEachEmptyWorkbook)
{
    open(false);
    // The old version makes the one workbook that is written end in .xls.
    useVersion("11.0");
    dialogs.chooseDirectory(out.path());
    trigger("Onekeyoutalltb"); // the final question unanswered: No
    // The raw data table has rows even without the analysis, so the messages begin with kind 2.
    // With n kinds that makes n - 1 messages and the closing question, n in all.
    QStringList expected;
    for (int kind = 2; kind <= groupWorkbookCount(); ++kind)
        expected << groupNoDataMessage(kind);
    expected << "所有数据导出完成！是否打开所在文件夹查看？";
    EXPECT_EQ(dialogs.texts(), expected);
    EXPECT_EQ(dialogs.messages[0].message.title, "提示！");
    EXPECT_EQ(dialogs.messages[0].message.icon, DialogService::Icon::Information);
    EXPECT_EQ(folderEntries(out.path()), QStringList{"原始数据表.xls"});
    // The default No must leave the folder opener uncalled.
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(ExportMenuTest, ExportAllRefusesARootAndNeedsSubjects)
{
    // The window is opened without filling the store, so there are no subjects and the export
    // stops before asking for a folder.
    openWindow();
    trigger("Onekeyoutalltb");
    EXPECT_TRUE(dialogs.folderRequests.isEmpty());
    EXPECT_EQ(dialogs.texts(), QStringList{"无任何科目，没有可导出的数据！"});

    dialogs.clear();
    // Filled behind the open window: the next run must look at the subjects again and get as far
    // as the folder question.
    fillExportRegion(store.db(), false);
    dialogs.chooseDirectory("/");
    trigger("Onekeyoutalltb");
    ASSERT_EQ(dialogs.messages.size(), 1);
    expectMessage(dialogs.last(), "不能选择保存在根目录中，你可以选择一个文件夹来保存导出的数据。",
                  DialogService::Icon::Information, "保存位置提示", DialogService::Buttons::Ok);

    dialogs.clear();
    // No folder is queued this time, which counts as a cancelled choice.
    trigger("Onekeyoutalltb"); // cancelled: nothing said
    EXPECT_TRUE(dialogs.messages.isEmpty());
}
