/*
 * Writes the report chapter on value added from the stored evaluation, for the whole region or for
 * one school. The entry point at the end first reads the record, the subjects and whether the
 * figures are still current, and only then opens the chapter, so an exam without an evaluation
 * gets no empty heading. The method and the cautions frame both forms; between them come tables, a
 * ranking chart and class details for one main subject, and a grid of all subjects. Tables pair
 * query columns with headings by position, so the two must be changed together.
 */
#include "compare/ValueAddedReport.h"

#include "compare/ValueAddedCharts.h"
#include "compare/ValueAddedEvaluation.h"
#include "compare/ValueAddedTables.h"

namespace tessarin {

namespace {

// Month and day have no leading zero, hour and minute do: 2024年3月5日 08:05.
const QString kTime = QStringLiteral("yyyy年M月d日 hh:mm");

// The subjects evaluated, in stored order (总分 last when it was).
Status evaluatedSubjects(ReportSection &out, QStringList *subjects)
{
    ReportRows rows;
    if (Status s = out.query(QStringLiteral("SELECT DISTINCT 科目 FROM Zzmxb ORDER BY rowid"), {}, &rows); !s)
        return s;
    for (int r = 0; r < rows.rowCount(); ++r)
        *subjects << rows.text(r, 0);
    return Status::success();
}

void writeMethod(ReportSection &out, const ValueAddedRecord &record)
{
    // The first arg call fills %1 to %3 in one pass; the second then fills the lowest placeholder
    // left, %4.
    out.paragraph(QStringLiteral("本章把本次考试与“%1”比较（按%2匹配两次考试的学生，%3评价）。一个学校、班级或教师"
                                 "少于 %4 名匹配的学生时不作评价，记为“人数不足”。")
                      .arg(record.earlierName, record.key, record.time.toString(kTime))
                      .arg(record.minimum));
    // With r = 0.8, a student at 1.5 last time is expected at 1.2; a score of 1.0 this time leaves
    // a residual of -0.2, though it is still above the average.
    out.paragraph(QStringLiteral(
        "方法：只看两次考试都有分数的学生。每名学生两次的分数先换成标准分（高出或低于全片平均多少个标准差）；"
        "全片学生上次与本次标准分的相关系数 r 给出每人本次的预期标准分 r × 上次标准分，本次标准分减去预期标准分"
        "就是他的残差：正数表示他这次考得比上次的成绩所预示的好。一个单位的“增值”是它的学生残差的平均数，"
        "“增值分”把它换算成本次考试的分数。"));
    // An interval from -0.05 to 0.20 crosses 0 and reads as 符合预期, even though its middle is
    // positive. The last sentence is the key to the ranking chart, so it has to change with the
    // way the chart is drawn.
    out.paragraph(QStringLiteral(
        "“下限”和“上限”围出增值的 95% 区间：下限大于 0 时评为“显著高于预期”，上限小于 0 时评为“显著低于预期”，"
        "区间跨过 0 时评为“符合预期”。“收缩增值”按多层模型把人数少、波动大的单位向 0 拉近，比增值更稳；"
        "排序图中的竖线是区间，圆点是增值，方块是收缩增值。"));
}

void writeCautions(ReportSection &out)
{
    out.paragraph(QStringLiteral("使用这些数字时请注意："));
    out.paragraph(QStringLiteral(
        "一、增值是估计，不是定论：它带着区间，区间跨过 0 的单位与预期的差别可能只是偶然；相邻的名次不必区分高下。"));
    // For example, with r = 0.7 a student at 2.0 last time is expected at 1.4, so the drop of 0.6
    // does not count against the school.
    out.paragraph(QStringLiteral(
        "二、向平均数回归：上次特别好（或特别差）的学生，这次往往更靠近平均，这一部分已由预期标准分扣除，"
        "但两次考试的难度和内容不同，仍会留下一些偏差。"));
    out.paragraph(QStringLiteral(
        "三、小的单位：人数少的班级和教师的增值起伏大，区间宽，少于最少人数的不作评价；比较时请看收缩增值和区间。"
        "增值只说明两次考试之间分数的变化，不能说明变化的全部原因。"));
}

// 增值 of each unit and subject with a short mark of its 评价.
ReportTable verdictTable(const ReportRows &rows, const QString &unitColumn, const QStringList &subjects)
{
    // Expects the columns unit, subject, 增值, 评价 in that order. Units keep the order in which they
    // first appear, so the table follows the stored order of the query.
    QStringList units;
    for (int r = 0; r < rows.rowCount(); ++r) {
        if (!units.contains(rows.text(r, 0)))
            units << rows.text(r, 0);
    }
    ReportTable table;
    table.header = QStringList{unitColumn} + subjects;
    for (const QString &unit : units) {
        QStringList line{unit};
        for (const QString &subject : subjects) {
            QString value;
            // A subject without a row for this unit leaves its cell blank, which keeps the later
            // columns under their headings. Should a unit and subject occur twice, the last row
            // wins.
            for (int r = 0; r < rows.rowCount(); ++r) {
                if (rows.text(r, 0) != unit || rows.text(r, 1) != subject)
                    continue;
                const QString verdict = rows.text(r, 3);
                // 符合预期 gets no mark, as does any other verdict not listed. The mark brings its own
                // leading space, so a cell of 0.31 judged 显著高于预期 becomes "0.31 高".
                const QString mark = verdict == QStringLiteral("显著高于预期")   ? QStringLiteral(" 高")
                                     : verdict == QStringLiteral("显著低于预期") ? QStringLiteral(" 低")
                                     : verdict == QStringLiteral("人数不足")     ? QStringLiteral(" 少")
                                                                                 : QString();
                value = reportCell(rows, r, 2) + mark;
            }
            line << value;
        }
        table.rows << line;
    }
    return table;
}

// Explains the marks set in verdictTable and stands above both grids, the region's and the
// school's; a new or changed mark must be entered here too.
const QString kVerdictLegend =
    QStringLiteral("表中数字为增值（标准分）：“高”为显著高于预期，“低”为显著低于预期，“少”为人数不足未作评价。");

Status writeRanking(ReportSection &out, const QString &subject, ValueAddedUnits units, const QString &school)
{
    // A ranking that cannot be loaded does not stop the report: its message takes the chart's
    // place as a paragraph, and the result is success either way.
    RankedEstimates ranking;
    if (Status s = loadValueAddedRanking(out.db(), subject, units, school, &ranking); s)
        out.chart(ranking);
    else
        out.paragraph(reportParagraph(s));
    return Status::success();
}

Status writeClasses(ReportSection &out, const QString &school, const QString &subject)
{
    ReportRows rows;
    if (Status s = out.query(QStringLiteral("SELECT 班级, 匹配人数, 入口平均分, 出口平均分, 增值, 下限, 上限, 增值分, "
                                            "收缩增值, 评价 FROM Zzpjb WHERE 科目 = ? AND 层级 = '班级' AND 学校 = ? "
                                            "ORDER BY rowid"),
                             {subject, school}, &rows);
        !s)
        return s;
    // Checked before the lead-in line is written, so a school without class rows in this subject
    // leaves neither a title nor an empty table.
    if (rows.isEmpty())
        return Status::success();
    out.paragraph(QStringLiteral("%1各班（%2）：").arg(school, subject));
    out.table(reportTable(rows, {QStringLiteral("班级"), QStringLiteral("人数"), QStringLiteral("入口均分"),
                                 QStringLiteral("出口均分"), QStringLiteral("增值"), QStringLiteral("下限"),
                                 QStringLiteral("上限"), QStringLiteral("增值分"), QStringLiteral("收缩增值"),
                                 QStringLiteral("评价")}));
    return Status::success();
}

Status writeRegion(ReportSection &out, const QStringList &subjects, const QString &main)
{
    ReportRows schools;
    // The school must stay the first column: the loop over the classes below reads the names from
    // it.
    if (Status s = out.query(QStringLiteral("SELECT 学校, 匹配人数, 匹配率, 入口平均分, 出口平均分, 增值, 下限, 上限, "
                                            "增值分, 收缩增值, 评价 FROM Zzpjb WHERE 科目 = ? AND 层级 = '学校' "
                                            "ORDER BY rowid"),
                             {main}, &schools);
        !s)
        return s;
    out.paragraph(QStringLiteral("各校%1的增值与评价：").arg(main));
    out.table(reportTable(schools, {QStringLiteral("学校"), QStringLiteral("人数"), QStringLiteral("匹配率(%)"),
                                    QStringLiteral("入口均分"), QStringLiteral("出口均分"), QStringLiteral("增值"),
                                    QStringLiteral("下限"), QStringLiteral("上限"), QStringLiteral("增值分"),
                                    QStringLiteral("收缩增值"), QStringLiteral("评价")}));
    // No school is named here because the ranking compares the schools with each other.
    if (Status s = writeRanking(out, main, ValueAddedUnits::Schools, {}); !s)
        return s;
    ReportRows all;
    // A second query is needed because the first holds the main subject only. Its columns are in
    // the order verdictTable reads them.
    if (Status s = out.query(
            QStringLiteral("SELECT 学校, 科目, 增值, 评价 FROM Zzpjb WHERE 层级 = '学校' ORDER BY rowid"), {}, &all);
        !s)
        return s;
    out.paragraph(QStringLiteral("各校各科的增值：") + kVerdictLegend);
    out.table(verdictTable(all, QStringLiteral("学校"), subjects));

    out.heading(2, QStringLiteral("各校各班的增值"));
    // Goes by the schools of the main subject, so a school with rows in other subjects only
    // appears in the grid above but gets no class table here.
    for (int r = 0; r < schools.rowCount(); ++r) {
        if (Status s = writeClasses(out, schools.text(r, 0), main); !s)
            return s;
    }
    return Status::success();
}

Status writeSchool(ReportSection &out, const QStringList &subjects, const QString &main)
{
    const QString school = out.school();
    ReportRows own;
    if (Status s = out.query(QStringLiteral("SELECT 科目, 匹配人数, 匹配率, 入口平均分, 出口平均分, 增值, 下限, 上限, "
                                            "增值分, 收缩增值, 评价 FROM Zzpjb WHERE 层级 = '学校' AND 学校 = ? "
                                            "ORDER BY rowid"),
                             {school}, &own);
        !s)
        return s;
    // Ends this part with a sentence instead of empty tables. It is a success, so the caller still
    // adds the cautions.
    if (own.isEmpty()) {
        out.paragraph(QStringLiteral("%1没有与上次考试匹配的学生，没有增值评价。").arg(school));
        return Status::success();
    }
    out.paragraph(QStringLiteral("%1各科的增值与评价：").arg(school));
    out.table(reportTable(own, {QStringLiteral("科目"), QStringLiteral("人数"), QStringLiteral("匹配率(%)"),
                                QStringLiteral("入口均分"), QStringLiteral("出口均分"), QStringLiteral("增值"),
                                QStringLiteral("下限"), QStringLiteral("上限"), QStringLiteral("增值分"),
                                QStringLiteral("收缩增值"), QStringLiteral("评价")}));
    // Class details and ranking cover the main subject only; the other subjects of the classes
    // follow in the grid below.
    if (Status s = writeClasses(out, school, main); !s)
        return s;
    if (Status s = writeRanking(out, main, ValueAddedUnits::ClassesOfSchool, school); !s)
        return s;
    ReportRows classes;
    // Here the class takes the unit column, where the region's grid has the school. Filtering by
    // school matters, since two schools may use the same class name and verdictTable would merge
    // them.
    if (Status s = out.query(QStringLiteral("SELECT 班级, 科目, 增值, 评价 FROM Zzpjb WHERE 层级 = '班级' AND 学校 = ? "
                                            "ORDER BY rowid"),
                             {school}, &classes);
        !s)
        return s;
    out.paragraph(QStringLiteral("%1各班各科的增值：").arg(school) + kVerdictLegend);
    out.table(verdictTable(classes, QStringLiteral("班级"), subjects));
    return Status::success();
}

} // namespace

QString valueAddedReportOutOfDateText()
{
    return QStringLiteral("注意：") + valueAddedOutOfDateMessage();
}

Status writeValueAddedChapter(ReportSection &out)
{
    std::optional<ValueAddedRecord> record;
    // Without a record the status returned is a success, so the report simply goes on without this
    // chapter.
    if (Status s = readValueAddedRecord(out.db(), &record); !s || !record)
        return s;
    QStringList subjects;
    if (Status s = evaluatedSubjects(out, &subjects); !s)
        return s;
    // Also guards the choice of the main subject below, where first() needs a list that is not
    // empty.
    if (subjects.isEmpty())
        return Status::success();
    // Reads the exam again: once for all the schools' reports of a package run.
    const QVariant current = out.remembered(QStringLiteral("value-added current"), [&] {
        bool yes = false;
        const Status s = valueAddedIsCurrent(out.db(), &yes);
        // The type of the variant carries the outcome: a bool is the answer, a string is the
        // message of a failed check.
        return s ? QVariant(yes) : QVariant(s.message());
    });
    // Must come before toBool below: a non-empty message generally converts to true, and a failed
    // check would then pass as a current evaluation.
    if (current.typeId() == QMetaType::QString)
        return Status::failure(current.toString());
    out.chapter(QStringLiteral("增值评价"));
    // Outdated figures are still shown, but the warning stands ahead of the method and all tables.
    if (!current.toBool())
        out.paragraph(valueAddedReportOutOfDateText());
    writeMethod(out, *record);
    // The total speaks for the whole exam; without it the first subject.
    const QString main = subjects.contains(QStringLiteral("总分")) ? QStringLiteral("总分") : subjects.first();
    // A failure from here on comes after the heading, so the section may already hold part of the
    // chapter when the status is returned.
    if (Status s = out.schoolReport() ? writeSchool(out, subjects, main) : writeRegion(out, subjects, main); !s)
        return s;
    writeCautions(out);
    return Status::success();
}

} // namespace tessarin
