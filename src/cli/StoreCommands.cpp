// init and dump: create data.dat as the first start does; print a table as CSV.
#include "app/Startup.h"
#include "cli/CliCommand.h"
#include "cli/Csv.h"

#include <QDir>
#include <QFileInfo>

namespace tessarin::cli {

namespace {

int runInit(CliContext &context, const QStringList &args)
{
    if (!args.isEmpty())
        return context.fail(QStringLiteral("init 不需要参数。"));
    Session &session = context.session();
    // Has to be read before prepareStore, which may create the file; afterwards the two messages
    // below could not be told apart.
    const bool existed = QFileInfo::exists(session.databasePath());
    StartupResult result;
    if (Status s = prepareStore(session, &result); !s)
        return context.fail(s.message());
    if (existed)
        context.print(QStringLiteral("data.dat 已经存在，没有改动。"));
    else
        context.print(QStringLiteral("已建立 %1").arg(QDir::toNativeSeparators(session.databasePath())));
    // The hint is printed in both cases, whether data.dat was there already or has just been made.
    if (!result.hint.isEmpty())
        context.print(result.hint);
    return 0;
}

int runDump(CliContext &context, const QStringList &args)
{
    if (args.size() != 1)
        return context.fail(QStringLiteral("用法: dump TABLE"));
    Session *session = context.openSession();
    if (!session)
        return 1;
    const QString table = args.first();
    // Checking first gives a message that names the table. The name then becomes part of the SQL
    // text through quoteTable, because SQL can't bind a table name as a parameter.
    if (!session->db().tableExists(table))
        return context.fail(QStringLiteral("没有名为“%1”的表！").arg(table));
    Status status;
    Statement stmt = session->db().prepare(QStringLiteral("SELECT * FROM ") + quoteTable(table), &status);
    if (!status)
        return context.fail(status.message());
    writeCsv(stmt, context.out());
    // Reading can also fail partway through the rows, which shows only in the statement's status
    // after writeCsv. Rows already written stay in the output, so the exit code is what tells a
    // complete dump from a partial one.
    if (!stmt.status())
        return context.fail(stmt.status().message());
    return 0;
}

const bool registered = registerCommand({QStringLiteral("init"), QString(),
                                         QStringLiteral("建立 data.dat（基本表和默认用户），已存在时不改动"), runInit})
                        && registerCommand({QStringLiteral("dump"), QStringLiteral("TABLE"),
                                            QStringLiteral("把一个表按 CSV 输出到标准输出"), runDump});

} // namespace

} // namespace tessarin::cli
