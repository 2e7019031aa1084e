#pragma once

#include "store/Subjects.h"
#include "store/TableLayout.h"

#include <QList>
#include <QString>

namespace tessarin {

// The result tables of the quality analysis, in the order they are listed,
// exported and shown: each with its title (the sheet of the export, the tab
// of the window).
struct QualityTable
{
    QString name;  // Pzlfxb, Xzlfxb, Bzlfxb, Sxtjb, Ljsb, Bzfb
    QString title; // 全片, 学校, 班级, 上线统计, 临界生, 标准分
};
const QList<QualityTable> &qualityTables();

// The layouts the run writes. Counts are integers; means, spreads and rates
// NUMERIC(…,2); highest, lowest, totals and gaps keep the scores' one decimal.
TableLayout regionQualityLayout();                            // Pzlfxb
TableLayout schoolQualityLayout();                            // Xzlfxb
TableLayout classQualityLayout();                             // Bzlfxb
TableLayout standardScoreLayout(const SubjectList &subjects); // Bzfb
// In a 新高考 exam (`byCategory`) both begin with 类别: each student is
// counted against his own 类别's lines.
TableLayout lineCountLayout(bool byCategory = false); // Sxtjb
TableLayout nearLineLayout(bool byCategory = false);  // Ljsb

// The name of the total in 科目 and of its column in Bzfb.
inline QString totalName()
{
    return QStringLiteral("总分");
}
// The 学校 of the region's rows in Sxtjb.
inline QString regionName()
{
    return QStringLiteral("全片");
}

} // namespace tessarin
