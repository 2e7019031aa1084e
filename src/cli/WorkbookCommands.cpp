// import and template: the workbook import and the blank entry workbook
// without a window.
#include "cli/CliCommand.h"
#include "cli/GaokaoCommands.h"
#include "cli/ItemsCommands.h"
#include "exchange/BlankWorkbook.h"
#include "exchange/WorkbookImport.h"

#include <QFileInfo>
#include <QHash>

namespace tessarin::cli {

namespace {

int runImport(CliContext &context, const QStringList &args)
{
    // These kinds have their own argument forms and are passed on before the general parsing.
    // runItemImport gets the whole list, including the word that tells the two item kinds apart,
    // while runSelectionImport gets only what follows its own word. With no arguments value(0) is
    // empty and the general usage message follows.
    if (args.value(0) == QLatin1String("item-settings") || args.value(0) == QLatin1String("items"))
        return runItemImport(context, args);
    if (args.value(0) == QLatin1String("selections"))
        return runSelectionImport(context, args.mid(1));
    const QString usage =
        QStringLiteral("用法: import subjects|classes|scores FILE [--sheet NAME] [--keep] [--absent]");
    QStringList positional;
    QString sheet;
    bool keep = false;
    bool absent = false;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--keep")) {
            keep = true;
        } else if (args[i] == QLatin1String("--absent")) {
            absent = true;
        } else if (args[i] == QLatin1String("--sheet")) {
            if (++i >= args.size())
                return context.fail(usage);
            sheet = args[i];
        } else {
            // An unknown option also lands here. "scores a.xls --foo" gives three positional
            // arguments, so the count check below refuses it.
            positional << args[i];
        }
    }
    if (positional.size() != 2)
        return context.fail(usage);
    static const QHash<QString, ImportTable> targets{{QStringLiteral("subjects"), ImportTable::Subjects},
                                                     {QStringLiteral("classes"), ImportTable::Classes},
                                                     {QStringLiteral("scores"), ImportTable::Scores}};
    // Has to come before the value() calls: for a missing key, value() would return a
    // default-constructed ImportTable instead of an error.
    if (!targets.contains(positional[0]))
        return context.fail(usage);
    if (absent && targets.value(positional[0]) != ImportTable::Scores)
        return context.fail(QStringLiteral("--absent 只用于导入分数（scores）！"));

    Session *session = context.openSession();
    if (!session)
        return 1;
    ImportRequest request;
    request.table = targets.value(positional[0]);
    request.workbookPath = QFileInfo(positional[1]).absoluteFilePath();
    // Without --sheet, the first sheet of the workbook is imported.
    if (sheet.isEmpty()) {
        QStringList names;
        if (Status s = listWorkbookSheets(request.workbookPath, &names); !s)
            return context.fail(s.message());
        sheet = names.first();
    }
    request.sheetName = sheet;
    // Stands in for the question a window would ask. The answer is fixed in advance: existing rows
    // are replaced unless --keep was given. keep is captured by value, so the callback doesn't
    // depend on this function's local variable.
    request.askReplace = [keep] { return keep ? ReplaceAnswer::Keep : ReplaceAnswer::Replace; };
    request.absentAsEmpty = absent;
    request.absentHint = QStringLiteral("加上 --absent 选项");

    const ImportResult result = importWorksheet(*session, request);
    // All messages go the same way, chosen by the overall result and not by each message. fail()
    // is used here just to report, and its return value is dropped; the exit code comes from
    // result.ok() below, so a failure without messages still returns 1.
    for (const ImportMessage &m : result.messages) {
        if (result.ok())
            context.print(m.text);
        else
            context.fail(m.text);
    }
    return result.ok() ? 0 : 1;
}

int runTemplate(CliContext &context, const QStringList &args)
{
    // takeForce separates --force from the other arguments, which leaves the file name as the only
    // one allowed.
    const auto [positional, force] = takeForce(args);
    if (positional.size() != 1)
        return context.fail(QStringLiteral("用法: template FILE [--force]"));
    Session *session = context.openSession();
    if (!session)
        return 1;
    // The blank workbook is written from the subject list, so the list has to be loaded and must
    // not be empty.
    if (Status s = session->loadSubjects(); !s)
        return context.fail(s.message());
    if (session->subjects().isEmpty())
        return context.fail(QStringLiteral("你还没有设置科目！"));
    // The absolute path is worked out once and then used for the existence check, the writing and
    // the messages, so they all mean the same file.
    const QString path = QFileInfo(positional.first()).absoluteFilePath();
    if (QFileInfo::exists(path) && !force)
        return context.fail(existingFileRefusal(path));
    if (Status s = writeBlankWorkbook(path, session->subjects()); !s)
        return context.fail(s.message());
    context.print(workbookSavedMessage(path));
    return 0;
}

// The usage text of import also lists the item and selection forms that runImport passes on, since
// they are not registered as commands here.
const bool registered =
    registerCommand({QStringLiteral("import"),
                     QStringLiteral("subjects|classes|scores FILE [--sheet NAME] [--keep] [--absent]\n"
                                    "  import item-settings|items 科目 FILE [--sheet NAME]\n"
                                    "  import selections FILE [--sheet NAME]"),
                     QStringLiteral("把工作簿的一个工作表导入科目、班级或分数表（默认第一个工作表，先删除原有数据；"
                                    "--absent：分数列的空白和“缺考”等按缺考导入，成绩留空）；"
                                    "或导入一个科目的小题设置、小题分（默认“小题设置”“小题分”工作表）；"
                                    "或导入学生的选科（考号和选科列，整体替换）"),
                     runImport}) &&
    registerCommand({QStringLiteral("template"), QStringLiteral("FILE [--force]"),
                     QStringLiteral("生成空白的数据录入表（.xls 或 .xlsx，按扩展名）"), runTemplate});

} // namespace

} // namespace tessarin::cli
