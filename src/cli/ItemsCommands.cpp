// The item settings and item scores of the paper analysis: their imports, the
// blank workbook and the query of the result tables.
#include "cli/ItemsCommands.h"

#include "cli/Csv.h"
#include "exchange/BlankWorkbook.h"
#include "items/ItemQueries.h"
#include "items/ItemScoreImport.h"
#include "items/ItemSettings.h"
#include "items/ItemTemplate.h"
#include "store/Database.h"

#include <QElapsedTimer>
#include <QFileInfo>

namespace tessarin::cli {

namespace {

// Writes the item entry workbook, imports item settings or item scores from a file, and prints the
// item result tables as CSV. Only the workbook command is registered here; the import and the
// query are entered through the header with the leading command words already removed. All three
// check their arguments first, then open the session and pass its database to the item functions.
const char *importUsage = "用法: import item-settings|items 科目 FILE [--sheet NAME]";

int runItemTemplate(CliContext &context, const QStringList &args)
{
    // takeForce separates --force from the other words, which must then be exactly the subject and
    // the file.
    const auto [positional, force] = takeForce(args);
    if (positional.size() != 2)
        return context.fail(QStringLiteral("用法: items-template 科目 FILE [--force]"));
    Session *session = context.openSession();
    if (!session)
        return 1;
    const QString path = QFileInfo(positional[1]).absoluteFilePath();
    // The check comes before writing, so without --force an existing workbook is left as it was.
    if (QFileInfo::exists(path) && !force)
        return context.fail(existingFileRefusal(path));
    if (Status s = writeItemTemplate(session->db(), positional[0], path); !s)
        return context.fail(s.message());
    context.print(workbookSavedMessage(path));
    return 0;
}

const bool registered = registerCommand(
    {QStringLiteral("items-template"), QStringLiteral("科目 FILE [--force]"),
     QStringLiteral("生成一个科目的小题设置与小题分录入表（已有的小题和分数总表的学生会填好）"), runItemTemplate});

} // namespace

int runItemImport(CliContext &context, const QStringList &args)
{
    QStringList positional;
    QString sheet;
    // The value of --sheet is consumed by the extra ++i, so the three positional words keep their
    // order wherever the option stands: kind, subject, file.
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--sheet")) {
            if (++i >= args.size())
                return context.fail(QString::fromUtf8(importUsage));
            sheet = args[i];
        } else {
            positional << args[i];
        }
    }
    if (positional.size() != 3)
        return context.fail(QString::fromUtf8(importUsage));
    Session *session = context.openSession();
    if (!session)
        return 1;
    const QString &subject = positional[1];
    const QString path = QFileInfo(positional[2]).absoluteFilePath();
    // Only item-settings is compared; any other kind goes on to the score import below, so the
    // caller must pass one of the two kinds.
    if (positional[0] == QLatin1String("item-settings")) {
        QString warning;
        int imported = 0;
        if (Status s = importItemSettings(session->db(), subject, path, sheet, &warning, &imported); !s)
            return context.fail(s.message());
        // A warning does not stop the import: it is printed before the success message and the
        // command still returns 0.
        if (!warning.isEmpty())
            context.print(warning);
        context.print(QStringLiteral("科目“%1”的小题设置导入完毕，共%2题。").arg(subject).arg(imported));
        return 0;
    }
    ItemScoreCounts counts;
    QElapsedTimer shown;
    shown.start();
    // Reports at most about once a second, but a share of 1 is reported whatever the time, so the
    // end is shown even for a quick import. A share of 0.256 is cut to 25%. The lines go to the
    // error stream, apart from the final message.
    const ImportProgress progress = [&](int rows, double share) {
        if (shown.elapsed() >= 1000 || share >= 1) {
            context.err() << QStringLiteral("已检查 %1 行（%2%）\n").arg(rows).arg(int(share * 100));
            context.err().flush();
            shown.restart();
        }
    };
    if (Status s = importItemScores(session->db(), subject, path, sheet, progress, &counts); !s)
        return context.fail(s.message());
    context.print(itemScoreImportMessage(subject, counts));
    return 0;
}

QString itemQueryUsage()
{
    return QStringLiteral("      query items 试卷|小题|单位|选项|知识点|核对 [--subject 科目] [--school 学校]");
}

int runItemQuery(CliContext &context, const QStringList &args)
{
    // The view is resolved before the options are read; a missing name becomes an empty string and
    // takes the same usage path as an unknown one.
    const std::optional<ItemView> view = itemViewNamed(args.value(0));
    const QString usage = QStringLiteral("用法: ") + itemQueryUsage().trimmed();
    if (!view)
        return context.fail(usage);
    ItemFilter filter;
    for (qsizetype i = 1; i < args.size(); i += 2) {
        if (i + 1 >= args.size())
            return context.fail(usage);
        if (args[i] == QLatin1String("--school"))
            filter.school = args[i + 1];
        else if (args[i] == QLatin1String("--subject"))
            filter.subject = args[i + 1];
        else
            return context.fail(usage);
    }
    Session *session = context.openSession();
    if (!session)
        return 1;
    QueryResult result;
    if (Status s = queryItems(session->db(), *view, filter, &result); !s)
        return context.fail(s.message());
    // A successful status alone does not mean there are rows, so the outcome is checked before
    // result.rows is used.
    if (result.outcome != QueryResult::Outcome::Rows)
        return context.fail(noDataMessage());
    // This is a reference into result, so result must stay alive until the statement has been
    // prepared and bound.
    const ListingSource &source = result.rows.source();
    Status prepared;
    Statement stmt = session->db().prepare(source.statement(false), &prepared);
    // One Status carries both steps: binding runs only if preparing succeeded, and the first
    // failure is the one reported.
    if (prepared)
        prepared = stmt.bind(source.params);
    if (!prepared)
        return context.fail(prepared.message());
    writeCsv(stmt, context.out());
    return stmt.status() ? 0 : context.fail(stmt.status().message());
}

} // namespace tessarin::cli
