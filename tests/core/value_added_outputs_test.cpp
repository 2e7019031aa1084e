// What the value-added evaluation adds to the outputs of an exam: the
// report's chapter 增值评价 (the region's and a school's) and a school's
// package, each from the demo's evaluation.
#include "TestData.h"

#include "app/DemoData.h"
#include "compare/ValueAddedReport.h"
#include "exchange/Workbook.h"
#include "packages/SchoolWorkbook.h"
#include "query/ReportPlan.h"
#include "store/Database.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tessarin;
using namespace tessarin::test;

namespace {

// The text of a PDF as pdftotext reads it, with the line breaks and spaces of
// its layout taken out.
QString pdfText(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        ADD_FAILURE() << "pdftotext failed (poppler-utils installed?)";
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput()).remove(QRegularExpression(QStringLiteral("\\s")));
}

// The chapter 增值评价 of a report plan: its blocks from its heading to the
// next chapter.
QList<ReportBlock> valueAddedChapter(const ReportPlan &plan)
{
    QList<ReportBlock> chapter;
    bool inside = false;
    for (const ReportBlock &b : plan.blocks) {
        if (b.kind == ReportBlock::Kind::Heading && b.level == 1)
            inside = b.text.endsWith(QStringLiteral("增值评价"));
        if (inside)
            chapter << b;
    }
    return chapter;
}

QString textOf(const QList<ReportBlock> &blocks)
{
    QString text;
    for (const ReportBlock &b : blocks) {
        text += b.text;
        for (const QStringList &row : b.table.rows)
            text += row.join(u' ');
    }
    return text;
}

// The demo region of three schools of four classes, evaluated against its
// earlier exam.
class ValueAddedOutputs : public ::testing::Test
{
  protected:
    static void SetUpTestSuite()
    {
        store = new TempStore;
        const Status loaded = loadDemoData(store->session(), DemoRegionOptions{3, 4, 400, 7});
        ASSERT_TRUE(loaded.ok()) << loaded.message().toStdString();
        ASSERT_TRUE(store->session().loadSubjects().ok());
    }
    static void TearDownTestSuite()
    {
        delete store;
        store = nullptr;
    }
    Database &db() { return store->db(); }
    QStringList schools()
    {
        return columnTexts(db(), QStringLiteral("SELECT DISTINCT 学校 FROM Bjxxb ORDER BY rowid"));
    }
    ReportPlan plan(const QString &school = {})
    {
        ReportPlan p;
        ReportOptions options;
        options.school = school;
        const Status s = buildReportPlan(db(), store->session().subjects(), options, &p);
        EXPECT_TRUE(s.ok()) << s.message().toStdString();
        return p;
    }

    static TempStore *store;
};

TempStore *ValueAddedOutputs::store = nullptr;

} // namespace

// The region's report printed: the chapter with the method, every school with
// its 评价, the ranking of the schools, each school's classes and the
// cautions; a region without an evaluation has no such chapter.
TEST_F(ValueAddedOutputs, ReportChapterIsPrintedOnlyWithAnEvaluation)
{
#ifdef Q_OS_WIN
    GTEST_SKIP() << "the PDF is read back with poppler's tools, which are Linux programs";
#endif
    QTemporaryDir out;
    const QString pdf = out.filePath(QStringLiteral("报告.pdf"));
    const CliRun run = runCli(store->dir(), {"report", pdf});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QString text = pdfText(pdf);
    const qsizetype chapter = text.indexOf(QStringLiteral("、增值评价本章把本次考试与“演示上次考试”比较"));
    ASSERT_GE(chapter, 0) << text.right(3000).toStdString();
    const QString part = text.mid(chapter);
    for (const QString &expected :
         {QStringLiteral("方法：只看两次考试都有分数的学生"), QStringLiteral("各校总分的增值与评价"),
          QStringLiteral("各校总分增值排序图"), QStringLiteral("各校各科的增值"), QStringLiteral("向平均数回归"),
          QStringLiteral("增值是估计"), QStringLiteral("小的单位")})
        EXPECT_TRUE(part.contains(expected)) << expected.toStdString();
    for (const QString &school : schools()) {
        EXPECT_TRUE(part.contains(school + QStringLiteral("各班（总分）："))) << school.toStdString();
        const QString verdict =
            scalar(db(), "SELECT 评价 FROM Zzpjb WHERE 科目 = '总分' AND 层级 = '学校' AND 学校 = ?", {school})
                .toString();
        EXPECT_TRUE(part.contains(verdict)) << verdict.toStdString();
    }
    EXPECT_FALSE(part.contains(QStringLiteral("注意：增值评价已过期")));

    TempStore plain;
    ASSERT_TRUE(loadDemoData(plain.db(), DemoRegionOptions{2, 2, 60, 3}).ok());
    const QString plainPdf = out.filePath(QStringLiteral("plain.pdf"));
    const CliRun without = runCli(plain.dir(), {"report", plainPdf});
    ASSERT_EQ(without.exitCode, 0) << without.err.toStdString();
    const QString plainText = pdfText(plainPdf);
    EXPECT_TRUE(plainText.contains(QStringLiteral("各科成绩分析")));
    EXPECT_FALSE(plainText.contains(QStringLiteral("增值")));
}

// A school's report tells the school in every subject, its own classes and
// their ranking, and nothing of the other schools.
TEST_F(ValueAddedOutputs, SchoolReportTellsOnlyItsOwnPart)
{
    const QStringList all = schools();
    const QString school = all.first();
    const QList<ReportBlock> chapter = valueAddedChapter(plan(school));
    ASSERT_FALSE(chapter.isEmpty());
    const QString text = textOf(chapter);
    EXPECT_TRUE(text.contains(school + QStringLiteral("各科的增值与评价"))) << text.toStdString();
    EXPECT_TRUE(text.contains(school + QStringLiteral("各班（总分）")));
    for (const QString &other : all.mid(1))
        EXPECT_FALSE(text.contains(other)) << other.toStdString();
    int rankings = 0;
    for (const ReportBlock &b : chapter) {
        if (const auto *ranking = std::get_if<RankedEstimates>(&b.chart);
            b.kind == ReportBlock::Kind::Chart && ranking) {
            ++rankings;
            EXPECT_EQ(ranking->items.size(), 4);
            EXPECT_TRUE(ranking->title.startsWith(school + QStringLiteral("各班总分"))) << ranking->title.toStdString();
        }
    }
    EXPECT_EQ(rankings, 1);
    // Each subject's row of the school: the subjects and 总分.
    for (const ReportBlock &b : chapter) {
        if (b.kind == ReportBlock::Kind::Table && b.table.header.first() == QStringLiteral("科目")) {
            EXPECT_EQ(b.table.rows.size(), store->session().subjects().size() + 1);
            EXPECT_EQ(b.table.rows.last().first(), QStringLiteral("总分"));
        }
    }
}

// A total changed after the evaluation (a re-analysis): the chapter says
// first that its figures are out of date, and no longer once it is back.
TEST_F(ValueAddedOutputs, OutOfDateEvaluationIsSaidToBeSo)
{
    const QString notice = valueAddedReportOutOfDateText();
    EXPECT_TRUE(notice.startsWith(QStringLiteral("注意：增值评价已过期："))) << notice.toStdString();
    const QString change = QStringLiteral("UPDATE Zfmcb SET 总分 = 总分 + ? WHERE rowid = 1");
    ASSERT_TRUE(db().exec(change, {1}).ok());
    QList<ReportBlock> chapter = valueAddedChapter(plan());
    ASSERT_GE(chapter.size(), 2);
    EXPECT_EQ(chapter[1].text, notice);
    ASSERT_TRUE(db().exec(change, {-1}).ok());
    chapter = valueAddedChapter(plan());
    ASSERT_GE(chapter.size(), 2);
    EXPECT_FALSE(textOf(chapter).contains(notice));
}

// A school's workbook ends with its rows of the value-added tables: the
// school, its classes and its teachers; its transitions; its students. Not a
// row of another school or of the region.
TEST_F(ValueAddedOutputs, SchoolWorkbookHoldsOnlyItsRowsOfTheValueAddedTables)
{
    const QString school = schools().value(1);
    SchoolWorkbooks books;
    ASSERT_TRUE(books.prepare(db(), store->session().subjects()).ok());
    QTemporaryDir out;
    const QString path = out.filePath(QStringLiteral("t.xlsx"));
    ASSERT_TRUE(books.write(db(), school, path).ok());
    std::unique_ptr<WorkbookReader> reader;
    ASSERT_TRUE(openWorkbook(path, &reader).ok());
    const QStringList names = reader->sheetNames();
    ASSERT_GE(names.size(), 3);
    EXPECT_EQ(names.mid(names.size() - 3), (QStringList{"增值评价", "等级转移", "增值学生"}));
    const struct
    {
        const char *sheet;
        const char *table;
        const char *schoolColumn;
    } cases[] = {{"增值评价", "Zzpjb", "学校"}, {"等级转移", "Zzzyb", "学校"}, {"增值学生", "Zzxsb", "学校"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sheet);
        SheetData sheet;
        ASSERT_TRUE(reader->readSheet(int(names.indexOf(QString::fromUtf8(c.sheet))), &sheet).ok());
        const std::vector<Cell> header = sheet.header();
        const QStringList columns = db().columnNames(QString::fromUtf8(c.table));
        ASSERT_EQ(int(header.size()), columns.size());
        const int schoolColumn = int(columns.indexOf(QString::fromUtf8(c.schoolColumn)));
        EXPECT_EQ(sheet.dataRowCount(),
                  scalar(db(), QStringLiteral("SELECT count(*) FROM %1 WHERE 学校 = ?").arg(QString::fromUtf8(c.table)),
                         {school})
                      .toInt());
        for (int r = 1; r <= sheet.dataRowCount(); ++r)
            ASSERT_EQ(sheet.cell(r, schoolColumn).toText(), school) << "row " << r;
    }
    // The school, each of its classes and each of its teachers, in every subject.
    SheetData units;
    ASSERT_TRUE(reader->readSheet(int(names.indexOf("增值评价")), &units).ok());
    QStringList levels;
    for (int r = 1; r <= units.dataRowCount(); ++r) {
        if (!levels.contains(units.cell(r, 1).toText()))
            levels << units.cell(r, 1).toText();
    }
    EXPECT_EQ(levels, (QStringList{"学校", "班级", "教师"}));
}
