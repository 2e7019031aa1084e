/*
 * Defines the columns of the 新高考 settings and result tables as text that TableLayout::parse turns
 * into layouts. Most layouts are fixed; the one for Xkcjb grows with the subjects of the exam. The
 * list of result tables carries the same table names as the layouts below it, so a renamed table
 * must be changed in both places.
 */
#include "gaokao/GaokaoTables.h"

namespace tessarin {

TableLayout subjectCategoryLayout()
{
    return TableLayout::parse(QStringLiteral("Xkszb"), QStringLiteral("科目名称 varchar(10),科目类别 varchar(2)"));
}

// 比例 with two decimals matches percentHundredths: 1500 there is 15.00 here. The 赋分 limits are
// whole points.
TableLayout gradeRuleLayout()
{
    return TableLayout::parse(
        QStringLiteral("Ffszb"),
        QStringLiteral("序号 short,等级 varchar(4),比例 NUMERIC(5,2),赋分上限 short,赋分下限 short"));
}

// One decimal is enough for CategoryLine::tenths, where 4805 stands for 480.5.
TableLayout categoryLineLayout()
{
    return TableLayout::parse(QStringLiteral("Lbfsxb"),
                              QStringLiteral("类别 varchar(10),线名 varchar(10),分数 NUMERIC(5,1)"));
}

// computeGaokaoStudents reads these three columns by name, and leaves 考号 it cannot find in the
// score table aside.
TableLayout selectionLayout()
{
    return TableLayout::parse(QStringLiteral("Xkb"),
                              QStringLiteral("考号 varchar(20),类别 varchar(10),组合 varchar(20)"));
}

// The list is built on the first call and lives until the program ends, so callers may keep the
// reference.
const QList<GaokaoResultTable> &gaokaoResultTables()
{
    static const QList<GaokaoResultTable> tables{
        {QStringLiteral("Xkcjb"), QStringLiteral("成绩"), QStringLiteral("新高考成绩表")},
        {QStringLiteral("Ffqjb"), QStringLiteral("区间"), QStringLiteral("赋分区间表")},
        {QStringLiteral("Lbtjb"), QStringLiteral("类别"), QStringLiteral("类别统计表")},
        {QStringLiteral("Lbsxb"), QStringLiteral("上线"), QStringLiteral("类别上线表")},
        {QStringLiteral("Zhtjb"), QStringLiteral("组合"), QStringLiteral("组合统计表")},
        {QStringLiteral("Ffkmtjb"), QStringLiteral("科目"), QStringLiteral("赋分科目统计表")},
        {QStringLiteral("Djrsb"), QStringLiteral("等级"), QStringLiteral("等级人数表")},
        {QStringLiteral("Xkjcb"), QStringLiteral("核对"), QStringLiteral("选科核对表")},
    };
    return tables;
}

// Student texts as wide as the score table's; totals of 750 with the halves
// raw scores may carry; ranks and counts for a region of any size.
TableLayout gaokaoScoreLayout(const SubjectList &subjects, const QStringList &converted)
{
    // The fixed student columns come first; the columns that depend on the exam are appended after
    // them in the order of the arguments.
    TableLayout layout = TableLayout::parse(QStringLiteral("Xkcjb"),
                                            QStringLiteral("考号 varchar(10),姓名 varchar(6),学校 varchar(10),"
                                                           "班级 varchar(5),类别 varchar(10),组合 varchar(20)"));
    for (const Subject &s : subjects)
        layout.columns.append({s.name, QStringLiteral("NUMERIC(5,1)")});
    // Two columns per converted subject: 化学 adds 化学等级 and 化学赋分. The grade is as wide as 等级 in
    // Ffszb, and the 赋分 is a whole number.
    for (const QString &name : converted) {
        layout.columns.append({name + QStringLiteral("等级"), QStringLiteral("varchar(4)")});
        layout.columns.append({name + QStringLiteral("赋分"), QStringLiteral("short")});
    }
    // Parsed without a table name because only its columns are taken over.
    const TableLayout tail = TableLayout::parse(
        QString(),
        QStringLiteral("原始总分 NUMERIC(6,1),总分 NUMERIC(6,1),片名次 integer,校名次 integer,班名次 integer"));
    layout.columns.append(tail.columns);
    return layout;
}

// Equal scores share a grade, so 实际比例 can differ from 规定比例. The raw bounds keep one decimal, while
// the 赋分 bounds are whole.
TableLayout gradeBandLayout()
{
    return TableLayout::parse(QStringLiteral("Ffqjb"),
                              QStringLiteral("科目 varchar(10),序号 short,等级 varchar(4),规定比例 NUMERIC(5,2),"
                                             "人数 integer,实际比例 NUMERIC(5,2),原始分上限 NUMERIC(5,1),"
                                             "原始分下限 NUMERIC(5,1),赋分上限 short,赋分下限 short"));
}

// Averages and deviation carry two decimals and still leave four digits before the point, enough
// for a total.
TableLayout categoryStatsLayout()
{
    return TableLayout::parse(QStringLiteral("Lbtjb"),
                              QStringLiteral("类别 varchar(10),学校 varchar(10),班级 varchar(5),人数 integer,"
                                             "平均分 NUMERIC(6,2),最高分 NUMERIC(6,1),最低分 NUMERIC(6,1),"
                                             "标准差 NUMERIC(6,2),名次 integer"));
}

// 分数 has the same type as in Lbfsxb, so a line's score fits unchanged.
TableLayout categoryLineStatsLayout()
{
    return TableLayout::parse(QStringLiteral("Lbsxb"),
                              QStringLiteral("类别 varchar(10),线名 varchar(10),分数 NUMERIC(5,1),学校 varchar(10),"
                                             "班级 varchar(5),人数 integer,上线人数 integer,上线率 NUMERIC(5,2)"));
}

// Rows go down to the school only; there is no 班级 column.
TableLayout combinationStatsLayout()
{
    return TableLayout::parse(QStringLiteral("Zhtjb"),
                              QStringLiteral("学校 varchar(10),类别 varchar(10),组合 varchar(20),人数 integer,"
                                             "占比 NUMERIC(5,2),总分平均分 NUMERIC(6,2)"));
}

// 选考人数 and 实考人数 differ when a student chose the subject but has no score in it.
TableLayout convertedSubjectLayout()
{
    return TableLayout::parse(QStringLiteral("Ffkmtjb"),
                              QStringLiteral("科目 varchar(10),学校 varchar(10),班级 varchar(5),选考人数 integer,"
                                             "实考人数 integer,原始平均分 NUMERIC(6,2),赋分平均分 NUMERIC(6,2),"
                                             "最高赋分 short,最低赋分 short"));
}

// 等级 is part of what identifies a row, so one subject and unit can take a row per grade.
TableLayout gradeCountLayout()
{
    return TableLayout::parse(QStringLiteral("Djrsb"),
                              QStringLiteral("科目 varchar(10),学校 varchar(10),班级 varchar(5),等级 varchar(4),"
                                             "人数 integer,比例 NUMERIC(5,2)"));
}

// 问题 is wide because a message may join several subject names. A student with two problems needs
// two rows.
TableLayout selectionCheckLayout()
{
    return TableLayout::parse(QStringLiteral("Xkjcb"),
                              QStringLiteral("考号 varchar(10),姓名 varchar(6),学校 varchar(10),班级 varchar(5),"
                                             "问题 varchar(200)"));
}

} // namespace tessarin
