// archive, archives and compare: past exams kept beside data.dat, and the
// comparison of this exam with one of them (or with any backup file).
#include "cli/CliCommand.h"
#include "compare/ExamArchive.h"
#include "compare/ExamComparison.h"

namespace tessarin::cli {

namespace {

const QString Force = QStringLiteral("--force");

int runArchive(CliContext &context, const QStringList &args)
{
    QStringList rest = args;
    // removeAll returns how many it took out, so the flag may stand before or after the name, and
    // giving it twice does no harm.
    const bool force = rest.removeAll(Force) > 0;
    // A remaining word that starts with “--” is taken for a mistyped option, not a name: “archive
    // --forced” shows the usage instead of making an archive called --forced.
    if (rest.size() != 1 || rest.first().startsWith(QLatin1String("--")))
        return context.fail(QStringLiteral("用法: archive NAME [--force]"));
    const QString name = rest.first();
    Session *session = context.openSession();
    if (!session)
        return 1;
    if (Status s = archiveExam(*session, name, force); !s) {
        // The case of an existing archive is recognised by its message text alone. It gets its own
        // wording here because the way out on the command line is --force; other refusals pass
        // through unchanged.
        if (s.message() == archiveExistsMessage(name))
            return context.fail(
                QStringLiteral("已经有名为“%1”的存档考试，没有覆盖（加上 --force 才会覆盖）。").arg(name));
        return context.fail(s.message());
    }
    context.print(QStringLiteral("本次考试已存档为“%1”。").arg(name));
    return 0;
}

// A negative number stands for a count that is not known and shows as “?”, while a real 0 is
// printed as 0.
QString count(int n)
{
    return n < 0 ? QStringLiteral("?") : QString::number(n);
}

int runArchives(CliContext &context, const QStringList &args)
{
    if (!args.isEmpty())
        return context.fail(QStringLiteral("用法: archives"));
    // Takes session() rather than openSession(), so this command does not itself require the
    // connection to data.dat to open.
    const QList<ArchivedExam> archives = listArchives(context.session());
    if (archives.isEmpty()) {
        context.print(QStringLiteral("还没有存档的考试。"));
        return 0;
    }
    context.out() << QStringLiteral("名称\t存档时间\t学生数\t科目数\n");
    for (const ArchivedExam &exam : archives) {
        context.out() << exam.name << '\t' << exam.time.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) << '\t'
                      << count(exam.students) << '\t' << count(exam.subjects);
        // The problem goes into an extra fifth column that has no heading. Its CR-LF pairs become
        // blanks so that an exam stays on one line of the tab-separated list.
        if (!exam.problem.isEmpty())
            context.out() << '\t' << QString(exam.problem).replace(QStringLiteral("\r\n"), QStringLiteral(" "));
        context.out() << '\n';
    }
    context.out().flush();
    return 0;
}

int runCompare(CliContext &context, const QStringList &args)
{
    const QString usage =
        QStringLiteral("用法: compare NAME|FILE [--by %1]").arg(keyChoiceNames().join(QLatin1Char('|')));
    QString exam;
    KeyChoice choice = KeyChoice::Auto;
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--by")) {
            // value() gives an empty string instead of reading past the end when --by is the last
            // word. If --by is repeated, the last choice holds.
            const std::optional<KeyChoice> named = keyChoiceNamed(args.value(i + 1));
            if (!named)
                return context.fail(usage);
            choice = *named;
            ++i;
        } else if (exam.isEmpty() && !args[i].startsWith(QLatin1String("--"))) {
            // Takes the first plain word, before or after --by; a second one falls through to the
            // usage line.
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
    if (Status s = resolveExam(*session, exam, &path); !s)
        return context.fail(s.message());
    ComparisonSummary summary;
    if (Status s = compareWithEarlierExam(*session, path, choice, &summary); !s)
        return context.fail(s.message());
    context.print(comparisonMessage(summary));
    return 0;
}

// The && chain works because registerCommand returns true; a false from one would skip the
// registrations after it.
const bool registered =
    registerCommand({QStringLiteral("archive"), QStringLiteral("NAME [--force]"),
                     QStringLiteral("把本次考试存档到“历次考试/NAME.dat”（同名存档只在 --force 时覆盖）"),
                     runArchive}) &&
    registerCommand({QStringLiteral("archives"), QString(),
                     QStringLiteral("列出存档的考试：名称、时间、学生数、科目数"), runArchives}) &&
    registerCommand({QStringLiteral("compare"), QStringLiteral("NAME|FILE [--by auto|考号|学校姓名|学校班级姓名]"),
                     QStringLiteral("与存档的考试或备份文件比较，写入进退步表 Grjtb、Xjtb、Bjtb、Wppb"), runCompare});

} // namespace

} // namespace tessarin::cli
