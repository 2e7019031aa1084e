/*
 * Reads the stored result tables of the paper analysis for display. A view's enum value picks its
 * entry in itemResultTables, which supplies title and table name, and queryItems turns the filter
 * into a parameterised WHERE clause before it opens the rows.
 */
#include "items/ItemQueries.h"

#include "items/ItemTables.h"
#include "store/Database.h"
#include "store/SqlIdentifier.h"

namespace tessarin {

namespace {

bool restricts(const QString &choice)
{
    return !choice.isEmpty() && choice != allChoice();
}

} // namespace

const QList<ItemView> &itemViews()
{
    static const QList<ItemView> views{ItemView::Paper,   ItemView::Items,  ItemView::Units,
                                       ItemView::Options, ItemView::Points, ItemView::Checks};
    return views;
}

QString itemViewTitle(ItemView view)
{
    // The enum value is used as an index, so ItemView and itemResultTables must keep the same
    // order; no bounds are checked.
    return itemResultTables()[int(view)].title;
}

QString itemViewTable(ItemView view)
{
    return itemResultTables()[int(view)].name;
}

std::optional<ItemView> itemViewNamed(const QString &title)
{
    for (const ItemView view : itemViews()) {
        if (itemViewTitle(view) == title)
            return view;
    }
    return std::nullopt;
}

bool itemViewFiltersBySchool(ItemView view)
{
    return view == ItemView::Units || view == ItemView::Points || view == ItemView::Checks;
}

Status queryItems(Database &db, ItemView view, const ItemFilter &filter, QueryResult *out)
{
    *out = {};
    const QString table = itemViewTable(view);
    // *out has been reset by now, so a missing table leaves no rows of an earlier query behind.
    if (!db.tableExists(table))
        return Status::success();
    QStringList conditions;
    QVariantList params;
    if (restricts(filter.subject)) {
        conditions << QStringLiteral("科目 = ?");
        params << filter.subject;
    }
    // Views without a 学校 column must skip this filter, since its condition would name a column
    // they lack.
    if (itemViewFiltersBySchool(view) && restricts(filter.school)) {
        if (view == ItemView::Points) {
            // The region's rows carry its name as 学校 and no 班级. Two parameters are bound, in the
            // order of the placeholders.
            conditions << QStringLiteral("(学校 = ? OR (学校 = ? AND 班级 IS NULL))");
            params << filter.school << wholeRegionName();
        } else {
            conditions << QStringLiteral("学校 = ?");
            params << filter.school;
        }
    }
    ListingSource source{quoteIdentifier(table),
                         QStringLiteral("*"),
                         conditions.isEmpty() ? QString()
                                              : QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND ")),
                         params,
                         {},
                         false,
                         false};
    if (Status s = KeyedRows::open(db, std::move(source), &out->rows); !s)
        return s;
    out->outcome = out->rows.isEmpty() ? QueryResult::Outcome::NoRows : QueryResult::Outcome::Rows;
    return Status::success();
}

} // namespace tessarin
