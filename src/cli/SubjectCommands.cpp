// subjects: replace the subject list and rebuild the subject tables, as the
// subject window's confirm with Yes does.
#include "cli/CliCommand.h"
#include "editing/SubjectSetup.h"
#include "store/SubjectRules.h"
#include "store/SubjectSchema.h"

#include <QRegularExpression>

namespace tessarin::cli {

namespace {

// Has to stay above registered, which copies it during static initialisation: within one source
// file such objects are initialised in the order they are defined.
const QString kUsage = QStringLiteral("NAME:FULL[:EXCELLENT:PASS] … [--excellent PCT] [--pass PCT]");

// A whole number written with digits only, or -1.
int wholeNumber(const QString &text)
{
    // One to four digits limit the result to 0 to 9999, so toInt can't overflow. "-5", "80.5",
    // "12345" and an empty text all give -1, which callers can test for because no accepted number
    // is negative.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,4}$"));
    return digits.match(text).hasMatch() ? text.toInt() : -1;
}

// One subject as typed. excellent and pass are either both given or both -1.
struct SubjectArgument
{
    QString name;
    int full = -1;
    int excellent = -1; // -1: from the percentage
    int pass = -1;
};

Status parseSubject(const QString &arg, SubjectArgument *out)
{
    // split keeps empty parts, so "数学:" still has two and is refused below for its full mark, not
    // for its form. "数学:150" leaves the thresholds at -1; "数学:150:120:90" sets them to 120 and 90.
    // Three parts are refused, so one threshold can't be given alone.
    const QStringList parts = arg.split(QLatin1Char(':'));
    if (parts.size() != 2 && parts.size() != 4)
        return Status::failure(
            QStringLiteral("“%1”应写成 科目名称:满分 或 科目名称:满分:优秀分数:及格分数。").arg(arg));
    out->name = parts[0];
    out->full = wholeNumber(parts[1]);
    if (out->full < 0)
        return Status::failure(QStringLiteral("“%1”的满分应是整数。").arg(arg));
    if (parts.size() == 4) {
        out->excellent = wholeNumber(parts[2]);
        out->pass = wholeNumber(parts[3]);
        if (out->excellent < 0 || out->pass < 0)
            return Status::failure(QStringLiteral("“%1”的优秀分数和及格分数应是整数。").arg(arg));
    }
    return Status::success();
}

Status parsePercent(const QString &option, const QString &value, int *out)
{
    const int pct = wholeNumber(value);
    // wholeNumber's -1 falls under the same test, so text that is not a number gets the range
    // message too. *out keeps its earlier value on failure.
    if (pct < 0 || pct > 100)
        return Status::failure(QStringLiteral("%1 应是 0 到 100 之间的整数。").arg(option));
    *out = pct;
    return Status::success();
}

int runSubjects(CliContext &context, const QStringList &args)
{
    // The percentages used when --excellent or --pass is not given.
    int excellentPct = 80;
    int passPct = 60;
    QList<SubjectArgument> given;
    for (int i = 0; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        if (arg == QLatin1String("--excellent") || arg == QLatin1String("--pass")) {
            if (i + 1 >= args.size())
                return context.fail(QStringLiteral("%1 后面缺少百分比。").arg(arg));
            int *target = arg == QLatin1String("--excellent") ? &excellentPct : &passPct;
            if (Status s = parsePercent(arg, args.at(++i), target); !s)
                return context.fail(s.message());
            continue;
        }
        SubjectArgument subject;
        if (Status s = parseSubject(arg, &subject); !s)
            return context.fail(s.message());
        given << subject;
    }
    if (given.isEmpty())
        return context.fail(QStringLiteral("用法: subjects ") + kUsage);

    // Subjects are built only after every argument has been read, so a percentage applies to the
    // whole list wherever it stands: in "语文:120 --excellent 85" the 85 still counts for 语文.
    SubjectList subjects;
    for (const SubjectArgument &g : given) {
        Subject subject = makeSubject(g.name, g.full, excellentPct, passPct);
        // Testing excellent is enough, since parseSubject accepts both thresholds or neither.
        // Given scores replace the ones makeSubject worked out from the percentages.
        if (g.excellent >= 0) {
            subject.excellent = g.excellent;
            subject.pass = g.pass;
        }
        subjects << subject;
    }

    // The session is opened only once the arguments have been accepted, so a typing mistake is
    // reported without touching the data.
    Session *session = context.openSession();
    if (!session)
        return 1;
    Database &db = session->db();
    // The list and the tables that follow it change together or not at all.
    Transaction tx(db);
    if (!tx.status())
        return context.fail(tx.status().message());
    if (Status s = replaceSubjects(db, subjects); !s)
        return context.fail(s.message());
    if (Status s = buildSubjectTables(db, subjects); !s)
        return context.fail(s.message());
    // Nothing is kept until this commit succeeds; the failure returns above leave without reaching
    // it. The messages below therefore describe only changes that were stored.
    if (Status s = tx.commit(); !s)
        return context.fail(s.message());

    // Described from the finished subjects rather than from the arguments, so thresholds worked
    // out from percentages are shown as scores.
    QStringList described;
    for (const Subject &s : subjects)
        described
            << QStringLiteral("%1（满分 %2，优秀 %3，及格 %4）").arg(s.name).arg(s.full).arg(s.excellent).arg(s.pass);
    context.print(
        QStringLiteral("已设置 %1 个科目：%2").arg(subjects.size()).arg(described.join(QStringLiteral("，"))));
    context.print(QStringLiteral("已重建 Fszb、Bjxxb 和各科的单科排名表，原有班级信息和分数记录已清空。"));
    return 0;
}

const bool registered = registerCommand(
    {QStringLiteral("subjects"), kUsage,
     QStringLiteral("按给出的顺序设置科目并重建科目相关的表（阈值默认按 80% 和 60% 计算）"), runSubjects});

} // namespace

} // namespace tessarin::cli
