// 为各校生成成绩包 from the menu 数据输出: the folder, the question before
// writing into folders that exist, the end message, and 停止.
#include "ExportData.h"
#include "WorkbookFixtures.h"
#include "gui/MainWindowFixture.h"

#include "app/DemoData.h"
#include "exchange/gui/ExportCommands.h"
#include "packages/gui/SchoolPackages.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tessarin;
using namespace tessarin::test;

namespace {

// Opens the main window on a region of two schools and records the folders the command asks to
// open. Folder choices and answers have to be queued in dialogs before trigger(), because the
// questions come up while the command runs.
class SchoolPackagesMenuTest : public MainWindowFixture
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(loadDemoData(store.db(), {2, 2, 80, 3}).ok());
        // Opening a folder only notes its address here, so no file manager starts during the
        // tests.
        setExportFolderOpener([this](const QUrl &url) {
            opened << url;
            return true;
        });
        openMain(QStringLiteral("sys"), QStringLiteral("sys"));
    }
    void TearDown() override
    {
        // The base class goes first, while the opener is still in place. The opener is then reset
        // because it holds a pointer to this fixture, which is about to be destroyed.
        MainWindowFixture::TearDown();
        setExportFolderOpener({});
    }
    void trigger()
    {
        QAction *item = main->findChild<QAction *>(QStringLiteral("schoolpackages"));
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->text(), "为各校生成成绩包");
        item->trigger();
    }
    QStringList schools() { return columnTexts(store.db(), "SELECT DISTINCT 学校 FROM Bjxxb ORDER BY rowid"); }

    QTemporaryDir out;
    QList<QUrl> opened;
};

TEST_F(SchoolPackagesMenuTest, WritesEverySchoolsPackageAndOffersTheFolder)
{
    dialogs.chooseDirectory(out.path());
    dialogs.answer(DialogService::Answer::Yes); // open the folder
    trigger();
    EXPECT_EQ(dialogs.folderRequests, QStringList{"请选择或新建保存各校成绩包的文件夹。"});
    ASSERT_EQ(dialogs.messages.size(), 1);
    const DialogService::Message &done = dialogs.last();
    EXPECT_TRUE(done.text.startsWith("各校成绩包已经生成，保存在：" + QDir::toNativeSeparators(out.path())))
        << done.text.toStdString();
    // Two schools with a workbook and a PDF report each make four files.
    EXPECT_TRUE(done.text.contains("共 2 所学校，4 个文件。"));
    EXPECT_TRUE(done.text.endsWith("是否打开所在文件夹查看？"));
    EXPECT_EQ(done.buttons, DialogService::Buttons::YesNo);
    EXPECT_EQ(opened, QList<QUrl>{QUrl::fromLocalFile(out.path())});
    for (const QString &school : schools())
        EXPECT_EQ(folderEntries(QDir(out.path()).filePath(school)),
                  (QStringList{school + "成绩统计表.xlsx", school + "质量分析报告.pdf"}));
}

TEST_F(SchoolPackagesMenuTest, ExistingFoldersAreWrittenIntoOnlyAfterYes)
{
    const QString school = schools().first();
    ASSERT_TRUE(QDir(out.path()).mkpath(school));
    const QString report = QDir(out.path()).filePath(school + "/" + school + "质量分析报告.pdf");
    // A recognisable content: still "old" means the file was left alone, a start of %PDF means it
    // was replaced.
    writeBytes(report, "old");

    dialogs.chooseDirectory(out.path());
    dialogs.answer(DialogService::Answer::No);
    trigger();
    // Only the question was shown; after No there is no end message.
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.last().icon, DialogService::Icon::Question);
    EXPECT_EQ(dialogs.last().title, "温馨提示");
    EXPECT_TRUE(dialogs.last().text.contains(QStringLiteral("已经有“%1”共 1 个学校的文件夹").arg(school)))
        << dialogs.last().text.toStdString();
    EXPECT_EQ(fileBytes(report), "old");
    // No stops the whole command, so the other school gets no folder either.
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{school});

    dialogs.clear();
    dialogs.chooseDirectory(out.path());
    dialogs.answer(DialogService::Answer::Yes);
    trigger();
    EXPECT_TRUE(fileBytes(report).startsWith("%PDF"));
}

// Calls the writer directly instead of using the menu, so that the progress callback can stop it
// at an exact point.
TEST_F(SchoolPackagesMenuTest, StopLeavesTheFilesWrittenWholeAndNothingHalf)
{
    Session &session = store.session();
    ASSERT_TRUE(session.loadSubjects().ok());
    PackageSummary summary;
    QStringList texts;
    const Status status = writeSchoolPackages(
        session, out.path(),
        [&](int, int total, const QString &text) {
            EXPECT_EQ(total, 4);
            texts << text;
            // The text is added before the test: the first call gives 1 < 2 and goes on, the
            // second 2 < 2 and stops before that report is written.
            return texts.size() < 2; // stop as the second school's report begins
        },
        &summary);
    // Stopping is not an error: the status stays ok and only the outcome tells it.
    ASSERT_TRUE(status.ok()) << status.message().toStdString();
    EXPECT_EQ(summary.outcome, PackageSummary::Outcome::Stopped);
    const QStringList names = schools();
    EXPECT_EQ(texts, (QStringList{QStringLiteral("正在生成%1的质量分析报告……").arg(names[0]),
                                  QStringLiteral("正在生成%1的质量分析报告……").arg(names[1])}));
    // The first school's report is there, the second's never began; every
    // workbook written meanwhile is whole and counted.
    const QDir first(QDir(out.path()).filePath(names[0]));
    const QDir second(QDir(out.path()).filePath(names[1]));
    EXPECT_TRUE(fileBytes(first.filePath(names[0] + "质量分析报告.pdf")).startsWith("%PDF"));
    EXPECT_FALSE(QFileInfo::exists(second.filePath(names[1] + "质量分析报告.pdf")));
    int files = 0;
    // The files on disk are counted instead of expecting a fixed number, since how many workbooks
    // are done by the time of the stop is left open.
    for (const QDir &dir : {first, second}) {
        for (const QString &file : folderEntries(dir.path())) {
            ++files;
            if (file.endsWith(".xlsx")) {
                // Reading the sheet names needs a workbook that opens, so one cut off halfway
                // would fail here.
                EXPECT_EQ(sheetNamesOf(dir.filePath(file)).first(), "个人总分名次") << file.toStdString();
            }
        }
    }
    EXPECT_EQ(summary.files, files);
    // The second school has no report and cannot count as finished; the first may still lack its
    // workbook, so 0 is allowed as well as 1.
    EXPECT_LE(summary.schools, 1);
}

} // namespace
