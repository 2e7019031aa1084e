// bands: replace the band settings and generate their tables, as confirming
// the coefficient or point frame of the analysis window does.
#include "cli/CliCommand.h"
#include "stats/BandSettings.h"

#include "store/Database.h"

namespace tessarin::cli {

namespace {

using ReplaceFn = Status (*)(Database &, const QStringList &, int *);
using GenerateFn = Status (*)(Database &);

// The stored list and its generated tables change together or not at all.
int replaceAndGenerate(CliContext &context, const QStringList &values, const QString &what, ReplaceFn replace,
                       GenerateFn generate)
{
    Session *session = context.openSession();
    if (!session)
        return 1;
    Database &db = session->db();
    // Opened before the first write, so that replace and generate both run inside it; an early
    // return below leaves without reaching commit.
    Transaction tx(db);
    if (!tx.status())
        return context.fail(tx.status().message());
    // Stays at -1 unless replace points at one particular value. The index counts from 0 and the
    // message from 1, so refused = 0 is told as “第 1 个” and quotes values[0].
    int refused = -1;
    if (Status s = replace(db, values, &refused); !s) {
        if (refused >= 0)
            return context.fail(
                QStringLiteral("第 %1 个%2“%3”：%4").arg(refused + 1).arg(what, values[refused], s.message()));
        return context.fail(s.message());
    }
    // generate is handed the database but not the values, so the new list must already be stored
    // when it runs.
    if (Status s = generate(db); !s)
        return context.fail(s.message());
    if (Status s = tx.commit(); !s)
        return context.fail(s.message());
    return 0;
}

int runBands(CliContext &context, const QStringList &args)
{
    // value(0) yields an empty string when there are no arguments; that matches neither kind and
    // ends at the usage line.
    const QString kind = args.value(0);
    const QStringList values = args.mid(1);
    if (kind == QLatin1String("subject")) {
        if (int rc = replaceAndGenerate(context, values, QStringLiteral("分段系数"), &replaceBandCoefficients,
                                        &generateSubjectBandTables))
            return rc;
        // The context keeps one session, so this is the same one replaceAndGenerate worked on.
        Database &db = context.openSession()->db();
        context.print(QStringLiteral("分段系数：%1").arg(values.join(QLatin1Char(' '))));
        // The band names are read back from the finished table rather than worked out again;
        // mid(1) leaves out its first column.
        context.print(QStringLiteral("已生成分段分数表 Fdb 和各科分段人数表，分数段：%1")
                          .arg(db.columnNames(QStringLiteral("Fdb")).mid(1).join(QLatin1Char(' '))));
        return 0;
    }
    if (kind == QLatin1String("total")) {
        if (int rc = replaceAndGenerate(context, values, QStringLiteral("总分分段分数"), &replaceTotalBandPoints,
                                        &buildTotalBandCountTables))
            return rc;
        Database &db = context.openSession()->db();
        context.print(QStringLiteral("总分分段分数：%1").arg(values.join(QLatin1Char(' '))));
        // Here the first four columns are left out of the list, against one for Fdb above.
        context.print(QStringLiteral("已生成 Zffdfstjb 和 XZffdfstjb，分数段：%1")
                          .arg(db.columnNames(QStringLiteral("XZffdfstjb")).mid(4).join(QLatin1Char(' '))));
        return 0;
    }
    return context.fail(QStringLiteral("用法: bands subject COEF… | bands total POINT…"));
}

const bool registered = registerCommand(
    {QStringLiteral("bands"), QStringLiteral("subject COEF… | total POINT…"),
     QStringLiteral("设置分段系数并生成 Fdb 和各科分段人数表，或设置总分分段分数并生成总分分段统计表"), runBands});

} // namespace

} // namespace tessarin::cli
