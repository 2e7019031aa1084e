/*
 * Plugs the paper analysis into the analysis run, the whole export, the report and the demo, with
 * registrations that are made once per process. The report part reads stored result tables:
 * writePaperChapter takes the subjects from Sjfxb and calls writeSubject for each, which writes a
 * heading, tables and a chart into the section. A failed query ends the chapter with its status.
 */
#include "items/ItemRegistration.h"

#include "exchange/ExportAllCatalogue.h"
#include "items/ItemAnalysis.h"
#include "items/ItemCharts.h"
#include "items/ItemDemo.h"
#include "items/ItemTables.h"
#include "query/ReportChapters.h"
#include "query/ResultTables.h"
#include "stats/DemoAdditions.h"
#include "stats/RunItemCatalogue.h"
#include "store/Database.h"

namespace tessarin {

namespace {

// Both registerItems and itemsRunItem come here; the local static makes registerRunItem run once
// and hands both the same item.
RunItem registerRunItemOnce()
{
    static const RunItem item = registerRunItem({
        QStringLiteral("items"),
        QStringLiteral("小题与试卷分析（难度、区分度、信度、选项、知识点）"),
        QStringLiteral("系统正在进行小题与试卷分析，请稍候！......"),
        kLastOwnRunItemPosition + 20, // after quality
        [](const RunItemTurn &turn) { return computeItemsFrom(turn.exam, turn.notices); },
        {},
    });
    return item;
}

// An exam without item scores has an empty paper analysis, which keeps its
// column names rather than refusing the whole export.
QList<ExportSheet> itemSheets(const SubjectList &)
{
    QList<ExportSheet> sheets;
    for (const ItemResultTable &t : itemResultTables()) {
        sheets.append({t.name, t.caption, {}, false, true});
    }
    return sheets;
}

// One subject: the paper's row, the items with their 评价 and the chart; in a
// school's report the school's 得分率差 per item and its five weakest 知识点.
Status writeSubject(ReportSection &out, const QString &subject, int number)
{
    out.heading(2, QStringLiteral("%1. %2").arg(number).arg(subject));
    ReportRows paper;
    if (Status s = out.query(QStringLiteral("SELECT 题数, 满分, 实考人数, 平均分, 标准差, 难度, 区分度, 信度, 标准误, "
                                            "客观题得分率, 主观题得分率, 不符人数 FROM Sjfxb WHERE 科目 = ?"),
                             {subject}, &paper);
        !s)
        return s;
    // The titles match the SELECT's columns by position, so both lists must change together; two
    // titles add the (%) that the column names lack.
    out.table(reportTable(paper, {QStringLiteral("题数"), QStringLiteral("满分"), QStringLiteral("实考人数"),
                                  QStringLiteral("平均分"), QStringLiteral("标准差"), QStringLiteral("难度"),
                                  QStringLiteral("区分度"), QStringLiteral("信度"), QStringLiteral("标准误"),
                                  QStringLiteral("客观题得分率(%)"), QStringLiteral("主观题得分率(%)"),
                                  QStringLiteral("不符人数")}));
    ReportRows items;
    if (!out.schoolReport()) {
        if (Status s = out.query(QStringLiteral("SELECT 题号, 题型, 满分, 平均分, 得分率, 难度, 区分度, 相关区分度, "
                                                "评价 FROM Xtfxb WHERE 科目 = ? ORDER BY rowid"),
                                 {subject}, &items);
            !s)
            return s;
        out.table(reportTable(items, {QStringLiteral("题号"), QStringLiteral("题型"), QStringLiteral("满分"),
                                      QStringLiteral("平均分"), QStringLiteral("得分率(%)"), QStringLiteral("难度"),
                                      QStringLiteral("区分度"), QStringLiteral("相关区分度"), QStringLiteral("评价")}));
    } else {
        // The conditions on d stand in the ON clause so that an item without a row for this school
        // still appears, with NULL in both school columns; in the WHERE clause they would drop it.
        // 班级 IS NULL picks the row of the whole school, not those of its classes. The parameters
        // follow the placeholders, the school first.
        if (Status s = out.query(QStringLiteral("SELECT f.题号, f.满分, f.得分率, d.得分率, d.得分率差, f.评价 "
                                                "FROM Xtfxb f LEFT JOIN Xtdwb d ON d.科目 = f.科目 AND d.题号 = f.题号 "
                                                "AND d.学校 = ? AND d.班级 IS NULL WHERE f.科目 = ? ORDER BY f.rowid"),
                                 {out.school(), subject}, &items);
            !s)
            return s;
        out.table(
            reportTable(items, {QStringLiteral("题号"), QStringLiteral("满分"), QStringLiteral("全片得分率(%)"),
                                QStringLiteral("本校得分率(%)"), QStringLiteral("得分率差"), QStringLiteral("评价")}));
        ReportRows weakest;
        // 得分率 IS NULL is 0 for rows with a rate and 1 for those without, so the latter sort last
        // instead of filling the five places; rowid settles equal rates.
        if (Status s = out.query(QStringLiteral("SELECT 知识点, 题数, 满分, 平均分, 得分率, 得分率差 FROM Zsdfxb "
                                                "WHERE 科目 = ? AND 学校 = ? AND 班级 IS NULL "
                                                "ORDER BY 得分率 IS NULL, 得分率, rowid LIMIT 5"),
                                 {subject, out.school()}, &weakest);
            !s)
            return s;
        // Without 知识点 rows for the school, neither the sentence nor an empty table is written.
        if (!weakest.isEmpty()) {
            out.paragraph(QStringLiteral("本校得分率最低的知识点："));
            out.table(reportTable(weakest,
                                  {QStringLiteral("知识点"), QStringLiteral("题数"), QStringLiteral("满分"),
                                   QStringLiteral("平均分"), QStringLiteral("得分率(%)"), QStringLiteral("得分率差")}));
        }
    }
    Scatter chart;
    // A false return only leaves the chart out; the chapter goes on.
    if (loadItemScatter(out.db(), subject, &chart))
        out.chart(chart);
    return Status::success();
}

Status writePaperChapter(ReportSection &out)
{
    if (!tableHasRows(out.db(), QStringLiteral("Sjfxb")))
        return Status::success(); // no items imported or analysed: no chapter
    out.chapter(QStringLiteral("试卷分析"));
    out.paragraph(QStringLiteral("难度＝平均分÷满分；区分度＝（高分组平均分−低分组平均分）÷满分；相关区分度是小题得分与"
                                 "卷面分减去该题后的相关系数；信度为克龙巴赫 α 系数。评价按区分度：0.40 及以上优秀，"
                                 "0.30～0.39 良好，0.20～0.29 尚可，0.20 以下较差；客观题的相关区分度为负时提示"
                                 "“答案可能有误”。"));
    ReportRows subjects;
    // Stored order gives the subjects their sequence and their heading numbers, which start at 1.
    if (Status s = out.query(QStringLiteral("SELECT 科目 FROM Sjfxb ORDER BY rowid"), {}, &subjects); !s)
        return s;
    for (int i = 0; i < subjects.rowCount(); ++i) {
        if (Status s = writeSubject(out, subjects.text(i, 0), i + 1); !s)
            return s;
    }
    return Status::success();
}

} // namespace

void registerItems()
{
    // The initialiser of a local static runs once, so a later call adds no second workbook,
    // chapter or demo entry.
    static const bool registered = [] {
        registerRunItemOnce();
        registerExportAllWorkbook({QStringLiteral("试卷分析表"), 90, itemSheets, {}});
        registerReportChapter({QStringLiteral("items"), 45, QString(), writePaperChapter, {}});
        registerDemoAddition({QStringLiteral("items"), 20, [](Database &db, const DemoRegionOptions &options) {
                                  return fillDemoItems(db, options.seed);
                              }});
        return true;
    }();
    (void)registered;
}

RunItem itemsRunItem()
{
    registerItems();
    // registerItems has already made the run item, so this only returns the stored one.
    return registerRunItemOnce();
}

} // namespace tessarin
