#pragma once

#include "query/ResultQueries.h"

#include <optional>

namespace tessarin {

// The four tables of the last comparison as the window's tabs and
// `query compare` show them, in stored order (Grjtb by 本次片名次).
enum class ComparisonItem {
    Personal,  // 个人 (Grjtb)
    Schools,   // 学校 (Xjtb)
    Classes,   // 班级 (Bjtb)
    Unmatched, // 未匹配 (Wppb)
};

QStringList comparisonItemNames();
std::optional<ComparisonItem> comparisonItemNamed(const QString &name);
QString comparisonItemName(ComparisonItem item);
QString comparisonItemTable(ComparisonItem item);

// The rows of `item`, of one school when `school` is neither empty nor "全部".
// No comparison yet reads nothing (QueryResult::Outcome::NothingToRead).
Status queryComparison(Database &db, ComparisonItem item, const QString &school, QueryResult *out);

} // namespace tessarin
