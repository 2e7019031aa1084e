/*
 * Maps comparison items to display names and stored tables, and opens a table's rows for listing.
 * Names and tables are both found by the enum's integer value, so the enumerators, kItems and
 * comparisonTableNames() must keep one order; a value outside the list gives an empty string.
 */
#include "compare/ComparisonQueries.h"

#include "compare/ComparisonTables.h"
#include "store/Database.h"
#include "store/SqlIdentifier.h"

namespace tessarin {

namespace {

struct ItemEntry
{
    ComparisonItem item;
    const char *name;
};
constexpr ItemEntry kItems[] = {
    {ComparisonItem::Personal, "个人"},
    {ComparisonItem::Schools, "学校"},
    {ComparisonItem::Classes, "班级"},
    {ComparisonItem::Unmatched, "未匹配"},
};

} // namespace

QStringList comparisonItemNames()
{
    QStringList names;
    for (const ItemEntry &entry : kItems)
        names << QString::fromUtf8(entry.name);
    return names;
}

std::optional<ComparisonItem> comparisonItemNamed(const QString &name)
{
    // Exact comparison: a name with extra spaces or a different spelling gives nullopt.
    for (const ItemEntry &entry : kItems) {
        if (name == QString::fromUtf8(entry.name))
            return entry.item;
    }
    return std::nullopt;
}

QString comparisonItemName(ComparisonItem item)
{
    return comparisonItemNames().value(int(item));
}

QString comparisonItemTable(ComparisonItem item)
{
    return comparisonTableNames().value(int(item));
}

Status queryComparison(Database &db, ComparisonItem item, const QString &school, QueryResult *out)
{
    *out = QueryResult();
    // The reset of `out` comes first, so a missing table returns success with a default result and
    // no rows left from an earlier query.
    const QString table = comparisonItemTable(item);
    if (!db.tableExists(table))
        return Status::success();
    // Stored order: Grjtb is written by 本次片名次 with empty ranks last.
    ListingSource source{quoteIdentifier(table), QStringLiteral("*"), {}, {}, {}, false, false};
    // The school is bound as a parameter, so quotes in its name cannot alter the SQL.
    if (!school.isEmpty() && school != allChoice()) {
        source.condition = QStringLiteral(" WHERE 学校 = ?");
        source.params << school;
    }
    if (Status s = KeyedRows::open(db, std::move(source), &out->rows); !s)
        return s;
    out->outcome = out->rows.isEmpty() ? QueryResult::Outcome::NoRows : QueryResult::Outcome::Rows;
    return Status::success();
}

} // namespace tessarin
