/*
 * Answers requests to list the stored quality tables. One constant array ties each view to its
 * title, its table and the filters that apply to it, and the small lookups read from there.
 * queryQuality turns a view and a filter into a column list, a WHERE clause and bound values, then
 * hands them to KeyedRows, which opens the rows.
 */
#include "quality/QualityQueries.h"

#include "quality/QualityTables.h"
#include "store/Database.h"
#include "store/SqlIdentifier.h"

#include <algorithm>

namespace tessarin {

namespace {

struct ViewEntry
{
    QualityView view;
    const char *title;
    const char *table;
    bool bySchool;
    bool bySubject;
};

// The order here is the order qualityViews() returns, and the first entry is also what entryOf
// falls back to. Titles must stay distinct, because qualityViewNamed returns the first match.
constexpr ViewEntry Views[] = {
    {QualityView::Region, "全片", "Pzlfxb", false, true},   {QualityView::School, "学校", "Xzlfxb", true, true},
    {QualityView::Class, "班级", "Bzlfxb", true, true},     {QualityView::Lines, "上线统计", "Sxtjb", true, false},
    {QualityView::NearLine, "临界生", "Ljsb", true, false}, {QualityView::StandardScores, "标准分", "Bzfb", true, true},
};

const ViewEntry &entryOf(QualityView view)
{
    for (const ViewEntry &e : Views) {
        if (e.view == view)
            return e;
    }
    return Views[0];
}

// An empty choice and the "全部" entry mean the same thing: no condition is added.
bool restricts(const QString &choice)
{
    return !choice.isEmpty() && choice != allChoice();
}

} // namespace

const QList<QualityView> &qualityViews()
{
    static const QList<QualityView> views = [] {
        QList<QualityView> list;
        for (const ViewEntry &e : Views)
            list << e.view;
        return list;
    }();
    return views;
}

QString qualityViewTitle(QualityView view)
{
    return QString::fromUtf8(entryOf(view).title);
}

QString qualityViewTable(QualityView view)
{
    return QString::fromUtf8(entryOf(view).table);
}

std::optional<QualityView> qualityViewNamed(const QString &name)
{
    if (name == QStringLiteral("上线"))
        return QualityView::Lines;
    for (const ViewEntry &e : Views) {
        if (name == QString::fromUtf8(e.title))
            return e.view;
    }
    return std::nullopt;
}

bool filtersBySchool(QualityView view)
{
    return entryOf(view).bySchool;
}

bool filtersBySubject(QualityView view)
{
    return entryOf(view).bySubject;
}

Status queryQuality(Database &db, const SubjectList &subjects, QualityView view, const QualityFilter &filter,
                    QueryResult *out)
{
    *out = {};
    const QString table = qualityViewTable(view);
    // Not an error: the caller gets success with the freshly reset result.
    if (subjects.isEmpty() || !db.tableExists(table))
        return Status::success();
    QString columns = QStringLiteral("*");
    QStringList conditions;
    QVariantList params;
    // Each condition is added together with its value, because the ? marks are bound by position.
    // School 一中 and category 物理类 on 上线统计 give " WHERE 学校 = ? AND 类别 = ?" with the values in that
    // order.
    if (filtersBySchool(view) && restricts(filter.school)) {
        conditions << QStringLiteral("学校 = ?");
        params << filter.school;
    }
    if (filtersBySubject(view) && restricts(filter.subject)) {
        // Bzfb has a column per subject rather than a 科目 column, so this filter narrows the
        // columns instead of the rows. A column name cannot be bound as a parameter, so it must
        // match a listed subject or the total before it is quoted into the SQL.
        if (view == QualityView::StandardScores) {
            // A column name only when it is one of the table's own.
            const bool known = filter.subject == totalName() ||
                               std::any_of(subjects.begin(), subjects.end(),
                                           [&](const Subject &s) { return s.name == filter.subject; });
            if (!known)
                return Status::success();
            columns = QStringLiteral("学校,班级,考号,姓名,") + quoteIdentifier(filter.subject);
        } else {
            conditions << QStringLiteral("科目 = ?");
            params << filter.subject;
        }
    }
    // The table itself decides whether 类别 applies: it must be the first column. Otherwise the
    // filter is ignored rather than failing on an unknown column.
    if (restricts(filter.category) && db.columnNames(table).value(0) == QStringLiteral("类别")) {
        conditions << QStringLiteral("类别 = ?");
        params << filter.category;
    }
    // Stored order: the order in which the run wrote the rows.
    ListingSource source{quoteIdentifier(table),
                         columns,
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
