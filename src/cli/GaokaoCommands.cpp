// The 新高考 settings, the students' 选科 and the views of its tables.
#include "cli/GaokaoCommands.h"

#include "cli/Csv.h"
#include "gaokao/GaokaoQueries.h"
#include "gaokao/GaokaoSettings.h"
#include "gaokao/GaokaoSetup.h"
#include "gaokao/Selections.h"
#include "store/Database.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace tessarin::cli {

namespace {

// One text serves "set", "grades" and "line", so a mistake in any of the three prints the forms of
// all of them. It holds Chinese characters in a plain char array and has to go through
// QString::fromUtf8 before it is shown.
const char *setUsage =
    "用法: gaokao set off|3+1+2|3+3 [--first 物理,历史] [--second 化学,生物,政治,地理] [--elective …] "
    "[--scheme 3+1+2|山东|浙江|北京|天津|上海]\n"
    "      gaokao grades 等级:比例:赋分上限:赋分下限 …（如 A:15:100:86 B:35:85:71 …）\n"
    "      gaokao line 类别 线名 [分数]（不写分数则删除这条线）";

// Accepts the ASCII comma, the full-width comma and the enumeration comma as separators, since
// names typed with a Chinese input method often carry the latter two. Example: "物理， 历史、" gives 物理
// and 历史; the empty piece after the last separator is dropped and the blank before 历史 is trimmed.
QStringList listOf(const QString &text)
{
    QStringList names;
    for (const QString &part : text.split(QRegularExpression(QStringLiteral("[,，、]")), Qt::SkipEmptyParts))
        names << part.trimmed();
    return names;
}

// Checks the whole command line before opening the session, so a usage mistake is refused without
// touching the data file. The mode is settled first because it decides which of the later options
// are accepted.
int runSet(CliContext &context, const QStringList &args)
{
    const QString usage = QString::fromUtf8(setUsage);
    if (args.isEmpty())
        return context.fail(usage);
    GaokaoMode mode = GaokaoMode::Off;
    if (args[0] == QLatin1String("off"))
        mode = GaokaoMode::Off;
    else if (args[0] == QLatin1String("3+1+2"))
        mode = GaokaoMode::FirstAndSecond;
    else if (args[0] == QLatin1String("3+3"))
        mode = GaokaoMode::Elective;
    else
        return context.fail(usage);
    QStringList first, converted;
    QString scheme;
    // Options come in name and value pairs after the mode, hence the step of two. A last option
    // without its value ends in the usage text, and an option given twice keeps its last value.
    for (qsizetype i = 1; i < args.size(); i += 2) {
        if (i + 1 >= args.size())
            return context.fail(usage);
        const QString &value = args[i + 1];
        if (args[i] == QLatin1String("--first"))
            first = listOf(value);
        else if (args[i] == QLatin1String("--second") && mode == GaokaoMode::FirstAndSecond)
            converted = listOf(value);
        else if (args[i] == QLatin1String("--elective") && mode == GaokaoMode::Elective)
            converted = listOf(value);
        else if (args[i] == QLatin1String("--scheme"))
            scheme = value;
        else
            return context.fail(usage);
    }
    // Switching off takes no subjects and no scheme, so "off --scheme 山东" is refused instead of
    // having its scheme silently dropped.
    if (mode == GaokaoMode::Off && (!first.isEmpty() || !converted.isEmpty() || !scheme.isEmpty()))
        return context.fail(usage);
    Session *session = context.openSession();
    if (!session)
        return 1;
    if (Status s = setGaokaoMode(session->db(), mode, first, converted, scheme); !s)
        return context.fail(s.message());
    if (mode == GaokaoMode::Off) {
        context.print(QStringLiteral("已取消选科设置（不分科）。"));
        return 0;
    }
    // The settings are read back after saving, so the message shows the kind stored for each
    // subject and not merely what was typed.
    GaokaoSettings settings;
    if (Status s = loadGaokaoSettings(session->db(), &settings); !s)
        return context.fail(s.message());
    QStringList parts;
    // subjects and kinds are parallel lists: entry j of one belongs to entry j of the other.
    for (qsizetype j = 0; j < settings.subjects.size(); ++j)
        parts << settings.subjects[j].name + QStringLiteral("：") + settings.kinds[j];
    // Both texts go into a single arg() call, which fills the placeholders in one pass; a "%1"
    // inside a subject name would stay as it is.
    context.print(QStringLiteral("选科设置已保存（%1）：%2。请核对赋分等级是否符合本省现行规定。")
                      .arg(args[0], parts.join(QStringLiteral("，"))));
    return 0;
}

// Each argument is one grade. All of them are parsed before the session is opened, so one
// malformed grade leaves the stored rules as they were.
int runGrades(CliContext &context, const QStringList &args)
{
    if (args.isEmpty())
        return context.fail(QString::fromUtf8(setUsage));
    QList<GradeRule> grades;
    if (Status s = parseGradeRules(args, &grades); !s)
        return context.fail(s.message());
    Session *session = context.openSession();
    if (!session)
        return 1;
    if (Status s = replaceGradeRules(session->db(), grades); !s)
        return context.fail(s.message());
    context.print(QStringLiteral("赋分设置已保存，共%1个等级。").arg(grades.size()));
    return 0;
}

// The number of arguments chooses the action: category, line name and score set the line, while
// category and line name alone delete it.
int runLine(CliContext &context, const QStringList &args)
{
    if (args.size() != 2 && args.size() != 3)
        return context.fail(QString::fromUtf8(setUsage));
    // Left without a value, this tells setCategoryLine to delete the line. It must stay distinct
    // from a score of 0, which is why it is an optional and not a plain number.
    std::optional<qint64> tenths;
    if (args.size() == 3) {
        qint64 parsed = 0;
        if (Status s = parseLineScore(args[2], &parsed); !s)
            return context.fail(s.message());
        tenths = parsed;
    }
    Session *session = context.openSession();
    if (!session)
        return 1;
    if (Status s = setCategoryLine(session->db(), args[0], args[1], tenths); !s)
        return context.fail(s.message());
    context.print(tenths ? QStringLiteral("%1的%2已设为 %3 分。").arg(args[0], args[1], args[2])
                         : QStringLiteral("已删除%1的%2。").arg(args[0], args[1]));
    return 0;
}

// value(0) yields an empty string when there are no arguments, so a bare "gaokao" reaches the
// usage text without a separate check. Each handler gets the arguments after its own keyword.
int runGaokao(CliContext &context, const QStringList &args)
{
    const QString what = args.value(0);
    if (what == QLatin1String("set"))
        return runSet(context, args.mid(1));
    if (what == QLatin1String("grades"))
        return runGrades(context, args.mid(1));
    if (what == QLatin1String("line"))
        return runLine(context, args.mid(1));
    return context.fail(QString::fromUtf8(setUsage));
}

int runSelections(CliContext &context, const QStringList &args)
{
    // Compares the whole list, so a missing word, a different word or anything after "infer" is
    // refused alike.
    if (args != QStringList{QStringLiteral("infer")})
        return context.fail(QStringLiteral("用法: selections infer"));
    Session *session = context.openSession();
    if (!session)
        return 1;
    QString message;
    if (Status s = inferSelections(session->db(), &message); !s)
        return context.fail(s.message());
    context.print(message);
    return 0;
}

// Runs during static initialisation, before main. registerCommand always returns true, so the &&
// goes on to the second registration. The later usage lines carry their own two-blank indent
// because helpEntry indents only the first; the usage is also wider than the default column, which
// puts the summary on a line of its own.
const bool registered =
    registerCommand({QStringLiteral("gaokao"),
                     QStringLiteral("set off|3+1+2|3+3 [--first …] [--second …] [--elective …] [--scheme 方案]\n"
                                    "  gaokao grades 等级:比例:上限:下限 …\n"
                                    "  gaokao line 类别 线名 [分数]"),
                     QStringLiteral("新高考选科设置：模式与各科类别、赋分等级（方案：3+1+2、山东、浙江、北京、天津、"
                                    "上海，请核对本省现行规定）、各类别分数线"),
                     runGaokao}) &&
    registerCommand({QStringLiteral("selections"), QStringLiteral("infer"),
                     QStringLiteral("按有成绩的科目为没有选科记录的学生推定选科（缺考与未选无法区分，请核对）"),
                     runSelections});

} // namespace

int runSelectionImport(CliContext &context, const QStringList &args)
{
    const QString usage = QStringLiteral("用法: import selections FILE [--sheet NAME]");
    QStringList positional;
    QString sheet;
    // --sheet may stand before or after the file name. The extra ++i steps over its value, so the
    // sheet name is not counted as a second file.
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--sheet")) {
            if (++i >= args.size())
                return context.fail(usage);
            sheet = args[i];
        } else {
            positional << args[i];
        }
    }
    if (positional.size() != 1)
        return context.fail(usage);
    Session *session = context.openSession();
    if (!session)
        return 1;
    int written = 0;
    // A relative file name is resolved against the current directory, not the data folder, before
    // it is handed on.
    if (Status s = importSelections(session->db(), QFileInfo(positional[0]).absoluteFilePath(), sheet, &written); !s)
        return context.fail(s.message());
    context.print(QStringLiteral("选科导入完毕，共%1名学生。").arg(written));
    return 0;
}

// The indent lines this entry up in a list of query forms; runGaokaoQuery trims it for its own
// message. The view names come from gaokaoViewNames, so a new view appears here without an edit.
QString gaokaoQueryUsage()
{
    return QStringLiteral("      query gaokao %1 [--category 类别] [--school 学校] [--class 班级] [--subject 科目]")
        .arg(gaokaoViewNames().join(QLatin1Char('|')));
}

// The first argument names the view and the rest are filter pairs, each optional. A field left
// empty in the filter was not asked for. The view name itself is checked by gaokaoViewQuery, after
// the session is open.
int runGaokaoQuery(CliContext &context, const QStringList &args)
{
    const QString usage = QStringLiteral("用法: ") + gaokaoQueryUsage().trimmed();
    if (args.isEmpty())
        return context.fail(usage);
    GaokaoFilter filter;
    for (qsizetype i = 1; i < args.size(); i += 2) {
        if (i + 1 >= args.size())
            return context.fail(usage);
        if (args[i] == QLatin1String("--category"))
            filter.category = args[i + 1];
        else if (args[i] == QLatin1String("--school"))
            filter.school = args[i + 1];
        else if (args[i] == QLatin1String("--class"))
            filter.cls = args[i + 1];
        else if (args[i] == QLatin1String("--subject"))
            filter.subject = args[i + 1];
        else
            return context.fail(usage);
    }
    Session *session = context.openSession();
    if (!session)
        return 1;
    QString sql;
    QVariantList params;
    if (Status s = gaokaoViewQuery(session->db(), args[0], filter, &sql, &params); !s)
        return context.fail(s.message());
    Status status;
    Statement statement = session->db().prepare(sql, &status);
    if (!status)
        return context.fail(status.message());
    if (Status s = statement.bind(params); !s)
        return context.fail(s.message());
    writeCsv(statement, context.out());
    // writeCsv returns nothing, so an error while stepping through the rows shows only in the
    // statement's status afterwards. By then the header and some rows may already be on the
    // output; the exit status tells the caller that the result is incomplete.
    if (!statement.status())
        return context.fail(statement.status().message());
    return 0;
}

} // namespace tessarin::cli
