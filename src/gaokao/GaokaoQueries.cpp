/*
 * Maps a view's name and a set of filters to a selection on one result table. selectView does the
 * shared work: it finds the table, checks that it exists and turns the filters into a condition
 * with bound values. gaokaoViewQuery makes a statement of that selection, and gaokaoViewListing
 * opens a KeyedRows on it.
 */
#include "gaokao/GaokaoQueries.h"

#include "gaokao/GaokaoTables.h"
#include "store/Database.h"
#include "store/SqlIdentifier.h"

namespace tessarin {

namespace {

// The table of a view with the conditions of the filters: a filter on a
// column the table lacks is refused, or left out when `strict` is false.
struct ViewSelection
{
    QString table;
    QString condition; // " WHERE …" or empty
    QVariantList params;
};

// `strict` matters only for missing columns; an unknown view or a table not yet made fails either
// way.
Status selectView(Database &db, const QString &view, const GaokaoFilter &filter, bool strict, ViewSelection *out)
{
    *out = {};
    const GaokaoResultTable *table = nullptr;
    for (const GaokaoResultTable &t : gaokaoResultTables()) {
        if (t.view == view)
            table = &t;
    }
    if (!table)
        return Status::failure(
            QStringLiteral("没有“%1”这一项，可选：%2").arg(view, gaokaoViewNames().join(QStringLiteral("、"))));
    if (!db.tableExists(table->name))
        return Status::failure(QStringLiteral("还没有进行新高考分析（%1 不存在），请先分析！").arg(table->caption));
    const QStringList columns = db.columnNames(table->name);
    QStringList conditions;
    const struct
    {
        QString column;
        // Refers to the caller's string without copying it, so this array must not outlive
        // `filter`.
        const QString &value;
    } filters[] = {{QStringLiteral("类别"), filter.category},
                   {QStringLiteral("学校"), filter.school},
                   {QStringLiteral("班级"), filter.cls},
                   {QStringLiteral("科目"), filter.subject}};
    for (const auto &f : filters) {
        if (f.value.isEmpty())
            continue;
        if (!columns.contains(f.column)) {
            if (!strict)
                continue;
            return Status::failure(QStringLiteral("%1没有“%2”列，不能按它筛选！").arg(table->caption, f.column));
        }
        // Condition and value are appended together, so the nth ? belongs to the nth param.
        // Filters on 类别 and 科目 give 类别 = ? AND 科目 = ? with two params in that order.
        conditions << QStringLiteral("%1 = ?").arg(quoteIdentifier(f.column));
        out->params << f.value;
    }
    out->table = quoteIdentifier(table->name);
    if (!conditions.isEmpty())
        out->condition = QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    return Status::success();
}

} // namespace

QStringList gaokaoViewNames()
{
    QStringList names;
    for (const GaokaoResultTable &t : gaokaoResultTables())
        names << t.view;
    return names;
}

Status gaokaoViewQuery(Database &db, const QString &view, const GaokaoFilter &filter, QString *sql,
                       QVariantList *params)
{
    // Cleared before anything can fail, so a refusal leaves no old values in *params, while *sql
    // keeps what it held.
    params->clear();
    ViewSelection selection;
    if (Status s = selectView(db, view, filter, true, &selection); !s)
        return s;
    *sql = QStringLiteral("SELECT * FROM %1%2 ORDER BY rowid").arg(selection.table, selection.condition);
    *params = selection.params;
    return Status::success();
}

Status gaokaoViewListing(Database &db, const QString &view, const GaokaoFilter &filter, KeyedRows *out)
{
    ViewSelection selection;
    // A filter left out here does not show in the Status: a 学校 filter on a table without that
    // column succeeds and does not narrow the rows.
    if (Status s = selectView(db, view, filter, false, &selection); !s)
        return s;
    return KeyedRows::open(
        db,
        ListingSource{selection.table, QStringLiteral("*"), selection.condition, selection.params, {}, false, false},
        out);
}

} // namespace tessarin
