/*
 * Connects the exam comparison and the value-added evaluation to the export of all tables, the
 * report, the demo data and the school packages. registerComparison hands functions to those
 * catalogues, which call them later with the database or report section at hand. The comparison
 * chapter reads the stored tables Xjtb, Bjtb and Grjtb, and changeTables turns their long rows
 * into grids of groups by subjects. Nothing is computed anew here, so without a stored comparison
 * the chapter and its workbook are left out.
 */
#include "compare/ComparisonRegistration.h"

#include "compare/ComparisonExport.h"
#include "compare/ExamComparison.h"
#include "compare/ValueAddedDemo.h"
#include "compare/ValueAddedExport.h"
#include "compare/ValueAddedPackage.h"
#include "compare/ValueAddedReport.h"
#include "exchange/ExportAllCatalogue.h"
#include "query/ReportChapters.h"
#include "query/ResultTables.h"
#include "stats/DemoAdditions.h"

namespace tessarin {

namespace {

std::optional<WorkbookJob> comparisonJob(Database &db, const QString &folder, const QString &extension)
{
    if (!hasComparison(db))
        return std::nullopt;
    return comparisonWorkbookJob(db, folder, extension);
}

// The 进退 of every school (class) in every compared subject, one table per
// measure, the groups down and the subjects across, in the stored order.
QList<ReportTable> changeTables(const ReportRows &rows, const QString &groupColumn)
{
    // Groups and subjects are collected in the order they are first met, so the ORDER BY rowid of
    // the caller's query decides the order of lines and columns.
    QStringList groups, subjects;
    for (int r = 0; r < rows.rowCount(); ++r) {
        if (!groups.contains(rows.text(r, 0)))
            groups << rows.text(r, 0);
        if (!subjects.contains(rows.text(r, 1)))
            subjects << rows.text(r, 1);
    }
    QList<ReportTable> tables;
    // Columns 2 and 3 of the query are the two measures, so both SQL texts in
    // writeComparisonChapter must keep 排名进退 before 比均率进退. Two tables are made even from no rows,
    // which is what lets the caller index tables[0] and tables[1].
    for (int measure = 2; measure <= 3; ++measure) {
        ReportTable table;
        table.header = QStringList{groupColumn} + subjects;
        for (const QString &group : groups) {
            QStringList line{group};
            for (const QString &subject : subjects) {
                // Stays empty when a group has no row for the subject, so the line keeps its full
                // width. For 3 schools and 2 subjects, 6 rows become 3 lines of 3 cells in each
                // table.
                QString value;
                for (int r = 0; r < rows.rowCount(); ++r) {
                    if (rows.text(r, 0) == group && rows.text(r, 1) == subject)
                        value = reportCell(rows, r, measure);
                }
                line << value;
            }
            table.rows << line;
        }
        tables << table;
    }
    return tables;
}

Status writeComparisonChapter(ReportSection &out)
{
    // The tables of the last comparison with an earlier exam (Xjtb, Bjtb, Grjtb).
    const bool region = !out.schoolReport();
    // The report of the whole region compares schools; a school's report compares its classes.
    const QString groups = region ? QStringLiteral("Xjtb") : QStringLiteral("Bjtb");
    // Tested before the heading is written, so a report without a comparison shows no empty
    // chapter.
    if (!tableHasRows(out.db(), groups))
        return Status::success();
    out.chapter(QStringLiteral("与上次考试比较"));
    out.paragraph(
        QStringLiteral("进退为正表示进步：排名进退 = 上次排名 − 本次排名；比均率 = 平均分 ÷ 全片平均分 × 100，"
                       "比均率进退 = 本次比均率 − 上次比均率。空白表示上次考试没有可比的数据。"));
    ReportRows rows;
    const QString sql = region ? QStringLiteral("SELECT 学校, 科目, 排名进退, 比均率进退 FROM Xjtb ORDER BY rowid")
                               : QStringLiteral("SELECT 班级, 科目, 排名进退, 比均率进退 FROM Bjtb WHERE 学校 = ? "
                                                "ORDER BY rowid");
    // The parameters have to match the SQL chosen above: none for Xjtb, the school for the one
    // marker of Bjtb.
    if (Status s = out.query(sql, region ? QVariantList{} : QVariantList{out.school()}, &rows); !s)
        return s;
    const QString groupColumn = region ? QStringLiteral("学校") : QStringLiteral("班级");
    const QList<ReportTable> tables = changeTables(rows, groupColumn);
    out.paragraph(QStringLiteral("各%1排名进退：").arg(groupColumn));
    out.table(tables[0]);
    out.paragraph(QStringLiteral("各%1比均率进退：").arg(groupColumn));
    out.table(tables[1]);

    if (!tableHasRows(out.db(), QStringLiteral("Grjtb")))
        return Status::success();
    ReportRows students;
    // The school is bound twice: an empty one makes the first test true and lets the students of
    // all schools through. A NULL 片名次进退 fails the > 0 test, so students without a comparable rank
    // drop out. Equal gains keep the stored order, and the limit of 10 may cut between them.
    if (Status s =
            out.query(QStringLiteral("SELECT 学校, 班级, 考号, 姓名, 上次片名次, 本次片名次, 片名次进退 FROM Grjtb "
                                     "WHERE 片名次进退 > 0 AND (? = '' OR 学校 = ?) "
                                     "ORDER BY 片名次进退 DESC, rowid LIMIT 10"),
                      {out.school(), out.school()}, &students);
        !s)
        return s;
    out.paragraph(QStringLiteral("片名次进步最多的十名学生："));
    if (students.isEmpty())
        out.paragraph(QStringLiteral("没有片名次进步的学生。"));
    else
        out.table(reportTable(students, {QStringLiteral("学校"), QStringLiteral("班级"), QStringLiteral("考号"),
                                         QStringLiteral("姓名"), QStringLiteral("上次片名次"),
                                         QStringLiteral("本次片名次"), QStringLiteral("进步名次")}));
    return Status::success();
}

} // namespace

void registerComparison()
{
    // A static local is initialized once, so a second call skips the lambda and registers nothing
    // twice. The returned value only gives the static something to hold.
    static const bool registered = [] {
        // comparisonJob receives the database when an export runs, so whether there is a
        // comparison is decided for that exam and not at program start.
        registerExportAllWorkbook({comparisonWorkbookName(), 90, {}, comparisonJob});
        registerExportAllWorkbook({valueAddedWorkbookName(), 95, {}, valueAddedWorkbookJob});
        // An archived earlier exam with school and class effects, and the evaluation against it.
        registerDemoAddition({QStringLiteral("value-added"), 20, {}, addValueAddedDemo});
        registerReportChapter({QStringLiteral("comparison"), 50, {}, writeComparisonChapter, {}});
        // A school's package: its rows of the value-added tables.
        registerPackageSheets({QStringLiteral("value-added"), 10, prepareValueAddedPackageSheets});
        registerReportChapter({QStringLiteral("value-added"), 55, {}, writeValueAddedChapter, {}});
        return true;
    }();
    (void)registered;
}

} // namespace tessarin
