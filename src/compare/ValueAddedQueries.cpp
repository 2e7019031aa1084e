/*
 * Turns a view and its filters into one read of the view's table. A static list gives each view's
 * name, its levels and the filters it takes, and both the name lookups and the query work from it.
 * A query first refuses filters the view cannot take, then looks for the table, and only then
 * builds the conditions with bound values and opens the rows.
 */
#include "compare/ValueAddedQueries.h"

#include "compare/ValueAddedTables.h"
#include "store/Database.h"
#include "store/SqlIdentifier.h"

namespace tessarin {

namespace {

struct ViewEntry
{
    ValueAddedView view;
    const char *name;
    bool byLevel, bySchool;
    QStringList (*levels)();
};

QStringList unitLevels()
{
    return {QStringLiteral("学校"), QStringLiteral("班级"), QStringLiteral("教师")};
}
QStringList transitionLevels()
{
    return {QStringLiteral("全片"), QStringLiteral("学校"), QStringLiteral("班级")};
}
QStringList noLevels()
{
    return {};
}

// Indexed by int(view) in queryValueAdded, so the entries must stand in the enumerators' order,
// starting from 0.
const ViewEntry kViews[] = {
    {ValueAddedView::Units, "单位", true, true, unitLevels},
    {ValueAddedView::Models, "模型", true, false, unitLevels},
    {ValueAddedView::Students, "学生", false, true, noLevels},
    {ValueAddedView::Transitions, "转移", true, true, transitionLevels},
};

QString tableOf(ValueAddedView view)
{
    switch (view) {
    case ValueAddedView::Units:
        return valueAddedUnitTable();
    case ValueAddedView::Models:
        return valueAddedModelTable();
    case ValueAddedView::Students:
        return valueAddedStudentTable();
    case ValueAddedView::Transitions:
        break;
    }
    return valueAddedTransitionTable();
}

bool chosen(const QString &value)
{
    return !value.isEmpty() && value != allChoice();
}

} // namespace

QStringList valueAddedViewNames()
{
    QStringList names;
    for (const ViewEntry &entry : kViews)
        names << QString::fromUtf8(entry.name);
    return names;
}

std::optional<ValueAddedView> valueAddedViewNamed(const QString &name)
{
    for (const ViewEntry &entry : kViews) {
        if (name == QString::fromUtf8(entry.name))
            return entry.view;
    }
    return std::nullopt;
}

Status queryValueAdded(Database &db, ValueAddedView view, const ValueAddedFilter &filter, QueryResult *out)
{
    *out = QueryResult();
    const ViewEntry &entry = kViews[int(view)];
    const QString name = QString::fromUtf8(entry.name);
    // The test itself rests on levels(); byLevel only picks the message. 全片 for 单位 is answered
    // with the three levels allowed, while any chosen level for 学生 gets the second text, its list
    // being empty. This runs before the table is looked for, so a wrong filter is refused even
    // without an evaluation.
    if (chosen(filter.level) && !entry.levels().contains(filter.level))
        return Status::failure(
            entry.byLevel ? QStringLiteral("“%1”的层级只能是%2！").arg(name, entry.levels().join(QStringLiteral("、")))
                          : QStringLiteral("“%1”不按层级查询！").arg(name));
    if (chosen(filter.school) && !entry.bySchool)
        return Status::failure(QStringLiteral("“%1”不按学校查询！").arg(name));
    const QString table = tableOf(view);
    if (!db.tableExists(table))
        return Status::success();
    ListingSource source{quoteIdentifier(table), QStringLiteral("*"), {}, {}, {}, false, false};
    QStringList conditions;
    const struct
    {
        const char *column;
        const QString &value;
    } filters[] = {{"科目", filter.subject}, {"层级", filter.level}, {"学校", filter.school}};
    for (const auto &f : filters) {
        if (!chosen(f.value))
            continue;
        // Condition and parameter are added together so that the nth ? meets the nth value:
        // subject 数学 and school 一中 with no level give 科目 = ? AND 学校 = ? with two parameters.
        conditions << QString::fromUtf8(f.column) + QStringLiteral(" = ?");
        source.params << f.value;
    }
    if (!conditions.isEmpty())
        source.condition = QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    if (Status s = KeyedRows::open(db, std::move(source), &out->rows); !s)
        return s;
    out->outcome = out->rows.isEmpty() ? QueryResult::Outcome::NoRows : QueryResult::Outcome::Rows;
    return Status::success();
}

} // namespace tessarin
