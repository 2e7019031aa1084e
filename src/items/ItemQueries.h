#pragma once

#include "query/ResultQueries.h"

#include <optional>

namespace tessarin {

// The tables of the paper analysis as the window's tabs and `query items`
// show them: 试卷, 小题, 单位, 选项, 知识点, 核对 (itemResultTables order).
enum class ItemView { Paper, Items, Units, Options, Points, Checks };

const QList<ItemView> &itemViews();
QString itemViewTitle(ItemView view);
QString itemViewTable(ItemView view);
std::optional<ItemView> itemViewNamed(const QString &title);
// Whether the school filter applies (the views with a 学校 column).
bool itemViewFiltersBySchool(ItemView view);

// Empty or "全部": every subject (school). A school's 知识点 rows come with
// the region's, which they are compared with.
struct ItemFilter
{
    QString subject;
    QString school;
};

// The view's rows in stored order; a table not made yet reads nothing.
Status queryItems(Database &db, ItemView view, const ItemFilter &filter, QueryResult *out);

} // namespace tessarin
