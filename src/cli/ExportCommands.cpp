// export, export-subjects, export-by-subject and export-all: the workbooks of
// the menu "数据输出" without a window.
#include "cli/CliCommand.h"
#include "exchange/ExportAllCatalogue.h"
#include "exchange/GroupExport.h"
#include "exchange/OfficeVersion.h"

#include <QDir>
#include <QFileInfo>

namespace tessarin::cli {

namespace {

// The items a command may export: the menu items of one procedure.
QList<const TableExportItem *> itemsOf(TableExportItem::Procedure procedure)
{
    // Holds pointers to the entries of tableExportItems(), not copies, so that list has to outlive
    // the result.
    QList<const TableExportItem *> items;
    for (const TableExportItem &item : tableExportItems()) {
        if (item.procedure == procedure)
            items << &item;
    }
    return items;
}

// Shared body of the three single-workbook commands, which differ in the procedure whose items
// they accept and in their usage text. The item name is settled before the session is opened, so a
// wrong name is refused without touching the data.
int runItemExport(CliContext &context, const QStringList &args, TableExportItem::Procedure procedure,
                  const QString &usage)
{
    const ForcedArguments parsed = takeForce(args);
    if (parsed.positional.size() != 2)
        return context.fail(usage);
    const QList<const TableExportItem *> items = itemsOf(procedure);
    const TableExportItem *item = nullptr;
    QStringList known;
    // Runs to the end even after a match, because it also collects the names that the refusal
    // below lists.
    for (const TableExportItem *candidate : items) {
        known << candidate->table;
        if (candidate->table == parsed.positional[0])
            item = candidate;
    }
    if (!item)
        return context.fail(QStringLiteral("不能导出“%1”，可以导出的有：%2")
                                .arg(parsed.positional[0], known.join(QStringLiteral("、"))));

    Session *session = context.openSession();
    if (!session)
        return 1;
    (void)session->loadSubjects();
    // Made absolute against the current directory, so that the messages name the full location.
    // The check for an existing file comes before the export, which leaves that file untouched
    // when --force is absent.
    const QString path = QFileInfo(parsed.positional[1]).absoluteFilePath();
    if (QFileInfo::exists(path) && !parsed.force)
        return context.fail(existingFileRefusal(path));
    const ExportResult result = exportTableItem(session->db(), session->subjects(), *item, path);
    if (!result.ok())
        return context.fail(result.status().message());
    context.print(QStringLiteral("数据成功导出，文件已经保存到：\r\n\r\n") + QDir::toNativeSeparators(path) +
                  QStringLiteral("！"));
    return 0;
}

int runExport(CliContext &context, const QStringList &args)
{
    return runItemExport(context, args, TableExportItem::Procedure::Table,
                         QStringLiteral("用法: export TABLE FILE [--force]"));
}

int runExportSubjects(CliContext &context, const QStringList &args)
{
    // SUFFIX is compared with the item's table field just as a table name is; for these items that
    // field holds the part after the subject.
    return runItemExport(context, args, TableExportItem::Procedure::SubjectTables,
                         QStringLiteral("用法: export-subjects SUFFIX FILE [--force]"));
}

int runExportBySubject(CliContext &context, const QStringList &args)
{
    return runItemExport(context, args, TableExportItem::Procedure::TableBySubject,
                         QStringLiteral("用法: export-by-subject TABLE FILE [--force]"));
}

int runExportAll(CliContext &context, const QStringList &args)
{
    const ForcedArguments parsed = takeForce(args);
    if (parsed.positional.size() != 1)
        return context.fail(QStringLiteral("用法: export-all DIR [--force]"));
    const QString folder = QFileInfo(parsed.positional[0]).absoluteFilePath();
    // Refused before the session is opened and before a folder is made.
    if (isRootFolder(folder))
        return context.fail(rootFolderMessage());
    Session *session = context.openSession();
    if (!session)
        return 1;
    (void)session->loadSubjects();
    if (session->subjects().isEmpty())
        return context.fail(noSubjectsToExportMessage());
    // The folder is made only when there is something to write into it.
    bool created = false;
    if (Status s = makeExportFolder(folder, &created); !s)
        return context.fail(s.message());
    if (created)
        context.print(QStringLiteral("已新建文件夹：") + QDir::toNativeSeparators(folder));

    // One extension, chosen by the installed Office version, serves the whole run. It is needed
    // before the jobs are built because their paths, which are checked for existing files below,
    // depend on it.
    const QString extension = workbookExtensionFor(GetInstalledOfficeVersion()).extension;
    const QList<WorkbookJob> jobs = exportAllJobs(session->db(), session->subjects(), folder, extension);
    // Counted before existing files are sorted out, so that a skipped workbook counts as not
    // exported. With 20 jobs, 3 skipped and 1 failed, written ends at 16 and the last message
    // tells 20 and 4.
    const qsizetype expected = jobs.size();
    QList<WorkbookJob> toWrite;
    for (const WorkbookJob &job : std::as_const(jobs)) {
        // fail() is used here for its message on stderr; its return value is dropped and the loop
        // goes on with the other workbooks. The exit status is decided at the end.
        if (QFileInfo::exists(job.path) && !parsed.force)
            context.fail(existingFileRefusal(job.path));
        else
            toWrite << job;
    }
    // The workbooks are written side by side; each is told as it ends.
    qsizetype written = 0;
    (void)writeWorkbooksInParallel(
        toWrite, readOnlyConnections(session->databasePath(), session->settings().databaseKey), exportThreadCount(), {},
        [&](int job, const ExportResult &result) {
            // job is an index into toWrite, not into jobs, whose positions differ once a file has
            // been skipped. written is a plain int counter, so this callback relies on being
            // called for one workbook at a time.
            if (!result.ok()) {
                context.fail(result.status().message());
                return;
            }
            ++written;
            context.print(QStringLiteral("已保存：") + QDir::toNativeSeparators(toWrite[job].path));
        });
    // The count alone decides the exit status, since the return value of writeWorkbooksInParallel
    // is dropped. One missing workbook is enough for status 1, though the others stay written.
    if (written < expected) {
        return context.fail(
            QStringLiteral("%1 个工作簿中有 %2 个没有导出（原因见上）。").arg(expected).arg(expected - written));
    }
    context.print(QStringLiteral("所有数据导出完成！文件保存在：") + QDir::toNativeSeparators(folder));
    return 0;
}

// Registered from left to right, which is also their order in commands(). The chain goes on as
// long as registerCommand returns true.
const bool registered =
    registerCommand({QStringLiteral("export"), QStringLiteral("TABLE FILE [--force]"),
                     QStringLiteral("把一个表导出为工作簿（Kmszb、Bjxxb、Fszb、Pllyfb、Xzfsjfb、Bzfsjfb、Zfmcb、"
                                    "Zffdfstjb、XZffdfstjb）"),
                     runExport}) &&
    registerCommand(
        {QStringLiteral("export-subjects"), QStringLiteral("SUFFIX FILE [--force]"),
         QStringLiteral("把各科目的“科目+SUFFIX”表导出为工作簿，每科一个工作表（单科排名表、单科分段人数表）"),
         runExportSubjects}) &&
    registerCommand({QStringLiteral("export-by-subject"), QStringLiteral("TABLE FILE [--force]"),
                     QStringLiteral("把两率一分表按科目分工作表导出（Xllyfb、Bllyfb、Jllyfb），不含序号列"),
                     runExportBySubject}) &&
    registerCommand({QStringLiteral("export-all"), QStringLiteral("DIR [--force]"),
                     QStringLiteral("把所有表导出为 DIR 中的各个工作簿（一键导出所有表）"), runExportAll});

} // namespace

} // namespace tessarin::cli
