// 为各校生成成绩包: the folder names, each school's workbook read back against
// the result tables, and `tessarin-cli school-packages` as a whole.
#include "ExportData.h"
#include "GaokaoRegion.h"
#include "TestData.h"

#include "app/DemoData.h"
#include "exchange/Workbook.h"
#include "gaokao/GaokaoRegistration.h"
#include "gaokao/GaokaoTables.h"
#include "packages/PackageFolders.h"
#include "packages/SchoolWorkbook.h"
#include "store/Database.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tessarin;
using namespace tessarin::test;

namespace {

// Lists direct subfolders only, sorted by name, so loose files beside the packages don't count
// towards the number of folders.
QStringList foldersIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

TEST(PackageFolders, NamesEveryFileSystemTakes)
{
    // Forbidden characters become one underscore each and runs are not merged: in "x"<y>\|z the
    // neighbouring quote and < give two, hence _x__y__z. A trailing dot or space is dropped when a
    // name remains, while a name of nothing but dots turns into underscores and an empty one into
    // a single underscore, so the result can serve as a folder name.
    const struct
    {
        const char *school;
        const char *folder;
    } cases[] = {
        {"城关中学", "城关中学"},
        {"城关/一中", "城关_一中"},
        {"a\\b:c*d?e", "a_b_c_d_e"},
        {"\"x\"<y>|z", "_x__y__z"},
        {"二中.", "二中"},
        {"实验 ", "实验"},
        {"..", "__"},
        {"", "_"},
        {"tab\there", "tab_here"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.school);
        EXPECT_EQ(safeFileName(QString::fromUtf8(c.school)), QString::fromUtf8(c.folder));
    }
    // Two schools that would share a folder keep theirs apart.
    EXPECT_EQ(packageFolderNames({"一中/东", "一中_东", "一中:东", "Abc", "abc"}),
              (QStringList{"一中_东", "一中_东_2", "一中_东_3", "Abc", "abc_2"}));
}

// A demo region of three schools, analysed; the store is shared by the tests
// that only read it.
class SchoolWorkbookTest : public ::testing::Test
{
  protected:
    // The demo data has to be loaded first, because both the subject list and the school's name
    // are read from the database it fills. A failed assertion here makes GoogleTest skip the test
    // body.
    void SetUp() override
    {
        ASSERT_TRUE(loadDemoData(db(), {3, 2, 180, 7}).ok());
        ASSERT_TRUE(loadSubjects(db(), &subjects).ok());
        // Takes the second school in stored order, so other schools' rows lie around its own and a
        // missing filter would show. value(1) yields an empty string instead of crashing if there
        // were fewer than two.
        school = columnTexts(db(), "SELECT DISTINCT 学校 FROM Bjxxb ORDER BY rowid").value(1);
    }
    Database &db() { return store.db(); }

    // Writes the school's workbook and reads every sheet back.
    void writeAndRead(const SchoolWorkbooks &books, QStringList *names, QList<SheetData> *sheets)
    {
        // The ASSERT macros below return from this helper only, not from the test that called it.
        // After a failure the caller goes on with whatever names and sheets were filled so far, so
        // it has to check them before indexing.
        const QString path = QDir(out.path()).filePath("t.xlsx");
        ASSERT_TRUE(books.write(db(), school, path).ok());
        std::unique_ptr<WorkbookReader> reader;
        ASSERT_TRUE(openWorkbook(path, &reader).ok());
        *names = reader->sheetNames();
        for (int i = 0; i < names->size(); ++i) {
            SheetData sheet;
            ASSERT_TRUE(reader->readSheet(i, &sheet).ok());
            sheets->append(sheet);
        }
    }

    // Finds a column by its header text, so the checks don't depend on column positions. A missing
    // name records a failure without stopping and returns 0, which keeps the caller's cell lookups
    // on a valid column.
    static int columnOf(const SheetData &sheet, const QString &name)
    {
        const std::vector<Cell> header = sheet.header();
        for (size_t c = 0; c < header.size(); ++c) {
            if (header[c].toText() == name)
                return int(c);
        }
        ADD_FAILURE() << "no column " << name.toStdString();
        return 0;
    }

    // Every row is the school's, there are as many as the table holds for it,
    // and the school ranks ascend with the empty ones last.
    void expectStudentSheet(const SheetData &sheet, const QString &table)
    {
        SCOPED_TRACE(table.toStdString());
        // The table name is put into the SQL in double quotes because the subject tables have
        // names built from subject names; the school goes in as a bound value. Comparing counts
        // catches dropped rows, which the row-by-row checks below can't notice.
        EXPECT_EQ(
            sheet.dataRowCount(),
            scalar(db(), QStringLiteral("SELECT count(*) FROM \"%1\" WHERE 学校 = ?").arg(table), {school}).toInt());
        const int schoolColumn = columnOf(sheet, "学校");
        const int rankColumn = columnOf(sheet, "校名次");
        // Starts at 0, and the comparison below allows equality, so tied ranks pass: 1, 1, 2 is
        // accepted, while 1, 3, 2 fails at the 2.
        double last = 0;
        bool emptySeen = false;
        // Row 0 is the header, so data rows run from 1 up to and including dataRowCount().
        for (int r = 1; r <= sheet.dataRowCount(); ++r) {
            EXPECT_EQ(sheet.cell(r, schoolColumn).toText(), school);
            const Cell &rank = sheet.cell(r, rankColumn);
            // Empty ranks are handled before the number is read. Once one has been seen, any later
            // row with a rank breaks the rule that empty ones come last.
            if (rank.isEmpty()) {
                emptySeen = true;
                continue;
            }
            EXPECT_FALSE(emptySeen) << "a rank after an empty one, row " << r;
            EXPECT_GE(rank.number, last) << "row " << r;
            last = rank.number;
        }
    }

    // These are plain members, and GoogleTest constructs a new fixture for each test, so the
    // updates and deletes one test makes to its store don't carry over to the next.
    TempStore store;
    QTemporaryDir out;
    SubjectList subjects;
    QString school;
};

TEST_F(SchoolWorkbookTest, HoldsTheSchoolsRowsOfEveryResultTable)
{
    // Empty ranks (students without a total) go last; a student filed far
    // from the school's others is still found.
    ASSERT_TRUE(db().exec("UPDATE Zfmcb SET 校名次 = NULL WHERE rowid IN (SELECT rowid FROM Zfmcb WHERE 学校 = ? "
                          "ORDER BY rowid LIMIT 2)",
                          {school})
                    .ok());
    const QString ranking = subjects.first().name + "单科排名表";
    // Moves the table's last stored row to this school and clears its rank. The school's rows are
    // then no longer next to each other, so an export that read one contiguous block would lose
    // this student. Both %1 markers are replaced by the same table name.
    ASSERT_TRUE(db().exec(QStringLiteral("UPDATE \"%1\" SET 学校 = ?, 校名次 = NULL WHERE rowid = "
                                         "(SELECT max(rowid) FROM \"%1\")")
                              .arg(ranking),
                          {school})
                    .ok());
    SchoolWorkbooks books;
    // Called after both updates, so whatever it looks up in the database already includes the
    // moved student and the cleared ranks.
    ASSERT_TRUE(books.prepare(db(), subjects).ok());
    EXPECT_TRUE(books.missingItems().isEmpty());
    QStringList names;
    QList<SheetData> sheets;
    writeAndRead(books, &names, &sheets);

    // The exact order matters further down: subject i is read from sheet 1 + i, and the class
    // totals are taken as the last sheet. Hence the fatal ASSERT_EQ before any sheet is indexed.
    QStringList expected{"个人总分名次"};
    for (const Subject &s : subjects)
        expected << s.name;
    expected << "班级两率一分"
             << "学校两率一分"
             << "班级总分生均分";
    ASSERT_EQ(names, expected);
    expectStudentSheet(sheets[0], "Zfmcb");
    for (int i = 0; i < subjects.size(); ++i)
        expectStudentSheet(sheets[1 + i], subjects[i].name + "单科排名表");

    // The classes' rates subject by subject, in the order of the subject list.
    const SheetData &classRates = sheets[names.indexOf("班级两率一分")];
    EXPECT_EQ(classRates.cell(0, 0).toText(), "学校") << "序号 is left out";
    // Counts the classes from the stored table instead of assuming the demo's setting, so the
    // expected row count follows the data.
    const int classCount = scalar(db(), "SELECT count(DISTINCT 班级) FROM Bllyfb WHERE 学校 = ?", {school}).toInt();
    ASSERT_EQ(classRates.dataRowCount(), classCount * int(subjects.size()));
    for (int r = 1; r <= classRates.dataRowCount(); ++r) {
        EXPECT_EQ(classRates.cell(r, 0).toText(), school);
        // Rows come in blocks of classCount, one block per subject. With 2 classes, rows 1 and 2
        // give (r - 1) / 2 = 0, the first subject, and rows 3 and 4 give 1, the second.
        EXPECT_EQ(classRates.cell(r, 1).toText(), subjects[(r - 1) / classCount].name) << "row " << r;
    }

    // The school's row of each subject, the region's under it, without ranks.
    const SheetData &schoolRates = sheets[names.indexOf("学校两率一分")];
    // Two rows per subject, asserted fatally because the loop below computes row numbers from it.
    ASSERT_EQ(schoolRates.dataRowCount(), 2 * int(subjects.size()));
    const int average = columnOf(schoolRates, "平均分");
    const int averageRank = columnOf(schoolRates, "平均分排名");
    for (int i = 0; i < subjects.size(); ++i) {
        SCOPED_TRACE(subjects[i].name.toStdString());
        // The school's row for subject i; the region's is the next one. Subject 0 uses rows 1 and
        // 2, subject 1 uses rows 3 and 4.
        const int own = 1 + 2 * i;
        EXPECT_EQ(schoolRates.cell(own, 0).toText(), school);
        EXPECT_EQ(schoolRates.cell(own + 1, 0).toText(), "全片");
        EXPECT_EQ(schoolRates.cell(own, 1).toText(), subjects[i].name);
        EXPECT_EQ(schoolRates.cell(own + 1, 1).toText(), subjects[i].name);
        // The region's average has to come from the region table Pllyfb, not from averaging the
        // schools' rows.
        EXPECT_DOUBLE_EQ(schoolRates.cell(own + 1, average).number,
                         scalar(db(), "SELECT 平均分 FROM Pllyfb WHERE 科目 = ?", {subjects[i].name}).toDouble());
        // A rank compares schools with each other, so the school's row must have one and the
        // region's cell must stay empty.
        EXPECT_FALSE(schoolRates.cell(own, averageRank).isEmpty());
        EXPECT_TRUE(schoolRates.cell(own + 1, averageRank).isEmpty());
    }

    const SheetData &totals = sheets.last();
    EXPECT_EQ(totals.dataRowCount(), classCount);
    for (int r = 1; r <= totals.dataRowCount(); ++r)
        EXPECT_EQ(totals.cell(r, 0).toText(), school);
}

TEST_F(SchoolWorkbookTest, LeavesOutWhatWasNotRunAndNamesIt)
{
    // An emptied table and a dropped one have to be treated alike: both count as not run, and
    // neither may make prepare fail.
    ASSERT_TRUE(db().exec("DELETE FROM Zfmcb").ok());
    ASSERT_TRUE(db().exec("DROP TABLE Bzfsjfb").ok());
    SchoolWorkbooks books;
    ASSERT_TRUE(books.prepare(db(), subjects).ok());
    EXPECT_EQ(books.missingItems(), (QList<RunItem>{RunItem::TotalRank, RunItem::ClassTotal}));
    QStringList names;
    QList<SheetData> sheets;
    writeAndRead(books, &names, &sheets);
    EXPECT_FALSE(names.contains("个人总分名次"));
    EXPECT_FALSE(names.contains("班级总分生均分"));
    // With the totals sheet gone the subject sheets move up, so the first subject now leads the
    // workbook.
    EXPECT_EQ(names.first(), subjects.first().name);
    EXPECT_TRUE(names.contains("学校两率一分"));

    // Nothing run at all: no workbook.
    for (const char *table : {"Bllyfb", "Xllyfb", "Pllyfb"})
        ASSERT_TRUE(db().exec(QStringLiteral("DELETE FROM %1").arg(table)).ok());
    for (const Subject &s : subjects)
        ASSERT_TRUE(db().exec(QStringLiteral("DELETE FROM \"%1单科排名表\"").arg(s.name)).ok());
    // The same object is prepared again, so the sheets found by the first call must not survive
    // into this result.
    ASSERT_TRUE(books.prepare(db(), subjects).ok());
    EXPECT_FALSE(books.hasSheets());
    // The two items from before are still missing, and four more join them once the three rate
    // tables and the subject tables are empty. The subject tables together add one item, not one
    // per subject.
    EXPECT_EQ(books.missingItems().size(), 6);
}

// A 新高考 school's workbook gains a sheet per 新高考 table with only its own
// rows, and the region's where a table has them; before the analysis the
// sheets are left out and the item named.
TEST(SchoolWorkbookGaokao, SheetsOfTheSchoolsRowsBesideTheRegion)
{
    TempStore store;
    Database &db = store.db();
    DemoRegionOptions options{3, 2, 180, 7};
    // Has to be set before the demo data is loaded, since the region is built from these options.
    options.gaokao = QStringLiteral("3+1+2");
    ASSERT_TRUE(loadDemoData(db, options).ok());
    SubjectList subjects;
    ASSERT_TRUE(loadSubjects(db, &subjects).ok());
    const QString school = columnTexts(db, "SELECT DISTINCT 学校 FROM Bjxxb ORDER BY rowid").value(1);
    SchoolWorkbooks books;
    ASSERT_TRUE(books.prepare(db, subjects).ok());
    EXPECT_TRUE(books.missingItems().isEmpty());
    QTemporaryDir out;
    const QString path = QDir(out.path()).filePath("t.xlsx");
    ASSERT_TRUE(books.write(db, school, path).ok());
    std::unique_ptr<WorkbookReader> reader;
    ASSERT_TRUE(openWorkbook(path, &reader).ok());
    const QStringList names = reader->sheetNames();
    // The first 新高考 sheet must directly follow the class totals. If both were absent this would
    // compare 0 with -1, so it can't pass by accident.
    ASSERT_EQ(names.indexOf("班级总分生均分") + 1, names.indexOf("新高考成绩表"));

    // Each condition uses ?1, even the one that selects every row, so the query below can bind the
    // school in the same way for all the cases.
    const struct
    {
        const char *table;
        const char *rows; // which of the table's rows the sheet holds
    } cases[] = {
        {"Xkcjb", "学校 = ?1"},
        {"Ffqjb", "?1 IS NOT NULL"}, // every row
        {"Lbtjb", "学校 IN ('全片', ?1)"},
        {"Lbsxb", "学校 IN ('全片', ?1)"},
        {"Zhtjb", "学校 IN ('全片', ?1)"},
        {"Ffkmtjb", "学校 IN ('全片', ?1)"},
        {"Djrsb", "学校 IN ('全片', ?1)"},
        {"Xkjcb", "学校 = ?1"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.table);
        QString caption;
        // Sheets are named by caption, not by table name, so the caption is looked up first. A
        // table without an entry leaves the caption empty, and the index check below then stops
        // the test.
        for (const GaokaoResultTable &t : gaokaoResultTables()) {
            if (t.name == c.table)
                caption = t.caption;
        }
        const int index = names.indexOf(caption);
        ASSERT_GE(index, 0);
        SheetData sheet;
        ASSERT_TRUE(reader->readSheet(index, &sheet).ok());
        // These sheets keep the table's full set of columns, unlike the class rates, which leave
        // out 序号.
        EXPECT_EQ(sheet.header().size(), size_t(db.columnNames(c.table).size()));
        // The first column of every row, in stored order, is what the table holds for them.
        const QStringList expected = columnTexts(db,
                                                 QStringLiteral("SELECT %1 FROM %2 WHERE %3 ORDER BY rowid")
                                                     .arg(db.columnNames(c.table).first(), c.table, c.rows),
                                                 {school});
        // Without this, an empty table and an empty sheet would compare equal and the case would
        // prove nothing.
        EXPECT_FALSE(expected.isEmpty());
        QStringList read;
        for (int r = 1; r <= sheet.dataRowCount(); ++r)
            read << sheet.cell(r, 0).toText();
        EXPECT_EQ(read, expected);
        if (QString(c.rows).contains("全片")) {
            // The position in the table can be used on the sheet because both have the same
            // columns in the same order.
            const int schoolColumn = int(db.columnNames(c.table).indexOf("学校"));
            // Collects the distinct units in order of first appearance. Expecting exactly 全片 and
            // then the school shows both that the region comes first and that no other school's
            // rows slipped in.
            QStringList units;
            for (int r = 1; r <= sheet.dataRowCount(); ++r) {
                if (!units.contains(sheet.cell(r, schoolColumn).toText()))
                    units << sheet.cell(r, schoolColumn).toText();
            }
            EXPECT_EQ(units, (QStringList{"全片", school}));
        }
    }

    // Not analysed yet: no 新高考 sheet, and the item is named.
    ASSERT_TRUE(db.exec("DELETE FROM Xkcjb").ok());
    // Only Xkcjb was emptied and the other 新高考 tables still hold rows, yet none of their sheets
    // may appear: they stand or fall together as one item.
    ASSERT_TRUE(books.prepare(db, subjects).ok());
    EXPECT_EQ(books.missingItems(), QList<RunItem>{gaokaoRunItem()});
    for (const QuerySheet &sheet : books.sheets(school))
        EXPECT_FALSE(sheet.name.contains("新高考")) << sheet.name.toStdString();
}

// The batch tool over a region whose second school's name is no folder name.
TEST(SchoolPackagesCommand, WritesAFolderPerSchoolAndRefusesToOverwriteWithoutForce)
{
    QTemporaryDir data;
    ASSERT_EQ(runCli(data.path(), {"demo", "--schools", "3", "--classes", "2", "--students", "120"}).exitCode, 0);
    {
        // The session lives in its own block so that it is gone before the next command opens the
        // same data folder.
        Session session(data.path());
        ASSERT_TRUE(session.openConnection().ok());
        const QString second = columnTexts(session.db(), "SELECT DISTINCT 学校 FROM Bjxxb ORDER BY rowid").value(1);
        // Both tables are renamed before analyze runs, so the result tables are built with the new
        // name and the school's rows still match across them.
        for (const char *table : {"Bjxxb", "Fszb"})
            ASSERT_TRUE(
                session.db()
                    .exec(QStringLiteral("UPDATE %1 SET 学校 = '城关/二中' WHERE 学校 = ?").arg(table), {second})
                    .ok());
    }
    ASSERT_EQ(runCli(data.path(), {"analyze"}).exitCode, 0);

    const QString out = QDir(data.path()).filePath("成绩包");
    const CliRun run = runCli(data.path(), {"school-packages", out});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // Three schools with a workbook and a report each make 6 files.
    EXPECT_TRUE(run.out.contains("共 3 所学校，6 个文件。")) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains(QDir::toNativeSeparators(out))) << run.out.toStdString();
    const QStringList folders = foldersIn(out);
    ASSERT_EQ(folders.size(), 3);
    EXPECT_TRUE(folders.contains("城关_二中"));
    for (const QString &folder : folders) {
        SCOPED_TRACE(folder.toStdString());
        const QDir dir(QDir(out).filePath(folder));
        // Compares the whole listing, so a leftover temporary file would fail too. The file names
        // repeat the cleaned folder name, 城关_二中, because the slash in the school's real name can't
        // stand in a file name either.
        EXPECT_EQ(folderEntries(dir.path()), (QStringList{folder + "成绩统计表.xlsx", folder + "质量分析报告.pdf"}));
        EXPECT_TRUE(fileBytes(dir.filePath(folder + "质量分析报告.pdf")).startsWith("%PDF"));
        EXPECT_EQ(sheetNamesOf(dir.filePath(folder + "成绩统计表.xlsx")).first(), "个人总分名次");
    }

    // A second run refuses the existing folders and changes nothing.
    const QString report = QDir(out).filePath("城关_二中/城关_二中质量分析报告.pdf");
    // The modification time is taken before the refused run and compared after it, which shows
    // that the report was not rewritten.
    const QDateTime written = QFileInfo(report).lastModified();
    const CliRun again = runCli(data.path(), {"school-packages", out});
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_TRUE(again.err.contains("已经有") && again.err.contains("--force")) << again.err.toStdString();
    EXPECT_EQ(QFileInfo(report).lastModified(), written);
    const CliRun forced = runCli(data.path(), {"school-packages", out, "--force"});
    EXPECT_EQ(forced.exitCode, 0) << forced.err.toStdString();
    // Still three: the forced run writes into the existing folders instead of adding numbered ones
    // such as 城关_二中_2.
    EXPECT_EQ(foldersIn(out).size(), 3);
}

TEST(SchoolPackagesCommand, NamesTheItemsNotRunAndWritesTheRest)
{
    QTemporaryDir data;
    ASSERT_EQ(runCli(data.path(), {"demo", "--schools", "2", "--classes", "2", "--students", "80"}).exitCode, 0);
    {
        Session session(data.path());
        ASSERT_TRUE(session.openConnection().ok());
        // No analyze follows, so the table is still empty when the packages are written.
        ASSERT_TRUE(session.db().exec("DELETE FROM Bllyfb").ok());
    }
    const QString out = QDir(data.path()).filePath("包");
    const CliRun run = runCli(data.path(), {"school-packages", out});
    // A missing item is reported in the output but is not an error, so the exit code stays 0.
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // The school report needs the classes' rates: no report, the workbooks stay.
    EXPECT_TRUE(run.out.contains("共 2 所学校，2 个文件。")) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains("“分班统计各科两率一分”")) << run.out.toStdString();
    ASSERT_EQ(foldersIn(out).size(), 2);
    for (const QString &folder : foldersIn(out))
        EXPECT_EQ(folderEntries(QDir(out).filePath(folder)), QStringList{folder + "成绩统计表.xlsx"});
}

} // namespace

// A 新高考 exam's 类别 goes wherever its tables carry it: the last column of
// 个人总分名次 in export-all and in each school's workbook, the first of the
// quality tables 上线统计 and 临界生.
TEST(GaokaoPackages, ExportAllAndThePackagesCarryTheCategory)
{
    TempStore store;
    fillGaokaoRegion(store.db());
    // The order matters: the bands are set before the analysis, and both exports need its results.
    // The loop stops at the first command that fails.
    for (const QStringList &args :
         {QStringList{"bands", "subject", "100", "80", "60", "0"}, QStringList{"analyze"},
          QStringList{"export-all", store.dir() + "/all"}, QStringList{"school-packages", store.dir() + "/packages"}}) {
        const CliRun run = runCli(store.dir(), args);
        ASSERT_EQ(run.exitCode, 0) << args.join(' ').toStdString() << run.err.toStdString();
    }
    // The sheet `name` of a workbook, as rows of texts.
    const auto sheetRows = [](const QString &path, const QString &name) {
        std::unique_ptr<WorkbookReader> reader;
        EXPECT_TRUE(openWorkbook(path, &reader).ok()) << path.toStdString();
        QList<QStringList> rows;
        // A lambda that returns a value can't use the ASSERT macros, so problems are recorded with
        // EXPECT and an empty list is returned. Callers therefore check for emptiness before they
        // index.
        if (!reader)
            return rows;
        const int index = int(reader->sheetNames().indexOf(name));
        EXPECT_GE(index, 0) << name.toStdString();
        SheetData sheet;
        if (index < 0 || !reader->readSheet(index, &sheet).ok())
            return rows;
        // Starts at row 0, so the header becomes the first entry and column names can be looked up
        // in it.
        for (int r = 0; r <= sheet.dataRowCount(); ++r) {
            QStringList texts;
            for (size_t c = 0; c < sheet.header().size(); ++c)
                texts << sheet.cell(r, int(c)).toText();
            rows << texts;
        }
        return rows;
    };
    const auto column = [](const QList<QStringList> &rows, const QString &name) {
        QStringList values;
        // value(0) gives an empty list when there are no rows; indexOf then returns -1 and the
        // loop is skipped, so the result is empty, not an out-of-range access.
        const qsizetype c = rows.value(0).indexOf(name);
        for (qsizetype r = 1; r < rows.size() && c >= 0; ++r)
            values << rows[r][c];
        return values;
    };

    const QList<QStringList> totals = sheetRows(store.dir() + "/all/总分相关统计表.xlsx", "个人总分排名表");
    ASSERT_FALSE(totals.isEmpty());
    EXPECT_EQ(totals[0].last(), "类别");
    QStringList categories = column(totals, "类别");
    // Sorted because only the number of students per category matters here: two without one, two
    // 历史类 and three 物理类.
    categories.sort();
    EXPECT_EQ(categories, QStringList({"", "", "历史类", "历史类", "物理类", "物理类", "物理类"}));
    for (const char *sheet : {"上线统计", "临界生"}) {
        const QList<QStringList> quality = sheetRows(store.dir() + "/all/质量分析表.xlsx", sheet);
        ASSERT_FALSE(quality.isEmpty()) << sheet;
        EXPECT_EQ(quality[0].first(), "类别") << sheet;
    }
    EXPECT_EQ(column(sheetRows(store.dir() + "/all/质量分析表.xlsx", "上线统计"), "类别").first(), "物理类");

    const QList<QStringList> school = sheetRows(store.dir() + "/packages/一中/一中成绩统计表.xlsx", "个人总分名次");
    ASSERT_FALSE(school.isEmpty());
    EXPECT_EQ(school[0].last(), "类别");
    EXPECT_EQ(column(school, "考号"), QStringList({"k01", "k03", "k02"})); // by 校名次: 1, 1, 2
    // Read together with the 考号 line: k01 and k03 share rank 1 but differ in category, so the
    // category has to follow the student and not the rank.
    EXPECT_EQ(column(school, "类别"), QStringList({"物理类", "历史类", "物理类"}));
}
