// backup, restore and compact: the whole-file operations without questions. An
// existing file (for restore: the live data.dat) is replaced only with --force.
#include "cli/CliCommand.h"
#include "store/Maintenance.h"

#include <QDir>
#include <QFileInfo>

namespace tessarin::cli {

namespace {

const QString Force = QStringLiteral("--force");

// Splits "FILE [--force]" (in any order); false when the arguments do not fit.
bool parseArgs(const QStringList &args, QString *file, bool *force)
{
    *force = args.contains(Force);
    QStringList rest = args;
    rest.removeAll(Force);
    if (rest.size() != 1 || rest.first().startsWith(QLatin1String("--")))
        return false;
    *file = rest.first();
    return true;
}

using CopyOperation = Status (*)(Session &, const QString &, const MaintenanceStepHook &);

int runCopy(CliContext &context, const QStringList &args, const QString &name, CopyOperation operation,
            const QString &done)
{
    QString target;
    bool force = false;
    if (!parseArgs(args, &target, &force))
        return context.fail(QStringLiteral("用法: %1 FILE [--force]").arg(name));
    Session *session = context.openSession();
    if (!session)
        return 1;
    if (Status s = checkCopyTarget(*session, target); !s)
        return context.fail(s.message());
    if (QFileInfo::exists(target) && !force)
        return context.fail(QStringLiteral("文件“%1”已经存在，没有覆盖（加上 --force 才会覆盖）。")
                                .arg(QDir::toNativeSeparators(target)));
    if (Status s = operation(*session, target, {}); !s)
        return context.fail(s.message());
    context.print(done);
    return 0;
}

int runBackup(CliContext &context, const QStringList &args)
{
    return runCopy(context, args, QStringLiteral("backup"), &backupDatabase, QStringLiteral("数据库备份成功！"));
}

int runCompact(CliContext &context, const QStringList &args)
{
    return runCopy(context, args, QStringLiteral("compact"), &compactDatabase, QStringLiteral("数据库压缩成功！"));
}

int runRestore(CliContext &context, const QStringList &args)
{
    QString source;
    bool force = false;
    if (!parseArgs(args, &source, &force))
        return context.fail(QStringLiteral("用法: restore FILE --force"));
    // The live file is not opened first: restoring is also how a damaged or
    // lost data.dat is brought back.
    Session *session = &context.session();
    // The same check as the restore itself, so a wrong file is named even without --force.
    if (Status s = checkSystemDatabase(source, session->settings().databaseKey); !s)
        return context.fail(s.message() + QStringLiteral("\r\n\r\n数据库没有还原。"));
    if (!force)
        return context.fail(QStringLiteral("还原会替换正在使用的数据库“%1”，加上 --force 才会替换。")
                                .arg(QDir::toNativeSeparators(session->databasePath())));
    QString safetyCopy;
    if (Status s = restoreDatabase(*session, source, &safetyCopy); !s)
        return context.fail(s.message());
    context.print(QStringLiteral("数据库恢复成功！"));
    if (!safetyCopy.isEmpty())
        context.print(QStringLiteral("还原前的数据库已另存为“%1”。").arg(QDir::toNativeSeparators(safetyCopy)));
    return 0;
}

const bool registered =
    registerCommand({QStringLiteral("backup"), QStringLiteral("FILE [--force]"),
                     QStringLiteral("把数据库完整复制到 FILE（已存在的文件只在 --force 时覆盖）"), runBackup}) &&
    registerCommand({QStringLiteral("restore"), QStringLiteral("FILE --force"),
                     QStringLiteral("用 FILE 中的本系统数据库替换 data.dat（原文件另存一份）"), runRestore}) &&
    registerCommand({QStringLiteral("compact"), QStringLiteral("FILE [--force]"),
                     QStringLiteral("把数据库压缩后保存到 FILE，data.dat 不变"), runCompact});

} // namespace

} // namespace tessarin::cli
