/*
 * Writes the 新高考 chapter of a report out of stored result tables. The entry function makes one
 * chapter object, whose write() stops quietly when Xkcjb has no rows, loads the settings for the
 * introduction, and takes the categories and subjects to cover from the result tables themselves.
 * Each category then gets totals, lines and combinations, and each subject its bands and grade
 * counts, in the order of the calls. These steps share the section being written, a running
 * heading number, and the Units, SQL fragments that select the rows for a region's or a school's
 * report. A failing query ends the chapter with its Status; a failing chart only leaves a
 * paragraph.
 */
#include "gaokao/GaokaoReport.h"

#include "exchange/TableExport.h"
#include "gaokao/CombinationChart.h"
#include "gaokao/GaokaoSettings.h"
#include "gaokao/GaokaoTables.h"
#include "query/ReportChapters.h"
#include "store/Database.h"

#include <QHash>

namespace tessarin {

namespace {

// The units a chapter's tables list: the region and the schools, or in a
// school's report the region, the school and its classes (each table keeps
// its stored order, the region first).
struct Units
{
    QString label;     // the unit's name: the school, or the class in a school's report
    QString condition; // on the table's 学校 and 班级
    // Bound to the placeholders of condition, so the two must agree in number and order.
    QVariantList params;
    QString header; // the first column's heading
};

// Picks the rows and their names for the kind of report. In a school's report the first half of
// the condition admits the region's own row without its classes, and the second half admits the
// school's row and its class rows alike. coalesce then names a class row by its class and the
// others by 学校: (一中, null) reads 一中, and (一中, 1班) reads 1班.
Units unitsOf(const ReportSection &out)
{
    if (!out.schoolReport())
        return {QStringLiteral("学校"), QStringLiteral("班级 IS NULL"), {}, QStringLiteral("学校")};
    return {QStringLiteral("coalesce(班级, 学校)"),
            QStringLiteral("((学校 = ? AND 班级 IS NULL) OR 学校 = ?)"),
            {gaokaoRegionName(), out.school()},
            QStringLiteral("学校/班级")};
}

// The distinct values of a column in stored order (the 类别 of Lbtjb, the
// subjects of Ffqjb): what the analysis made, whatever the settings say now.
Status orderedValues(ReportSection &out, const QString &column, const QString &table, QStringList *values)
{
    // GROUP BY with min(rowid) lists each value once, in the order of its first row; DISTINCT
    // alone would promise no order. Column and table names cannot be bound as parameters, so they
    // are pasted into the text and must come from constants, as they do in write().
    RecordSet rows;
    if (Status s = out.db().query(
            QStringLiteral("SELECT %1 FROM %2 GROUP BY %1 ORDER BY min(rowid)").arg(column, table), {}, &rows);
        !s)
        return s;
    values->clear();
    for (int r = 0; r < rows.rowCount(); ++r)
        *values << rows.text(r, 0);
    return Status::success();
}

// Sorts the subjects by kind, keeping their order in the settings, and words the way of scoring.
// Each mode other than Elective gets the 3+1+2 text. The categories come from the caller, who read
// them from the results.
QString introduction(const GaokaoSettings &settings, const QStringList &categories)
{
    QStringList compulsory, first, converted;
    for (qsizetype j = 0; j < settings.subjects.size(); ++j) {
        const QString &name = settings.subjects[j].name;
        if (settings.isCompulsory(int(j)))
            compulsory << name;
        else if (settings.isFirst(int(j)))
            first << name;
        else if (settings.isConverted(int(j)))
            converted << name;
    }
    // The underscore is needed because plain `and` is an operator token in C++.
    const QString and_ = QStringLiteral("、");
    // Passing all the texts to a single arg() call fills the places in one pass, so a percent sign
    // inside a subject's name is not taken for a further place.
    if (settings.mode == GaokaoMode::Elective)
        return QStringLiteral("本次考试按新高考“3+3”计分：总分＝%1的原始分＋三门选考科目（%2中选三门）的等级赋分。"
                              "选考科目在选考该科的全体学生中划分等级、换算赋分。")
            .arg(compulsory.join(and_), converted.join(and_));
    return QStringLiteral("本次考试按新高考“3+1+2”计分：总分＝%1和首选科目（%2）的原始分＋两门再选科目（%3中选两门）"
                          "的等级赋分。学生按首选科目分为%4，人数、平均分、名次和上线都在本类别内计算；"
                          "再选科目在选考该科的全体学生中划分等级、换算赋分，不分类别。")
        .arg(compulsory.join(and_), first.join(QStringLiteral("或")), converted.join(and_), categories.join(and_));
}

// Serves for one chapter: the units are fixed when it is built and the heading number only counts
// up. It keeps a reference to the section, which must outlive it.
class GaokaoChapter
{
  public:
    explicit GaokaoChapter(ReportSection &out)
        : m_out(out)
        , m_units(unitsOf(out))
    {
    }

    Status write();

  private:
    // The number rises with each heading written, so a part that returns before its heading leaves
    // no gap. With 物理类 and 历史类 both having combinations, their headings take 1 to 4 and the first
    // subject gets 5.
    void heading(const QString &text) { m_out.heading(2, QStringLiteral("%1. %2").arg(++m_sections).arg(text)); }
    Status query(const QString &sql, const QVariantList &params, ReportRows *rows) const
    {
        return m_out.query(sql, params, rows);
    }
    // `columns` of `table` for the units, the unit's name first, under a
    // condition of the table's own (its 类别 or 科目) with `params`.
    Status unitRows(const QString &columns, const QString &table, const QString &condition, QVariantList params,
                    ReportRows *rows) const
    {
        // Placeholders are filled by position: the table's own condition stands first in the text,
        // so its values must lead the list. In a school's report on Lbtjb the bound values are the
        // category, the region, then the school. The unit's name takes column 0, so the requested
        // columns start at 1 in the result.
        return query(QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4 AND %5 ORDER BY rowid")
                         .arg(m_units.label, columns, table, condition, m_units.condition),
                     params + m_units.params, rows);
    }
    // The school's own row of `table` (学校 = the school, 班级 empty).
    Status schoolRow(const QString &columns, const QString &table, const QString &condition, const QVariantList &params,
                     ReportRows *rows) const
    {
        // Called only in a school's report, where school() names the school. An empty result means
        // the table has no row for it, which the callers read as no such students.
        return query(
            QStringLiteral("SELECT %1 FROM %2 WHERE %3 AND 学校 = ? AND 班级 IS NULL").arg(columns, table, condition),
            params + QVariantList{m_out.school()}, rows);
    }

    Status categoryTotals(const QString &category);
    Status categoryLines(const QString &category);
    Status categoryCombinations(const QString &category);
    Status subjectGrades(const QString &subject);

    ReportSection &m_out;
    Units m_units;
    int m_sections = 0;
};

Status GaokaoChapter::write()
{
    if (!tableHasRows(m_out.db(), QStringLiteral("Xkcjb")))
        return Status::success(); // no 新高考 analysis: no chapter
    // The settings serve only the wording of the introduction. What the loops below cover is read
    // from the result tables, so settings changed after the analysis neither add nor remove a
    // section.
    GaokaoSettings settings;
    if (Status s = loadGaokaoSettings(m_out.db(), &settings); !s)
        return s;
    QStringList categories, subjects;
    if (Status s = orderedValues(m_out, QStringLiteral("类别"), QStringLiteral("Lbtjb"), &categories); !s)
        return s;
    if (Status s = orderedValues(m_out, QStringLiteral("科目"), QStringLiteral("Ffqjb"), &subjects); !s)
        return s;
    // The title waits until the settings and both lists have been read, so an error in one of
    // those reads leaves no bare title behind.
    m_out.chapter(QStringLiteral("新高考分析"));
    m_out.paragraph(introduction(settings, categories));
    if (m_out.schoolReport())
        m_out.paragraph(QStringLiteral("本章各表先列全片，再列本校和本校各班。"));
    // as_const keeps the loop from detaching the Qt list, that is, from copying it when it is
    // shared.
    for (const QString &category : std::as_const(categories)) {
        if (Status s = categoryTotals(category); !s)
            return s;
        if (Status s = categoryCombinations(category); !s)
            return s;
    }
    // Grades are assigned among all takers of a subject, whatever their category, so the subjects
    // get a loop of their own instead of one inside each category.
    for (const QString &subject : std::as_const(subjects)) {
        if (Status s = subjectGrades(subject); !s)
            return s;
    }
    return Status::success();
}

// Reads the region's row first, and without it leaves only the heading. The opening sentence is
// then extended by the school's own figures where there is a school, the table of units follows,
// and categoryLines() comes last.
Status GaokaoChapter::categoryTotals(const QString &category)
{
    heading(QStringLiteral("%1：总分与上线").arg(category));
    ReportRows region;
    if (Status s = query(QStringLiteral("SELECT 人数, 平均分, 最高分, 最低分, 标准差 FROM Lbtjb "
                                        "WHERE 类别 = ? AND 学校 = ? AND 班级 IS NULL"),
                         {category, gaokaoRegionName()}, &region);
        !s)
        return s;
    if (region.isEmpty())
        return Status::success();
    QString summary = QStringLiteral("全片%1有总分的学生 %2 人，平均分 %3，最高分 %4，最低分 %5，标准差 %6。")
                          .arg(category, reportCell(region, 0, 0), reportCell(region, 0, 1), reportCell(region, 0, 2),
                               reportCell(region, 0, 3), reportCell(region, 0, 4));
    if (m_out.schoolReport()) {
        ReportRows own;
        if (Status s = schoolRow(QStringLiteral("人数, 平均分, 名次"), QStringLiteral("Lbtjb"),
                                 QStringLiteral("类别 = ?"), {category}, &own);
            !s)
            return s;
        if (own.isEmpty()) {
            // Returning here also skips the table and the lines, so for this category the school's
            // report shows the region's sentence alone. The arg() call applies only to the
            // literal, since a member call binds tighter than +; the summary already filled in is
            // not searched again.
            m_out.paragraph(summary + QStringLiteral("本校没有%1学生。").arg(category));
            return Status::success();
        }
        summary += QStringLiteral("本校 %1 人，平均分 %2，在全片各校中排第 %3 名。")
                       .arg(reportCell(own, 0, 0), reportCell(own, 0, 1), reportCell(own, 0, 2));
    }
    m_out.paragraph(summary);
    ReportRows rows;
    if (Status s = unitRows(QStringLiteral("人数, 平均分, 名次, 最高分, 最低分, 标准差"), QStringLiteral("Lbtjb"),
                            QStringLiteral("类别 = ?"), {category}, &rows);
        !s)
        return s;
    m_out.paragraph(m_out.schoolReport()
                        ? QStringLiteral("“名次”是本类别平均分的名次：学校在全片各校中，班级在全片各班中。")
                        : QStringLiteral("“名次”是本类别平均分在全片各校中的名次。"));
    m_out.table(
        reportTable(rows, {m_units.header, QStringLiteral("人数"), QStringLiteral("平均分"), QStringLiteral("名次"),
                           QStringLiteral("最高分"), QStringLiteral("最低分"), QStringLiteral("标准差")}));
    // The lines continue this section under the same heading, so they use up no number.
    return categoryLines(category);
}

// The lines of the 类别 side by side: for each unit its 人数, then per line
// 上线人数 and 上线率.
Status GaokaoChapter::categoryLines(const QString &category)
{
    ReportRows lines;
    // Lbsxb repeats a line for each unit it was counted in; grouping brings it down to one row per
    // line, still in stored order. That order decides the column pairs of the table.
    if (Status s = query(QStringLiteral("SELECT 线名, 分数 FROM Lbsxb WHERE 类别 = ? GROUP BY 线名, 分数 "
                                        "ORDER BY min(rowid)"),
                         {category}, &lines);
        !s)
        return s;
    if (lines.isEmpty()) {
        m_out.paragraph(QStringLiteral("%1没有设置分数线：可在“新高考选科设置”中为各类别添加分数线"
                                       "（如 本科线 430），再进行新高考分析。")
                            .arg(category));
        return Status::success();
    }
    ReportTable table;
    table.header = QStringList{m_units.header, QStringLiteral("人数")};
    QHash<QString, int> rowOf; // unit name → row of the table
    for (int l = 0; l < lines.rowCount(); ++l) {
        // A line reads as the office wrote it: 520, 452.5.
        table.header << QStringLiteral("%1（%2分）上线人数").arg(lines.text(l, 0)).arg(lines.value(l, 1).toDouble())
                     << QStringLiteral("上线率(%)");
        ReportRows rows;
        if (Status s = unitRows(QStringLiteral("人数, 上线人数, 上线率"), QStringLiteral("Lbsxb"),
                                QStringLiteral("类别 = ? AND 线名 = ?"), {category, lines.text(l, 0)}, &rows);
            !s)
            return s;
        for (int r = 0; r < rows.rowCount(); ++r) {
            const QString unit = rows.text(r, 0);
            // The first line that mentions a unit creates its row, with 人数 and two empty cells for
            // each line. A unit that has no record for some other line keeps those cells empty.
            if (!rowOf.contains(unit)) {
                rowOf.insert(unit, int(table.rows.size()));
                table.rows << (QStringList{unit, reportCell(rows, r, 1)} + QStringList(2 * lines.rowCount()));
            }
            // The reference is taken after the append above, because an append may move the rows
            // in memory.
            QStringList &line = table.rows[rowOf.value(unit)];
            // Line l owns columns 2 + 2l and 3 + 2l, behind the name and 人数. With three lines a
            // row has 8 cells, and the last line (l = 2) fills columns 6 and 7.
            line[2 + 2 * l] = reportCell(rows, r, 2);
            line[3 + 2 * l] = reportCell(rows, r, 3);
        }
    }
    m_out.paragraph(QStringLiteral("上线人数是总分达到本类别分数线的学生，上线率是上线人数占本类别人数的百分比："));
    m_out.table(table);
    return Status::success();
}

// Lists the combinations of the school, or of the region where the report has no school, then
// draws their chart. With no rows it returns before the heading.
Status GaokaoChapter::categoryCombinations(const QString &category)
{
    ReportRows rows;
    const QString scope = m_out.schoolReport() ? m_out.school() : gaokaoRegionName();
    if (m_out.schoolReport()) {
        // The school's rows are joined to the region's rows of the same category and combination,
        // to show both shares side by side. LEFT JOIN keeps a combination of the school even where
        // the region has no matching row. The region is bound first because its placeholder stands
        // in the join, ahead of the WHERE clause.
        if (Status s = query(QStringLiteral("SELECT t.组合, t.人数, t.占比, r.占比, t.总分平均分, r.总分平均分 "
                                            "FROM Zhtjb t LEFT JOIN Zhtjb r ON r.学校 = ? AND r.类别 = t.类别 "
                                            "AND r.组合 = t.组合 WHERE t.学校 = ? AND t.类别 = ? ORDER BY t.rowid"),
                             {gaokaoRegionName(), scope, category}, &rows);
            !s)
            return s;
    } else if (Status s = query(QStringLiteral("SELECT 组合, 人数, 占比, 总分平均分 FROM Zhtjb "
                                               "WHERE 学校 = ? AND 类别 = ? ORDER BY rowid"),
                                {scope, category}, &rows);
               !s) {
        return s;
    }
    if (rows.isEmpty())
        return Status::success(); // the totals section said the school has none
    heading(QStringLiteral("%1：选科组合").arg(category));
    if (m_out.schoolReport()) {
        m_out.paragraph(QStringLiteral("“占比”是该组合人数占本校（全片占比：占全片）有选科记录学生的百分比。"));
        m_out.table(reportTable(rows, {QStringLiteral("组合"), QStringLiteral("人数"), QStringLiteral("占比(%)"),
                                       QStringLiteral("全片占比(%)"), QStringLiteral("总分平均分"),
                                       QStringLiteral("全片总分平均分")}));
    } else {
        m_out.paragraph(QStringLiteral("“占比”是该组合人数占全片有选科记录学生的百分比。"));
        m_out.table(reportTable(rows, {QStringLiteral("组合"), QStringLiteral("人数"), QStringLiteral("占比(%)"),
                                       QStringLiteral("总分平均分")}));
    }
    CombinationChartRequest request;
    request.school = m_out.school();
    request.category = category;
    ColouredBars bars;
    // A Status is true on success. When the chart cannot be loaded, its message takes the chart's
    // place and the function still succeeds, so the sections after it are written.
    if (Status s = loadCombinationChart(m_out.db(), request, &bars); s)
        m_out.chart(bars);
    else
        m_out.paragraph(reportParagraph(s));
    return Status::success();
}

// Works in two halves: the region's bands, shown in both kinds of report, and then the grade
// counts per unit, which are left out when the school has no taker of the subject.
Status GaokaoChapter::subjectGrades(const QString &subject)
{
    heading(QStringLiteral("%1：赋分区间与等级人数").arg(subject));
    // One column list serves both the region's and the school's query, so a cell number means the
    // same figure in both. The school's sentence uses only the first four.
    const QString figures = QStringLiteral("选考人数, 实考人数, 原始平均分, 赋分平均分, 最高赋分, 最低赋分");
    ReportRows region;
    if (Status s =
            query(QStringLiteral("SELECT %1 FROM Ffkmtjb WHERE 科目 = ? AND 学校 = ? AND 班级 IS NULL").arg(figures),
                  {subject, gaokaoRegionName()}, &region);
        !s)
        return s;
    QString summary;
    if (!region.isEmpty())
        summary = QStringLiteral("全片选考%1 %2 人，实考 %3 人，原始平均分 %4，赋分平均分 %5，赋分最高 %6、最低 %7。")
                      .arg(subject, reportCell(region, 0, 0), reportCell(region, 0, 1), reportCell(region, 0, 2),
                           reportCell(region, 0, 3), reportCell(region, 0, 4), reportCell(region, 0, 5));
    // Starts out true for a region's report, which has no school to test, so the second half is
    // written there.
    bool ownTakers = !m_out.schoolReport();
    if (m_out.schoolReport()) {
        ReportRows own;
        if (Status s = schoolRow(figures, QStringLiteral("Ffkmtjb"), QStringLiteral("科目 = ?"), {subject}, &own); !s)
            return s;
        ownTakers = !own.isEmpty();
        summary += ownTakers ? QStringLiteral("本校选考 %1 人，实考 %2 人，原始平均分 %3，赋分平均分 %4。")
                                   .arg(reportCell(own, 0, 0), reportCell(own, 0, 1), reportCell(own, 0, 2),
                                        reportCell(own, 0, 3))
                             : QStringLiteral("本校没有选考%1的学生。").arg(subject);
    }
    m_out.paragraph(summary);

    ReportRows bands;
    // The order by 序号 also settles the order of the grade columns in the second table.
    if (Status s = query(QStringLiteral("SELECT 等级, 规定比例, 人数, 实际比例, 原始分上限, 原始分下限, 赋分上限, "
                                        "赋分下限 FROM Ffqjb WHERE 科目 = ? ORDER BY 序号"),
                         {subject}, &bands);
        !s)
        return s;
    m_out.paragraph(
        QStringLiteral("赋分区间：全片实考学生按原始分从高到低依规定比例划分等级，等级内的原始分按比例换算到"
                       "该等级的赋分区间（四舍五入到整数）；没有学生的等级原始分区间为空。"));
    m_out.table(
        reportTable(bands, {QStringLiteral("等级"), QStringLiteral("规定比例(%)"), QStringLiteral("人数"),
                            QStringLiteral("实际比例(%)"), QStringLiteral("原始分上限"), QStringLiteral("原始分下限"),
                            QStringLiteral("赋分上限"), QStringLiteral("赋分下限")}));
    if (!ownTakers)
        return Status::success();

    // 等级人数 side by side: a row per unit, a column per grade.
    ReportRows taken, counts;
    // These rows decide which units the table shows and in what order; the counts read next only
    // fill cells.
    if (Status s = unitRows(QStringLiteral("实考人数"), QStringLiteral("Ffkmtjb"), QStringLiteral("科目 = ?"),
                            {subject}, &taken);
        !s)
        return s;
    if (Status s = unitRows(QStringLiteral("等级, 人数"), QStringLiteral("Djrsb"), QStringLiteral("科目 = ?"),
                            {subject}, &counts);
        !s)
        return s;
    ReportTable table;
    table.header = QStringList{m_units.header, QStringLiteral("实考人数")};
    QHash<QString, int> gradeColumn;
    for (int g = 0; g < bands.rowCount(); ++g) {
        // The header's size before the append is the number of the new column: 2 for the first
        // grade, after the name and 实考人数.
        gradeColumn.insert(bands.text(g, 0), int(table.header.size()));
        table.header << bands.text(g, 0);
    }
    QHash<QString, int> rowOf;
    for (int r = 0; r < taken.rowCount(); ++r) {
        rowOf.insert(taken.text(r, 0), int(table.rows.size()));
        QStringList line{taken.text(r, 0), reportCell(taken, r, 1)};
        // Each grade starts at 0, so a unit without a record for a grade shows 0 and not a blank.
        for (int g = 0; g < bands.rowCount(); ++g)
            line << QStringLiteral("0");
        table.rows << line;
    }
    for (int r = 0; r < counts.rowCount(); ++r) {
        // Places a count by name: for (一中, B, 12), with B as the second grade, 12 goes into column
        // 3 of 一中's row. constFind adds nothing to the hashes, and a count whose unit or grade has
        // no place in the table is passed over.
        const auto row = rowOf.constFind(counts.text(r, 0));
        const auto column = gradeColumn.constFind(counts.text(r, 1));
        if (row != rowOf.constEnd() && column != gradeColumn.constEnd())
            table.rows[*row][*column] = reportCell(counts, r, 2);
    }
    m_out.paragraph(QStringLiteral("各等级人数（各等级占实考人数的比例见“新高考分析表”的等级人数表）："));
    m_out.table(table);
    return Status::success();
}

} // namespace

Status writeGaokaoChapter(ReportSection &out)
{
    // A new object for each call starts the headings at 1 again.
    return GaokaoChapter(out).write();
}

} // namespace tessarin
