/*
 * Answers the result queries by listing rows from the stored result tables, and supplies the item
 * names and choices that go with them. runSubjectQuery and runSchoolQuery dispatch on the item to
 * one function per item; these pick table, condition and order and pass through readRates,
 * readSubjectTable or readTotals into readTable, which opens the rows. Absent data is reported as
 * success with a result that has no rows, while a Status failure is kept for a missing rank column
 * or a failing database call. The static item table links each QueryItem to its display name and
 * decides whether it belongs to the subject or the school list.
 */
#include "query/ResultQueries.h"

#include "editing/ClassRecords.h"
#include "stats/BandSettings.h"
#include "store/Database.h"
#include "store/SqlIdentifier.h"
#include "store/SubjectSchema.h"

#include <algorithm>
#include <functional>
#include <iterator>

namespace tessarin {

namespace {

// One row per item. A new row shows up in both the name lists and the name lookup, but the
// matching run function needs its own case too, or the item ends in the default branch with an
// empty result.
struct ItemEntry
{
    QueryItem item;
    // UTF-8 bytes, so each use goes through QString::fromUtf8 before it is shown or compared.
    const char *name;
    // True for items that are queried by a subject, false for those queried by school and class.
    // The flag has to agree with the switch that handles the item, runSubjectQuery or
    // runSchoolQuery.
    bool bySubject;
};

// The lists' order is the order of this table.
constexpr ItemEntry Items[] = {
    {QueryItem::RegionRates, "片内两率一分", true},          {QueryItem::SchoolRates, "学校两率一分", true},
    {QueryItem::ClassRates, "班级两率一分", true},           {QueryItem::TeacherRates, "教师两率一分", true},
    {QueryItem::StudentRanks, "学生单科排名", true},         {QueryItem::SubjectBands, "单科分段人数", true},
    {QueryItem::TotalRanks, "个人总分名次", false},          {QueryItem::SchoolTotals, "校总分生均分", false},
    {QueryItem::ClassTotals, "班总分生均分", false},         {QueryItem::SchoolTotalBands, "校总分分数段人数", false},
    {QueryItem::ClassTotalBands, "班总分分数段人数", false},
};

QStringList itemNames(bool bySubject)
{
    QStringList names;
    for (const ItemEntry &entry : Items) {
        if (entry.bySubject == bySubject)
            names << QString::fromUtf8(entry.name);
    }
    return names;
}

// The match is exact and stays within one group: "校总分生均分" asked for with bySubject true gives
// nullopt although the table holds that name.
std::optional<QueryItem> itemNamed(const QString &name, bool bySubject)
{
    for (const ItemEntry &entry : Items) {
        if (entry.bySubject == bySubject && name == QString::fromUtf8(entry.name))
            return entry.item;
    }
    return std::nullopt;
}

bool isSubject(const SubjectList &subjects, const QString &name)
{
    return std::any_of(subjects.begin(), subjects.end(), [&](const Subject &s) { return s.name == name; });
}

// An empty choice and the "all" choice mean the same here: no condition is added for that field.
bool restricts(const QString &choice)
{
    return !choice.isEmpty() && choice != allChoice();
}

// Lists `table` with an optional condition, ordered by the rank column
// `orderColumn` (none: the stored order); ties keep the stored order, so the same query always
// lists the same rows in the same order. Only the keys are read here: the
// store counts and orders the rows, and a grid reads what it shows.
Status readTable(Database &db, const QString &table, const QString &condition, const QVariantList &params,
                 const QString &orderColumn, QueryResult *out)
{
    QueryResult result;
    // A table that does not exist yields a default QueryResult and success, so callers need no
    // existence test of their own. On a failure further down, *out is left as the caller passed
    // it.
    if (!db.tableExists(table)) {
        *out = std::move(result);
        return Status::success();
    }
    // Tested before the rows are opened, so that the message can name both the table and the
    // column. An empty orderColumn skips the test.
    if (!orderColumn.isEmpty() && !db.columnNames(table).contains(orderColumn))
        return Status::failure(QStringLiteral("表 %1 中没有列 %2").arg(table, orderColumn));
    // Every order here is a rank column: an empty rank (缺考：不排名) goes last.
    ListingSource source{quoteIdentifier(table),
                         QStringLiteral("*"),
                         condition,
                         params,
                         orderColumn.isEmpty() ? QString() : quoteIdentifier(orderColumn),
                         false,
                         true};
    if (Status s = KeyedRows::open(db, std::move(source), &result.rows); !s)
        return s;
    result.outcome = result.rows.isEmpty() ? QueryResult::Outcome::NoRows : QueryResult::Outcome::Rows;
    *out = std::move(result);
    return Status::success();
}

// A rate table: one subject's rows, or every subject's rows by the rank alone.
Status readRates(Database &db, const SubjectList &subjects, const QString &table, const QString &subject,
                 const QString &subjectOrder, QueryResult *out)
{
    // For all subjects the rows are ordered by 平均分排名 whatever subjectOrder says. This matters for
    // the region rates, which pass no order for a single subject.
    if (subject == allChoice())
        return readTable(db, table, {}, {}, QStringLiteral("平均分排名"), out);
    // A subject that is not in the list has no rows of the present analysis.
    if (!isSubject(subjects, subject)) {
        *out = QueryResult{QueryResult::Outcome::NoRows, {}};
        return Status::success();
    }
    return readTable(db, table, QStringLiteral(" WHERE 科目 = ?"), {subject}, subjectOrder, out);
}

// A table of one subject's own: "全部" is refused, a subject not in the list
// has no table to read (a table left by a removed subject is not shown).
Status readSubjectTable(const SubjectList &subjects, const QString &subject, QueryResult *out,
                        const std::function<Status(QueryResult *)> &read)
{
    if (subject == allChoice()) {
        *out = QueryResult{QueryResult::Outcome::SubjectNeeded, {}};
        return Status::success();
    }
    if (!isSubject(subjects, subject)) {
        *out = QueryResult{};
        return Status::success();
    }
    // The callback runs only for a listed subject, so the table names built inside it come from
    // names in the list. It is called before this function returns, which is why callers may
    // capture their arguments by reference.
    return read(out);
}

const QString kCategoryStats = QStringLiteral("Lbtjb");

bool namesCategory(const SchoolClassChoice &where)
{
    return restricts(where.category);
}

// The total-score items read only once the total-score table exists.
// `fixed` is a condition every row meets (with its `fixedParams`), before the
// school's and class's.
Status readTotals(Database &db, const SubjectList &subjects, const QString &table, const SchoolClassChoice &where,
                  bool byClass, const QString &order, QueryResult *out, const QString &fixed = {},
                  const QVariantList &fixedParams = {})
{
    // Zfmcb is required even when `table` is another one, so school or class totals still stored
    // without it are not listed.
    if (subjects.isEmpty() || !db.tableExists(QStringLiteral("Zfmcb"))) {
        *out = QueryResult{};
        return Status::success();
    }
    QStringList conditions;
    // The placeholders are positional, so values must be added in the order of their conditions:
    // the fixed ones first, then school, then class. With a 类别, a school and a class on Zfmcb the
    // condition becomes " WHERE 类别 = ? AND 学校 = ? AND 班级 = ?" with three values in that order.
    QVariantList params = fixedParams;
    if (!fixed.isEmpty())
        conditions << fixed;
    if (restricts(where.school)) {
        conditions << QStringLiteral("学校 = ?");
        params << where.school;
        // A class counts only together with a school; a class chosen while the school is left open
        // is ignored. Tables read with byClass false never get the class condition.
        if (byClass && restricts(where.className)) {
            conditions << QStringLiteral("班级 = ?");
            params << where.className;
        }
    }
    // The parts are joined with AND without brackets, so a `fixed` text containing OR would need
    // its own.
    const QString condition =
        conditions.isEmpty() ? QString() : QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    return readTable(db, table, condition, params, order, out);
}

// The per-类别 averages of schools (classes) stand in Lbtjb, ranked among the
// 类别's schools (classes).
Status readCategoryTotals(Database &db, const SubjectList &subjects, const SchoolClassChoice &where, bool byClass,
                          QueryResult *out)
{
    // Lbtjb holds school and class rows together, and 班级 tells them apart. Class rows need a
    // non-empty 班级, a test that NULL does not pass either; school rows accept NULL or empty
    // through coalesce, and the 全片 row is kept out of them.
    const QString units = byClass ? QStringLiteral("类别 = ? AND 班级 <> ''")
                                  : QStringLiteral("类别 = ? AND 学校 <> ? AND coalesce(班级, '') = ''");
    const QVariantList params =
        byClass ? QVariantList{where.category} : QVariantList{where.category, QStringLiteral("全片")};
    return readTotals(db, subjects, kCategoryStats, where, byClass, QStringLiteral("名次"), out, units, params);
}

} // namespace

QStringList subjectItemNames()
{
    return itemNames(true);
}

QStringList schoolItemNames()
{
    return itemNames(false);
}

std::optional<QueryItem> subjectItemNamed(const QString &name)
{
    return itemNamed(name, true);
}

std::optional<QueryItem> schoolItemNamed(const QString &name)
{
    return itemNamed(name, false);
}

// Each QueryItem passed here must have its row in Items, because the entry found is read directly.
QString itemName(QueryItem item)
{
    const auto *entry =
        std::find_if(std::begin(Items), std::end(Items), [&](const ItemEntry &e) { return e.item == item; });
    return QString::fromUtf8(entry->name);
}

// The column stays in the result, since readTable asks for all columns; leaving it out of the
// display is up to the caller.
bool hidesFirstColumn(QueryItem item)
{
    switch (item) {
    case QueryItem::RegionRates:
    case QueryItem::SchoolRates:
    case QueryItem::ClassRates:
    case QueryItem::TeacherRates:
        return true;
    default:
        return false;
    }
}

// Mirrors the two queries that pass byClass as false to readTotals. The subject items also give
// true, so the answer has meaning for school items only.
bool usesClass(QueryItem item)
{
    return item != QueryItem::SchoolTotals && item != QueryItem::SchoolTotalBands;
}

// The two band items are left out because their queries never look at where.category.
bool usesCategory(QueryItem item)
{
    return item == QueryItem::TotalRanks || item == QueryItem::SchoolTotals || item == QueryItem::ClassTotals;
}

// For 35 rows the total ranks read "共有记录：35条！", and the other items end in "条。" instead.
QString resultCaption(QueryItem item, int rows)
{
    return QStringLiteral("共有记录：%1%2")
        .arg(rows)
        .arg(item == QueryItem::TotalRanks ? QStringLiteral("条！") : QStringLiteral("条。"));
}

Status queryRegionRates(Database &db, const SubjectList &subjects, const QString &subject, QueryResult *out)
{
    // One subject has one region row: it keeps the stored order.
    return readRates(db, subjects, QStringLiteral("Pllyfb"), subject, {}, out);
}

Status querySchoolRates(Database &db, const SubjectList &subjects, const QString &subject, QueryResult *out)
{
    return readRates(db, subjects, QStringLiteral("Xllyfb"), subject, QStringLiteral("平均分排名"), out);
}

Status queryClassRates(Database &db, const SubjectList &subjects, const QString &subject, QueryResult *out)
{
    return readRates(db, subjects, QStringLiteral("Bllyfb"), subject, QStringLiteral("平均分排名"), out);
}

Status queryTeacherRates(Database &db, const SubjectList &subjects, const QString &subject, QueryResult *out)
{
    return readRates(db, subjects, QStringLiteral("Jllyfb"), subject, QStringLiteral("平均分排名"), out);
}

Status queryStudentRanks(Database &db, const SubjectList &subjects, const QString &subject, QueryResult *out)
{
    return readSubjectTable(subjects, subject, out, [&](QueryResult *result) {
        return readTable(db, subjectRankingTableName(subject), {}, {}, QStringLiteral("片名次"), result);
    });
}

// No order column is given, so the bands appear in the order in which they were stored.
Status querySubjectBands(Database &db, const SubjectList &subjects, const QString &subject, QueryResult *out)
{
    return readSubjectTable(subjects, subject, out, [&](QueryResult *result) {
        return readTable(db, subjectBandTableName(subject), {}, {}, {}, result);
    });
}

Status queryTotalRanks(Database &db, const SubjectList &subjects, const SchoolClassChoice &where, QueryResult *out)
{
    // A 类别 narrows the students listed but the order remains 片名次, the same column as without it.
    // The school and class totals differ: for them a 类别 switches to another table with its own
    // rank column.
    if (namesCategory(where))
        return readTotals(db, subjects, QStringLiteral("Zfmcb"), where, true, QStringLiteral("片名次"), out,
                          QStringLiteral("类别 = ?"), {where.category});
    return readTotals(db, subjects, QStringLiteral("Zfmcb"), where, true, QStringLiteral("片名次"), out);
}

Status querySchoolTotals(Database &db, const SubjectList &subjects, const SchoolClassChoice &where, QueryResult *out)
{
    // readCategoryTotals reads Lbtjb ordered by 名次, so both the columns and the ranks differ from
    // those of Xzfsjfb below.
    if (namesCategory(where))
        return readCategoryTotals(db, subjects, where, false, out);
    return readTotals(db, subjects, QStringLiteral("Xzfsjfb"), where, false, QStringLiteral("平均分排名"), out);
}

Status queryClassTotals(Database &db, const SubjectList &subjects, const SchoolClassChoice &where, QueryResult *out)
{
    if (namesCategory(where))
        return readCategoryTotals(db, subjects, where, true, out);
    return readTotals(db, subjects, QStringLiteral("Bzfsjfb"), where, true, QStringLiteral("平均分排名"), out);
}

Status querySchoolTotalBands(Database &db, const SubjectList &subjects, const SchoolClassChoice &where,
                             QueryResult *out)
{
    return readTotals(db, subjects, QStringLiteral("XZffdfstjb"), where, false, {}, out);
}

Status queryClassTotalBands(Database &db, const SubjectList &subjects, const SchoolClassChoice &where, QueryResult *out)
{
    return readTotals(db, subjects, QStringLiteral("Zffdfstjb"), where, true, {}, out);
}

Status runSubjectQuery(Database &db, const SubjectList &subjects, QueryItem item, const QString &subject,
                       QueryResult *out)
{
    switch (item) {
    case QueryItem::RegionRates:
        return queryRegionRates(db, subjects, subject, out);
    case QueryItem::SchoolRates:
        return querySchoolRates(db, subjects, subject, out);
    case QueryItem::ClassRates:
        return queryClassRates(db, subjects, subject, out);
    case QueryItem::TeacherRates:
        return queryTeacherRates(db, subjects, subject, out);
    case QueryItem::StudentRanks:
        return queryStudentRanks(db, subjects, subject, out);
    case QueryItem::SubjectBands:
        return querySubjectBands(db, subjects, subject, out);
    // An item of the other group is no error: it gives a default result and success.
    default:
        *out = QueryResult{};
        return Status::success();
    }
}

Status runSchoolQuery(Database &db, const SubjectList &subjects, QueryItem item, const SchoolClassChoice &where,
                      QueryResult *out)
{
    switch (item) {
    case QueryItem::TotalRanks:
        return queryTotalRanks(db, subjects, where, out);
    case QueryItem::SchoolTotals:
        return querySchoolTotals(db, subjects, where, out);
    case QueryItem::ClassTotals:
        return queryClassTotals(db, subjects, where, out);
    case QueryItem::SchoolTotalBands:
        return querySchoolTotalBands(db, subjects, where, out);
    case QueryItem::ClassTotalBands:
        return queryClassTotalBands(db, subjects, where, out);
    default:
        *out = QueryResult{};
        return Status::success();
    }
}

Status querySchoolChoices(Database &db, const SubjectList &subjects, QStringList *out)
{
    // Cleared first, so that the early return leaves an empty list and not the choices of an
    // earlier call.
    out->clear();
    if (subjects.isEmpty() || !db.tableExists(QStringLiteral("Bjxxb")))
        return Status::success();
    return schoolNames(db, out);
}

Status queryClassChoices(Database &db, const QString &school, QStringList *out)
{
    out->clear();
    if (!db.tableExists(QStringLiteral("Bjxxb")))
        return Status::success();
    return classNamesOfSchool(db, school, out);
}

Status queryCategoryChoices(Database &db, QStringList *out)
{
    out->clear();
    const QString category = QStringLiteral("类别");
    // The column is tested as well as the table, so a Zfmcb without 类别 gives no choices instead of
    // a failed query.
    if (!db.tableExists(QStringLiteral("Zfmcb")) || !db.columnNames(QStringLiteral("Zfmcb")).contains(category))
        return Status::success();
    // Lbtjb lists the 类别 in the order of their 首选 subjects.
    const bool ordered = db.tableExists(kCategoryStats) && db.columnNames(kCategoryStats).contains(category);
    // The first rowid of each 类别 in Lbtjb sets its place, and the LEFT JOIN keeps those that Lbtjb
    // lacks. If A first stands at rowid 7, B at 1 and C nowhere, the list is B, A, C: `l.at IS
    // NULL` is 0 for the first two and 1 for C, which puts C last. Several missing ones follow by
    // name, as does the whole list when Lbtjb cannot be used.
    const QString sql =
        ordered
            ? QStringLiteral("SELECT z.类别 FROM (SELECT DISTINCT 类别 FROM Zfmcb WHERE coalesce(类别, '') <> '') z "
                             "LEFT JOIN (SELECT 类别, min(rowid) AS at FROM Lbtjb GROUP BY 类别) l ON l.类别 = z.类别 "
                             "ORDER BY l.at IS NULL, l.at, z.类别")
            : QStringLiteral("SELECT DISTINCT 类别 FROM Zfmcb WHERE coalesce(类别, '') <> '' ORDER BY 类别");
    RecordSet rows;
    if (Status s = db.query(sql, {}, &rows); !s)
        return s;
    for (int r = 0; r < rows.rowCount(); ++r)
        *out << rows.text(r, 0);
    return Status::success();
}

} // namespace tessarin
