/*
 * Plugs the quality analysis into the program's catalogues and writes its parts of the report.
 * registerQuality enters a run item, an export workbook, a report chapter with indicators for each
 * subject, and a demo addition. The run item has two callbacks: one makes a QualityWorkAhead, the
 * other receives it back at the item's turn and passes its work to computeQualityFrom. The report
 * functions compute no figures; they read the stored tables and lay the rows out under fixed
 * headings.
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

// The static local makes the registration happen on the first call; later calls return a copy of
// the same item.
RunItem registerRunItemOnce()
{
    static const RunItem item = registerRunItem({
        QStringLiteral("quality"),
        QStringLiteral("质量分析指标（标准差、难度、区分度、低分率、标准分、上线与临界生）"),
        QStringLiteral("系统正在统计质量分析指标和标准分，请稍候！......"),
        kLastOwnRunItemPosition + 10,
        [](const RunItemTurn &turn) {
            // The cast holds because the factory below makes no other type than QualityWorkAhead.
            // Without work begun ahead the pointer is null, and computeQualityFrom is given null
            // in its place.
            auto *ahead = static_cast<QualityWorkAhead *>(turn.ahead);
            return computeQualityFrom(turn.exam, ahead ? &ahead->work : nullptr);
        },
        [](ExamSource &exam) -> std::unique_ptr<RunItemAhead> { return std::make_unique<QualityWorkAhead>(exam); },
    });
    return item;
}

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
    // The seven figures follow the order of the headings in the table below, after the name
    // column. %1 stands for 超均率: the region row passes NULL, since that rate compares a unit with
    // the region itself.
    const QString values = QStringLiteral("实考人数, 实考平均分, %1, 标准差, 难度, 区分度, 低分率");
    RecordSet rows;
    if (Status s = out.query(QStringLiteral("SELECT '全片', ") + values.arg(QStringLiteral("NULL")) +
                                 QStringLiteral(" FROM Pzlfxb WHERE 科目 = ?"),
                             {subject}, &rows);
        !s)
        return s;
    RecordSet units;
    if (!out.schoolReport()) {
        if (Status s = out.query(QStringLiteral("SELECT 学校, ") + values.arg(QStringLiteral("超均率")) +
                                     QStringLiteral(" FROM Xzlfxb WHERE 科目 = ? ORDER BY rowid"),
                                 {subject}, &units);
            !s)
            return s;
    } else {
        // The school's own row comes first, then its classes. SQLite applies an ORDER BY at the
        // end of a UNION to the whole result, so the class part sorts inside its own subquery.
        // Each half binds subject and school, hence four values.
        if (Status s = out.query(QStringLiteral("SELECT 学校, ") + values.arg(QStringLiteral("超均率")) +
                                     QStringLiteral(" FROM Xzlfxb WHERE 科目 = ? AND 学校 = ? UNION ALL "
                                                    "SELECT * FROM (SELECT 班级, ") +
                                     values.arg(QStringLiteral("超均率")) +
                                     QStringLiteral(" FROM Bzlfxb WHERE 科目 = ? AND 学校 = ? ORDER BY rowid)"),
                                 {subject, out.school(), subject, out.school()}, &units);
            !s)
            return s;
    }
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

Status writeLinesChapter(ReportSection &out)
{
    out.chapter(QStringLiteral("上线与临界生"));
    // Without the table the reader is told what to run; a table that exists but has no rows is
    // handled below as no lines set.
    if (!out.db().tableExists(QStringLiteral("Sxtjb"))) {
        out.paragraph(reportParagraph(missingResults(qualityRunItem())));
        return Status::success();
    }
    RecordSet lines;
    // Sxtjb repeats a line for its schools and classes, so grouping brings it down to one row per
    // name and score, and min(rowid) keeps the lines in the order they were first stored.
    if (Status s = out.query(QStringLiteral("SELECT 名称, 分数线 FROM Sxtjb GROUP BY 名称, 分数线 ORDER BY min(rowid)"),
                             {}, &lines);
        !s)
        return s;
    if (lines.isEmpty()) {
        out.paragraph(QStringLiteral("没有设置上线分数线：可在“数据分析”的“质量分析设置”中添加分数线（如 本科线 520），"
                                     "再勾选“质量分析指标”进行统计。"));
        return Status::success();
    }
    out.paragraph(QStringLiteral("上线人数是总分达到分数线的学生；临界生是总分低于分数线、但差距不超过临界分差的学生，"
                                 "“最弱学科”是他标准分最低的学科。"));
    for (int i = 0; i < lines.rowCount(); ++i) {
        const QString name = lines.text(i, 0);
        out.paragraph(QStringLiteral("%1（%2 分）").arg(name, reportCell(lines, i, 1)));
        RecordSet rows;
        const QString counts = QStringLiteral("实考人数, 上线人数, 上线率, 临界人数 FROM Sxtjb WHERE 名称 = ? ");
        // Rows with 班级 NULL count a whole school, the others one class. The region's report takes
        // only the former; a school's report takes both kinds for that school, and coalesce labels
        // a row with its class or, failing that, with the school.
        const Status read = !out.schoolReport() ? out.query(QStringLiteral("SELECT 学校, ") + counts +
                                                                QStringLiteral("AND 班级 IS NULL ORDER BY rowid"),
                                                            {name}, &rows)
                                                : out.query(QStringLiteral("SELECT coalesce(班级, 学校), ") + counts +
                                                                QStringLiteral("AND 学校 = ? ORDER BY rowid"),
                                                            {name, out.school()}, &rows);
        if (!read)
            return read;
        out.table(reportTable(rows, {!out.schoolReport() ? QStringLiteral("学校") : QStringLiteral("学校/班级"),
                                     QStringLiteral("实考人数"), QStringLiteral("上线人数"),
                                     QStringLiteral("上线率(%)"), QStringLiteral("临界人数")}));
        if (out.schoolReport()) {
            // A school's own students near the line, by name.
            RecordSet near;
            if (Status s = out.query(QStringLiteral("SELECT 班级, 考号, 姓名, 总分, 差距, 片名次, 最弱学科 FROM Ljsb "
                                                    "WHERE 名称 = ? AND 学校 = ? ORDER BY rowid"),
                                     {name, out.school()}, &near);
                !s)
                return s;
            // A line with nobody near it in this school gets no second table.
            if (!near.isEmpty())
                out.table(reportTable(near, {QStringLiteral("班级"), QStringLiteral("考号"), QStringLiteral("姓名"),
                                             QStringLiteral("总分"), QStringLiteral("差距"), QStringLiteral("片名次"),
                                             QStringLiteral("最弱学科")}));
        }
    }
    return Status::success();
}

} // namespace

void registerQuality()
{
    // The initialiser calls registerRunItemOnce and not qualityRunItem, which would come back to
    // this static while it is still being initialised.
    static const bool registered = [] {
        registerRunItemOnce();
        registerExportAllWorkbook({QStringLiteral("质量分析表"), 80, qualitySheets, {}});
        registerReportChapter({QStringLiteral("quality"), 40, QStringLiteral("正在整理上线与临界生……"),
                               writeLinesChapter, addQualityIndicators});
        // Two admission lines, so that the quality analysis lists students near them.
        registerDemoAddition({QStringLiteral("quality"), 10, [](Database &db, const DemoRegionOptions &) {
                                  // replaceCutLines checks each score against the sum of full
                                  // marks in Kmszb, so the demo subjects must be stored by then
                                  // and add up to at least 800.
                                  return replaceCutLines(db, {{QStringLiteral("重点线"), QStringLiteral("800")},
                                                              {QStringLiteral("本科线"), QStringLiteral("650")}});
                              }});
        return true;
    }();
    (void)registered;
}

RunItem qualityRunItem()
{
    registerQuality();
    return registerRunItemOnce();
}

} // namespace tessarin
