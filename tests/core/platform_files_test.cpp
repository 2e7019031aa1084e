// What the program does with the file system, the same on every system it
// runs on: folders named with Chinese characters and spaces, the choice of the
// data folder, and replacing a file that another program has open.
#include "ExportData.h"
#include "TestData.h"
#include "exchange/WorkbookFormats.h"
#include "store/DataFolder.h"
#include "store/FileReplace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tessarin;
using namespace tessarin::test;

namespace {

QString in(const QString &folder, const QString &name)
{
    return QDir(folder).filePath(name);
}

void writeText(const QString &path, const QByteArray &text)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

} // namespace

// Every step that names a file: the data folder itself, workbooks written and
// read back, the report, a backup and its restore, an archive and the
// comparison with it.
TEST(ChinesePaths, AWholeRunWorksInFoldersNamedWithChineseAndSpaces)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString data = in(root.path(), "2026年 期末 数据");
    const QString books = in(root.path(), "导出 结果");
    ASSERT_TRUE(QDir().mkpath(data) && QDir().mkpath(books));
    auto run = [&](const QStringList &args) {
        const CliRun r = runCli(data, args);
        EXPECT_EQ(r.exitCode, 0) << args.join(' ').toStdString() << ": " << r.err.toStdString();
        return r;
    };

    run({"demo", "--schools", "2", "--classes", "2", "--students", "60"});
    run({"analyze"});
    EXPECT_TRUE(QFileInfo(in(data, "data.dat")).isFile());

    run({"export-all", books});
    const QStringList written = QDir(books).entryList({"*.xlsx"}, QDir::Files);
    EXPECT_FALSE(written.isEmpty());
    const QString subjects = in(books, "科目 设置.xlsx");
    run({"export", "Kmszb", subjects});
    EXPECT_FALSE(sheetNamesOf(subjects).isEmpty());
    const QString before = run({"dump", "Kmszb"}).out;
    run({"import", "subjects", subjects});
    EXPECT_EQ(run({"dump", "Kmszb"}).out, before);

    const QString report = in(books, "质量 分析报告.pdf");
    run({"report", report});
    EXPECT_TRUE(fileBytes(report).startsWith("%PDF"));

    const QString backup = in(root.path(), "备份 文件.dat");
    run({"backup", backup});
    run({"init"});
    run({"restore", backup, "--force"});
    EXPECT_EQ(run({"dump", "Kmszb"}).out, before);

    run({"archive", "2026年 期末"});
    EXPECT_TRUE(QFileInfo(in(data, "历次考试/2026年 期末.dat")).isFile());
    run({"compare", "2026年 期末"});
}

TEST(DataFolder, BesideTheProgramWhenItTakesFilesElseThePerUserFolder)
{
    QTemporaryDir root;
    const QString program = in(root.path(), "程序 文件夹");
    const QString perUser = in(root.path(), "用户/Tessarin");
    ASSERT_TRUE(QDir().mkpath(program));
    EXPECT_EQ(chooseDataDir(program, perUser), program);
    EXPECT_TRUE(folderTakesNewFiles(program));
    EXPECT_TRUE(QDir(program).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty())
        << "the probe leaves nothing behind";

    // No file can be made inside a file, whoever runs the test.
    const QString notAFolder = in(root.path(), "程序.exe");
    writeText(notAFolder, "MZ");
    EXPECT_FALSE(folderTakesNewFiles(notAFolder));
    EXPECT_EQ(chooseDataDir(notAFolder, perUser), perUser);
    EXPECT_FALSE(folderTakesNewFiles(in(root.path(), "没有这个文件夹")));
    // Without a per-user folder the program's own stays, and login reports it.
    EXPECT_EQ(chooseDataDir(notAFolder, QString()), notAFolder);

    EXPECT_TRUE(perUserDataDir().endsWith("/Tessarin")) << perUserDataDir().toStdString();
#ifndef _WIN32
    const QByteArray saved = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", in(root.path(), "数据 目录").toUtf8());
    EXPECT_EQ(perUserDataDir(), in(root.path(), "数据 目录/Tessarin"));
    qputenv("XDG_DATA_HOME", saved);
#endif
}

// Excel keeps the workbook it shows open. A POSIX system replaces the file
// under it; Windows refuses, and the user is told which file to close.
TEST(FileReplacement, AFileOpenInAnotherProgramIsReplacedOrNamedInTheRefusal)
{
    QTemporaryDir root;
    const QString target = in(root.path(), "成绩 统计表.xlsx");
    const QString part = temporarySibling(target);
    writeText(target, "old");
    writeText(part, "new");
    QFile held(target);
    ASSERT_TRUE(held.open(QIODevice::ReadWrite));

    const Status replaced = replaceFile(part, target);
#ifdef _WIN32
    ASSERT_FALSE(replaced.ok());
    EXPECT_EQ(replaced.message(), fileInUseMessage(target));
    EXPECT_TRUE(replaced.message().contains(QDir::toNativeSeparators(target)));
    EXPECT_EQ(fileBytes(target), "old");
#else
    ASSERT_TRUE(replaced.ok()) << replaced.message().toStdString();
    EXPECT_EQ(fileBytes(target), "new");
#endif
    held.close();
    removeTemporary(part);
}

TEST(FileReplacement, ARefusalNamesTheFileAndLeavesItAsItWas)
{
    QTemporaryDir root;
    // A folder of that name with a file in it cannot be replaced by a file.
    const QString target = in(root.path(), "成绩 统计表.xlsx");
    ASSERT_TRUE(QDir().mkpath(target));
    writeText(in(target, "留下.txt"), "kept");
    const QString part = temporarySibling(target);
    writeText(part, "new");

    const Status replaced = replaceFile(part, target);
    ASSERT_FALSE(replaced.ok());
    EXPECT_TRUE(replaced.message().contains(QDir::toNativeSeparators(target))) << replaced.message().toStdString();
    EXPECT_EQ(fileBytes(in(target, "留下.txt")), "kept");
    removeTemporary(part);

    // A workbook saved there reports the same, and leaves no scratch file.
    std::unique_ptr<WorkbookWriter> writer = createWorkbookWriter(target, WorkbookFormat::Xlsx);
    ASSERT_TRUE(writer->addSheet("表一").ok());
    ASSERT_TRUE(writer->writeText(0, 0, "考号").ok());
    const Status saved = writer->save();
    ASSERT_FALSE(saved.ok());
    EXPECT_TRUE(saved.message().contains(QDir::toNativeSeparators(target))) << saved.message().toStdString();
    EXPECT_EQ(QDir(root.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"成绩 统计表.xlsx"});
}
