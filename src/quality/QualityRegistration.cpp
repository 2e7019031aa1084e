/*
 * Connects the quality analysis to the rest of the program: it registers the run item, the export
 * workbook, the report chapter and the demo lines, once per process. The run item can start its
 * computation early and pick it up when its turn comes. The report functions compute nothing
 * themselves: they query the stored quality tables through ReportSection, and schoolReport()
 * decides whether they list the region's schools or one school with its classes.
 */
#include "quality/QualityRegistration.h"

#include "exchange/ExportAllCatalogue.h"
#include "quality/QualityAnalysis.h"
#include "quality/QualitySettings.h"
#include "quality/QualityTables.h"
#include "query/ReportChapters.h"
#include "query/ResultTables.h"
#include "stats/DemoAdditions.h"
#include "stats/RunItemCatalogue.h"
#include "store/Database.h"

namespace tessarin {

namespace {

// The computation begun when the run begins (QualityAhead), kept for the
// item's turn.
class QualityWorkAhead : public RunItemAhead
{
  public:
    explicit QualityWorkAhead(ExamSource &exam)
        : work(exam)
    {
    }
    QualityAhead work;
};

// The function-local static makes the first call register the item and later calls return the same
// one, so registerQuality and qualityRunItem can both call it without registering twice.
RunItem registerRunItemOnce()
{
    static const RunItem item = registerRunItem({
        QStringLiteral("quality"),
        QStringLiteral("质量分析指标（标准差、难度、区分度、低分率、标准分、上线与临界生）"),
        QStringLiteral("系统正在统计质量分析指标和标准分，请稍候！......"),
        kLastOwnRunItemPosition + 10,
        [](const RunItemTurn &turn) {
            // The cast holds because the factory given below, in the same registration, creates a
            // QualityWorkAhead. Without work done ahead the pointer is null, and null is passed
            // on.
            auto *ahead = static_cast<QualityWorkAhead *>(turn.ahead);
            return computeQualityFrom(turn.exam, ahead ? &ahead->work : nullptr);
        },
        [](ExamSource &exam) -> std::unique_ptr<RunItemAhead> { return std::make_unique<QualityWorkAhead>(exam); },
    });
    return item;
}

// The subject list is not needed: the sheets follow qualityTables(), so a table added there gets
// its sheet here too.
QList<ExportSheet> qualitySheets(const SubjectList &)
{
    // Without admission lines their two tables are empty but not missing.
    QList<ExportSheet> sheets;
    for (const QualityTable &t : qualityTables())
        sheets.append({t.name, t.title, {}, false, true});
    return sheets;
}

// The spread and difficulty of one subject (or 总分) beside the region: the
// region and every school, or for a school's report the school and its classes.
Status addQualityIndicators(ReportSection &out, const QString &subject)
{
    if (!tableHasRows(out.db(), QStringLiteral("Pzlfxb")))
        return Status::success(); // the lines section says what to run
    // %1 stands where 超均率 goes. The region's query fills it with NULL and the others with the
    // column, so the rows have the same eight columns, the name included, and can be joined into
    // one table.
    const QString values = QStringLiteral("实考人数, 实考平均分, %1, 标准差, 难度, 区分度, 低分率");
    ReportRows region;
    if (Status s = out.query(QStringLiteral("SELECT '全片', ") + values.arg(QStringLiteral("NULL")) +
                                 QStringLiteral(" FROM Pzlfxb WHERE 科目 = ?"),
                             {subject}, &region);
        !s)
        return s;
    ReportRows units;
    if (!out.schoolReport()) {
        if (Status s = out.query(QStringLiteral("SELECT 学校, ") + values.arg(QStringLiteral("超均率")) +
                                     QStringLiteral(" FROM Xzlfxb WHERE 科目 = ? ORDER BY rowid"),
                                 {subject}, &units);
            !s)
            return s;
    } else {
        // The school's own row comes first, then its classes. An ORDER BY at the end of a UNION
        // ALL would apply to the whole result, so the classes are sorted inside a subquery of
        // their own. The four values are bound in the order of the ? marks: subject and school for
        // each half.
        if (Status s = out.query(QStringLiteral("SELECT 学校, ") + values.arg(QStringLiteral("超均率")) +
                                     QStringLiteral(" FROM Xzlfxb WHERE 科目 = ? AND 学校 = ? UNION ALL "
                                                    "SELECT * FROM (SELECT 班级, ") +
                                     values.arg(QStringLiteral("超均率")) +
                                     QStringLiteral(" FROM Bzlfxb WHERE 科目 = ? AND 学校 = ? ORDER BY rowid)"),
                                 {subject, out.school(), subject, out.school()}, &units);
            !s)
            return s;
    }
    // The region's row first, under the columns of the schools' rows: its own
    // query has no 超均率 to tell that column's decimals.
    ReportRows rows(units.columns());
    rows.types = units.types;
    // The region's row heads the table in a school's report as well, so the school can be compared
    // with it.
    for (int r = 0; r < region.rowCount(); ++r)
        rows.appendRow(region.row(r));
    for (int r = 0; r < units.rowCount(); ++r)
        rows.appendRow(units.row(r));
    out.paragraph(QStringLiteral("质量指标（难度＝实考平均分÷满分，区分度＝高、低分组平均分之差÷满分，"
                                 "超均率＝与全片实考平均分之差÷全片实考平均分）："));
    out.table(reportTable(rows, {!out.schoolReport() ? QStringLiteral("学校") : QStringLiteral("学校/班级"),
                                 QStringLiteral("实考人数"), QStringLiteral("实考平均分"), QStringLiteral("超均率(%)"),
                                 QStringLiteral("标准差"), QStringLiteral("难度"), QStringLiteral("区分度"),
                                 QStringLiteral("低分率(%)")}));
    return Status::success();
}

// One line's counts per school (a school's report: the school and its
// classes) and, in a school's report, its students near the line. In a 新高考
// exam `category` names the 类别 whose line it is.
Status writeLine(ReportSection &out, const QString &category, const QString &name, const QString &score)
{
    // A null category, not an empty one, marks an exam without 类别; writeLinesChapter passes
    // QString() in that case.
    const bool byCategory = !category.isNull();
    out.paragraph(QStringLiteral("%1（%2 分）").arg(name, score));
    // This condition is shared by the count query and the near-line query, and both add the school
    // after it. The parameters must therefore stay in the order category (if there is one), name,
    // school.
    const QString which = byCategory ? QStringLiteral("类别 = ? AND 名称 = ? ") : QStringLiteral("名称 = ? ");
    QVariantList params;
    if (byCategory)
        params << category;
    params << name;
    ReportRows rows;
    const QString counts = QStringLiteral("实考人数, 上线人数, 上线率, 临界人数 FROM Sxtjb WHERE ") + which;
    // In Sxtjb a row whose 班级 is NULL holds a whole school's counts. The region's report keeps
    // just those rows. A school's report takes its class rows too, and coalesce labels the
    // school's row with the school name and the others with the class.
    const Status read =
        !out.schoolReport()
            ? out.query(QStringLiteral("SELECT 学校, ") + counts + QStringLiteral("AND 班级 IS NULL ORDER BY rowid"),
                        params, &rows)
            : out.query(QStringLiteral("SELECT coalesce(班级, 学校), ") + counts +
                            QStringLiteral("AND 学校 = ? ORDER BY rowid"),
                        params + QVariantList{out.school()}, &rows);
    if (!read)
        return read;
    out.table(reportTable(rows, {!out.schoolReport() ? QStringLiteral("学校") : QStringLiteral("学校/班级"),
                                 QStringLiteral("实考人数"), QStringLiteral("上线人数"), QStringLiteral("上线率(%)"),
                                 QStringLiteral("临界人数")}));
    if (!out.schoolReport())
        return Status::success();
    // A school's own students near the line, by name.
    ReportRows near;
    if (Status s = out.query(QStringLiteral("SELECT 班级, 考号, 姓名, 总分, 差距, 片名次, 最弱学科 FROM Ljsb WHERE ") +
                                 which + QStringLiteral("AND 学校 = ? ORDER BY rowid"),
                             params + QVariantList{out.school()}, &near);
        !s)
        return s;
    // When no student is near the line, the table is left out rather than printed with headings
    // alone.
    if (!near.isEmpty())
        out.table(reportTable(near, {QStringLiteral("班级"), QStringLiteral("考号"), QStringLiteral("姓名"),
                                     QStringLiteral("总分"), QStringLiteral("差距"),
                                     byCategory ? QStringLiteral("类别内片名次") : QStringLiteral("片名次"),
                                     QStringLiteral("最弱学科")}));
    return Status::success();
}

Status writeLinesChapter(ReportSection &out)
{
    out.chapter(QStringLiteral("上线与临界生"));
    // A missing table means there are no results yet, so the reader is told what to run. A table
    // that exists but has no rows is handled further down as an exam without lines.
    if (!out.db().tableExists(QStringLiteral("Sxtjb"))) {
        out.paragraph(reportParagraph(missingResults(qualityRunItem())));
        return Status::success();
    }
    // A 新高考 exam's tables begin with 类别: each 类别 with its own lines.
    const bool byCategory = out.db().columnNames(QStringLiteral("Sxtjb")).value(0) == QStringLiteral("类别");
    // Sxtjb repeats each line for every school and class it counts, so grouping reduces them to
    // one row per line, and min(rowid) keeps the order in which the lines were stored. With 重点线
    // 800 and 本科线 650 over three schools, two rows come back. The NULL in the second query keeps
    // name and score in columns 1 and 2 in both cases.
    ReportRows lines;
    if (Status s = out.query(byCategory ? QStringLiteral("SELECT 类别, 名称, 分数线 FROM Sxtjb GROUP BY 类别, 名称, "
                                                         "分数线 ORDER BY min(rowid)")
                                        : QStringLiteral("SELECT NULL, 名称, 分数线 FROM Sxtjb GROUP BY 名称, 分数线 "
                                                         "ORDER BY min(rowid)"),
                             {}, &lines);
        !s)
        return s;
    if (lines.isEmpty()) {
        out.paragraph(
            byCategory ? QStringLiteral("没有设置类别分数线：新高考考试按物理类、历史类各自的分数线统计上线与临界生，"
                                        "可在“数据分析”的“质量分析设置”或“新高考选科设置”中添加（如 物理类 "
                                        "本科线 430），再勾选“质量分析指标”进行统计。")
                       : QStringLiteral("没有设置上线分数线：可在“数据分析”的“质量分析设置”中添加分数线（如 本科线 "
                                        "520），再勾选“质量分析指标”进行统计。"));
        return Status::success();
    }
    if (byCategory)
        out.paragraph(
            QStringLiteral("本次考试是新高考考试：总分为新高考总分（语数外、首选科目原始分与再选科目赋分之和），"
                           "每名学生按本类别（物理类、历史类）的分数线统计；临界生是总分低于本类别分数线、"
                           "但差距不超过临界分差的学生，片名次是类别内的名次，“最弱学科”是他所选科目中"
                           "标准分最低的学科（再选科目按赋分在选考学生中的标准分）。"));
    else
        out.paragraph(
            QStringLiteral("上线人数是总分达到分数线的学生；临界生是总分低于分数线、但差距不超过临界分差的学生，"
                           "“最弱学科”是他标准分最低的学科。"));
    QString category;
    int part = 0;
    for (int i = 0; i < lines.rowCount(); ++i) {
        // A new heading starts whenever the 类别 differs from the previous row's, which relies on
        // the lines of one 类别 being adjacent. Two lines of 物理类 followed by one of 历史类 give the
        // headings "1. 物理类" and "2. 历史类".
        if (byCategory && lines.text(i, 0) != category) {
            category = lines.text(i, 0);
            out.heading(2, QStringLiteral("%1. %2").arg(++part).arg(category));
        }
        if (Status s = writeLine(out, byCategory ? category : QString(), lines.text(i, 1), reportCell(lines, i, 2)); !s)
            return s;
    }
    return Status::success();
}

} // namespace

// Safe to call repeatedly: the initialiser of the static runs once. Nothing inside it may call
// qualityRunItem(), which calls back here and would re-enter the unfinished initialisation. That
// is why it uses registerRunItemOnce(), while writeLinesChapter calls qualityRunItem() only when a
// report is written.
void registerQuality()
{
    static const bool registered = [] {
        registerRunItemOnce();
        registerExportAllWorkbook({QStringLiteral("质量分析表"), 80, qualitySheets, {}});
        registerReportChapter({QStringLiteral("quality"), 40, QStringLiteral("正在整理上线与临界生……"),
                               writeLinesChapter, addQualityIndicators});
        // Two admission lines, so that the quality analysis lists students near them.
        registerDemoAddition({QStringLiteral("quality"), 10, [](Database &db, const DemoRegionOptions &) {
                                  return replaceCutLines(db, {{QStringLiteral("重点线"), QStringLiteral("800")},
                                                              {QStringLiteral("本科线"), QStringLiteral("650")}});
                              }});
        return true;
    }();
    (void)registered;
}

RunItem qualityRunItem()
{
    // Asking for the item also registers the workbook, the chapter and the demo lines, so a caller
    // need not have called registerQuality() before.
    registerQuality();
    return registerRunItemOnce();
}

} // namespace tessarin
