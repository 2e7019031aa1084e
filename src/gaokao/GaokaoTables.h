#pragma once

#include "store/Subjects.h"
#include "store/TableLayout.h"

#include <QList>
#include <QString>

namespace tessarin {

// The settings of a 新高考 exam.
TableLayout subjectCategoryLayout(); // Xkszb: each subject's 科目类别
TableLayout gradeRuleLayout();       // Ffszb: the grades and their 赋分
TableLayout categoryLineLayout();    // Lbfsxb: admission lines per 类别
TableLayout selectionLayout();       // Xkb: each student's 类别 and 组合

// The result tables of the 新高考 analysis, in the order they are listed,
// exported and queried, each with the view name of `query gaokao` and its
// caption (the export's sheet).
struct GaokaoResultTable
{
    QString name;    // Xkcjb, Ffqjb, Lbtjb, Lbsxb, Zhtjb, Ffkmtjb, Djrsb, Xkjcb
    QString view;    // 成绩, 区间, 类别, 上线, 组合, 科目, 等级, 核对
    QString caption; // 新高考成绩表, 赋分区间表, …
};
const QList<GaokaoResultTable> &gaokaoResultTables();

// Xkcjb: the student columns, each subject's raw score, 等级 and 赋分 of each
// converted subject (`converted`, in subject order), the totals and ranks.
TableLayout gaokaoScoreLayout(const SubjectList &subjects, const QStringList &converted);
TableLayout gradeBandLayout();         // Ffqjb
TableLayout categoryStatsLayout();     // Lbtjb
TableLayout categoryLineStatsLayout(); // Lbsxb
TableLayout combinationStatsLayout();  // Zhtjb
TableLayout convertedSubjectLayout();  // Ffkmtjb
TableLayout gradeCountLayout();        // Djrsb
TableLayout selectionCheckLayout();    // Xkjcb

// The 学校 of the region's rows.
inline QString gaokaoRegionName()
{
    return QStringLiteral("全片");
}

} // namespace tessarin
