#pragma once

#include "query/ResultQueries.h"

#include <optional>

namespace tessarin {

// The quality tables as the window's tabs and `query quality` show them.
enum class QualityView {
    Region,         // 全片 (Pzlfxb)
    School,         // 学校 (Xzlfxb)
    Class,          // 班级 (Bzlfxb)
    Lines,          // 上线统计 (Sxtjb)
    NearLine,       // 临界生 (Ljsb)
    StandardScores, // 标准分 (Bzfb)
};

const QList<QualityView> &qualityViews();
// The tab title (全片, 学校, 班级, 上线统计, 临界生, 标准分) and its table.
QString qualityViewTitle(QualityView view);
QString qualityViewTable(QualityView view);
// A view by its title; "上线" names 上线统计 as well.
std::optional<QualityView> qualityViewNamed(const QString &name);
// Whether the school (subject) filter applies to the view.
bool filtersBySchool(QualityView view);
bool filtersBySubject(QualityView view);

// Empty or "全部": every school (subject, 类别). The subject is a subject of
// the list or 总分; for 标准分 it keeps that one column of scores. The 类别
// applies to the tables that have one (上线统计 and 临界生 of a 新高考 exam).
struct QualityFilter
{
    QString school;
    QString subject;
    QString category;
};

// The view's rows in stored order (the order the run wrote them in). A table
// not made yet, or a subject outside the list for 标准分, reads nothing.
Status queryQuality(Database &db, const SubjectList &subjects, QualityView view, const QualityFilter &filter,
                    QueryResult *out);

} // namespace tessarin
