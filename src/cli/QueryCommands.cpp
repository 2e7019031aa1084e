// query: a result table by subject or by school and class, as the query
// window shows it, printed as CSV.
#include "cli/CliCommand.h"
#include "cli/Csv.h"
#include "cli/GaokaoCommands.h"
#include "cli/ItemsCommands.h"
#include "compare/ComparisonQueries.h"
#include "compare/ValueAddedEvaluation.h"
#include "compare/ValueAddedQueries.h"
#include "quality/QualityQueries.h"
#include "query/ResultQueries.h"

#include "store/Database.h"

namespace tessarin::cli {

namespace {

// The usage error shared by the handlers below. The item names are asked from the query modules,
// so a new item appears here without an edit; the 质量分析 names are written out and need one.
QString usage()
{
    // The arg call works on the whole joined string, so the item and gaokao usage texts must not
    // contain %1 to %4 themselves. Passing the four lists in one call keeps a percent sign inside
    // a name from being replaced again.
    return (QStringLiteral("用法: query subject 项目 科目|全部\n"
                           "      query school 项目 [--school 学校] [--class 班级] [--category 类别]\n"
                           "      query compare 项目 [--school 学校]\n"
                           "      query value-added 项目 [--subject 科目] [--level 层级] [--school 学校]\n"
                           "      query quality 项目 [--school 学校] [--subject 科目] [--category 类别]\n") +
            itemQueryUsage() + QStringLiteral("\n") + gaokaoQueryUsage() +
            QStringLiteral("\n"
                           "按科目的项目：%1\n"
                           "按学校班级的项目：%2\n"
                           "与往次考试比较的项目：%3\n"
                           "增值评价的项目：%4（层级：学校、班级、教师；转移：全片、学校、班级）\n"
                           "质量分析的项目：全片、学校、班级、上线、临界生、标准分"))
        .arg(subjectItemNames().join(QStringLiteral("、")), schoolItemNames().join(QStringLiteral("、")),
             comparisonItemNames().join(QStringLiteral("、")), valueAddedViewNames().join(QStringLiteral("、")));
}

// Prints the rows as they are read, or says why there are none (a refusal,
// exit status 1).
int report(CliContext &context, Database &db, const Status &status, const QueryResult &result)
{
    // A failed query is reported with its own message before the outcome is looked at.
    if (!status)
        return context.fail(status.message());
    switch (result.outcome) {
    case QueryResult::Outcome::Rows: {
        // The result carries a statement and its parameters, not the rows; they are read from the
        // database while the CSV is written.
        const ListingSource &source = result.rows.source();
        Status prepared;
        Statement stmt = db.prepare(source.statement(false), &prepared);
        if (prepared)
            prepared = stmt.bind(source.params);
        if (!prepared)
            return context.fail(prepared.message());
        writeCsv(stmt, context.out());
        // An error in the middle of reading shows only in the statement's status, so it is tested
        // after writeCsv. Some CSV lines may already be out by then, and the exit status is what
        // tells the caller.
        return stmt.status() ? 0 : context.fail(stmt.status().message());
    }
    case QueryResult::Outcome::SubjectNeeded:
        return context.fail(specificSubjectMessage());
    case QueryResult::Outcome::NoRows:
    case QueryResult::Outcome::NothingToRead:
        // Both outcomes end in the same message below the switch. Without a default label, a
        // compiler can warn when a new outcome is not handled here.
        break;
    }
    return context.fail(noDataMessage());
}

// Opens the session with its subject list, runs the query and reports it.
template <class Query> int queryAndReport(CliContext &context, Query query)
{
    Session *session = context.openSession();
    if (!session)
        return 1;
    // The subject, school and quality queries read session.subjects(), so the list has to be
    // loaded before the query is called.
    if (Status s = session->loadSubjects(); !s)
        return context.fail(s.message());
    QueryResult result;
    // The query runs before this function returns, which is why the callers' lambdas may capture
    // their local item and filter by reference.
    const Status status = query(*session, &result);
    return report(context, session->db(), status, result);
}

int runSubject(CliContext &context, const QStringList &args)
{
    // value(0) gives an empty string for an empty list, so the item can be looked up before the
    // number of arguments is tested.
    const std::optional<QueryItem> item = subjectItemNamed(args.value(0));
    if (args.size() != 2 || !item)
        return context.fail(usage());
    const QString subject = args.value(1);
    return queryAndReport(context, [&](Session &session, QueryResult *result) {
        return runSubjectQuery(session.db(), session.subjects(), *item, subject, result);
    });
}

int runSchool(CliContext &context, const QStringList &args)
{
    const std::optional<QueryItem> item = schoolItemNamed(args.value(0));
    if (!item)
        return context.fail(usage());
    SchoolClassChoice where;
    // Index 0 is the item; after it come pairs of option and value, hence the step of 2. An option
    // typed twice keeps its last value, and one left out keeps the field's default.
    for (qsizetype i = 1; i < args.size(); i += 2) {
        if (i + 1 >= args.size())
            return context.fail(usage());
        if (args[i] == QLatin1String("--school"))
            where.school = args[i + 1];
        else if (args[i] == QLatin1String("--class"))
            where.className = args[i + 1];
        else if (args[i] == QLatin1String("--category"))
            where.category = args[i + 1];
        else
            return context.fail(usage());
    }
    return queryAndReport(context, [&](Session &session, QueryResult *result) {
        return runSchoolQuery(session.db(), session.subjects(), *item, where, result);
    });
}

// The tables of the last comparison with an earlier exam.
int runCompare(CliContext &context, const QStringList &args)
{
    const std::optional<ComparisonItem> item = comparisonItemNamed(args.value(0));
    const bool bySchool = args.size() == 3 && args[1] == QLatin1String("--school");
    // Accepts one argument (the item) or exactly three (item, --school, name). Two arguments, as
    // in "--school" without a name, give the usage error.
    if (!item || (args.size() != 1 && !bySchool))
        return context.fail(usage());
    // An empty school means no restriction to queryComparison.
    const QString school = bySchool ? args[2] : QString();
    return queryAndReport(context, [&](Session &session, QueryResult *result) {
        return queryComparison(session.db(), *item, school, result);
    });
}

// The tables of the last value-added evaluation; an evaluation made before
// this exam changed is shown with a warning on stderr.
int runValueAdded(CliContext &context, const QStringList &args)
{
    const std::optional<ValueAddedView> view = valueAddedViewNamed(args.value(0));
    if (!view)
        return context.fail(usage());
    ValueAddedFilter filter;
    // Pairs of option and value from index 1, as in runSchool; an option without its value ends in
    // the usage error.
    for (qsizetype i = 1; i < args.size(); i += 2) {
        if (i + 1 >= args.size())
            return context.fail(usage());
        if (args[i] == QLatin1String("--subject"))
            filter.subject = args[i + 1];
        else if (args[i] == QLatin1String("--level"))
            filter.level = args[i + 1];
        else if (args[i] == QLatin1String("--school"))
            filter.school = args[i + 1];
        else
            return context.fail(usage());
    }
    return queryAndReport(context, [&](Session &session, QueryResult *result) {
        // The conditions are tested from left to right: an exam without an evaluation is not
        // checked, and a check that itself fails gives no warning. The query runs in each case,
        // and as the warning goes to stderr, redirected CSV stays free of it.
        bool current = true;
        if (hasValueAdded(session.db()) && valueAddedIsCurrent(session.db(), &current).ok() && !current)
            context.err() << valueAddedOutOfDateMessage() << Qt::endl;
        return queryValueAdded(session.db(), *view, filter, result);
    });
}

// Same argument form as runSchool: the view first, then pairs. The filter is handed on as typed,
// so whether a school or subject exists is not tested here.
int runQuality(CliContext &context, const QStringList &args)
{
    const std::optional<QualityView> view = qualityViewNamed(args.value(0));
    if (!view)
        return context.fail(usage());
    QualityFilter filter;
    for (qsizetype i = 1; i < args.size(); i += 2) {
        if (i + 1 >= args.size())
            return context.fail(usage());
        if (args[i] == QLatin1String("--school"))
            filter.school = args[i + 1];
        else if (args[i] == QLatin1String("--subject"))
            filter.subject = args[i + 1];
        else if (args[i] == QLatin1String("--category"))
            filter.category = args[i + 1];
        else
            return context.fail(usage());
    }
    return queryAndReport(context, [&](Session &session, QueryResult *result) {
        return queryQuality(session.db(), session.subjects(), *view, filter, result);
    });
}

// Picks the handler by the first word and cuts that word off, so each handler finds its item at
// index 0. With no arguments, group is empty, matches no branch and ends in the usage error;
// "query school" alone hands runSchool an empty list.
int runQuery(CliContext &context, const QStringList &args)
{
    const QString group = args.value(0);
    if (group == QLatin1String("subject"))
        return runSubject(context, args.mid(1));
    if (group == QLatin1String("school"))
        return runSchool(context, args.mid(1));
    if (group == QLatin1String("compare"))
        return runCompare(context, args.mid(1));
    if (group == QLatin1String("value-added"))
        return runValueAdded(context, args.mid(1));
    if (group == QLatin1String("quality"))
        return runQuality(context, args.mid(1));
    if (group == QLatin1String("items"))
        return runItemQuery(context, args.mid(1));
    if (group == QLatin1String("gaokao"))
        return runGaokaoQuery(context, args.mid(1));
    return context.fail(usage());
}

// The group names in this usage text repeat the branches of runQuery, so a new group has to be
// added in both places.
const bool registered = registerCommand(
    {QStringLiteral("query"), QStringLiteral("subject|school|compare|value-added|quality|items|gaokao 项目 …"),
     QStringLiteral("按科目或按学校班级查询结果表，按 CSV 输出"), runQuery});

} // namespace

} // namespace tessarin::cli
