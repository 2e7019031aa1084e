#pragma once

#include "query/ResultQueries.h"

#include <optional>

namespace tessarin {

// The tables of the last value-added evaluation as `query value-added` and the
// window's tabs show them, in stored order.
enum class ValueAddedView {
    Units,       // 单位 (Zzpjb)
    Models,      // 模型 (Zzmxb)
    Students,    // 学生 (Zzxsb)
    Transitions, // 转移 (Zzzyb)
};

QStringList valueAddedViewNames();
std::optional<ValueAddedView> valueAddedViewNamed(const QString &name);

// Filters: each empty or "全部" means all. The level is 学校, 班级 or 教师
// (转移: 全片, 学校 or 班级); the students have no level, the models no school.
struct ValueAddedFilter
{
    QString subject, level, school;
};

// The rows of `view` under `filter`. No evaluation yet reads nothing
// (QueryResult::Outcome::NothingToRead); a level the view does not have, or a
// filter it does not take, is refused with a message.
Status queryValueAdded(Database &db, ValueAddedView view, const ValueAddedFilter &filter, QueryResult *out);

} // namespace tessarin
