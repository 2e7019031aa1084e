// value-added: the value added by this exam's schools, classes and teachers
// against an archived exam (or any backup file).
#include "cli/CliCommand.h"
#include "compare/ExamArchive.h"
#include "compare/ValueAddedEvaluation.h"

namespace tessarin::cli {

namespace {

int runValueAdded(CliContext &context, const QStringList &args)
{
    // The key names are taken from keyChoiceNames() when the command runs, so this message follows
    // that list without a second copy here.
    const QString usage =
        QStringLiteral("用法: value-added NAME|FILE [--key %1] [--min N]").arg(keyChoiceNames().join(QLatin1Char('|')));
    QString exam;
    ValueAddedOptions options;
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--key")) {
            // value(i + 1) gives an empty string past the end of the list instead of reading out
            // of range, so a missing value needs no separate check. --min below relies on the
            // same.
            const std::optional<KeyChoice> named = keyChoiceNamed(args.value(i + 1));
            if (!named)
                return context.fail(usage);
            options.key = *named;
            ++i;
        } else if (args[i] == QLatin1String("--min")) {
            const std::optional<int> minimum = parseValueAddedMinimum(args.value(i + 1));
            // checkValueAddedMinimum is called with 0 just for its refusal text, so the wording of
            // the limit is not repeated here.
            if (!minimum)
                return context.fail(checkValueAddedMinimum(0).message());
            options.minimum = *minimum;
            ++i;
        } else if (exam.isEmpty() && !args[i].startsWith(QLatin1String("--"))) {
            // Only the first plain argument is the exam. A second one, or an unknown option, goes
            // to the usage message.
            exam = args[i];
        } else {
            return context.fail(usage);
        }
    }
    if (exam.isEmpty())
        return context.fail(usage);
    Session *session = context.openSession();
    if (!session)
        return 1;
    QString path;
    // The exam is looked up through the session, so this has to wait until the session is open.
    if (Status s = resolveExam(*session, exam, &path); !s)
        return context.fail(s.message());
    ValueAddedSummary summary;
    if (Status s = evaluateValueAdded(*session, path, options, &summary); !s)
        return context.fail(s.message());
    // The summary is filled by evaluateValueAdded and printed only after that has succeeded.
    context.print(valueAddedMessage(summary));
    return 0;
}

const bool registered = registerCommand(
    {QStringLiteral("value-added"), QStringLiteral("NAME|FILE [--key auto|考号|学校姓名|学校班级姓名] [--min N]"),
     QStringLiteral("与存档的考试比较，评价学校、班级和教师的增值，写入 Zzpjb、Zzmxb、Zzxsb、Zzzyb"), runValueAdded});

} // namespace

} // namespace tessarin::cli
