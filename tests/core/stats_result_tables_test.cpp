// Every table a whole analysis run leaves behind, compared value by value (with
// its type and row order) and with the layout it was created with, against the
// recorded output of a known-good run on a region full of awkward cases.
//
// To record the file anew after a deliberate change of the results:
//   TESSARIN_RECORD_RESULTS=1 build/tests/core_stats_result_tables_test
#include "TestData.h"

#include "quality/QualitySettings.h"
#include "stats/AnalysisRun.h"
#include "stats/DemoRegion.h"
#include "stats/HeadCounts.h"
#include "store/Database.h"
#include "store/SqlIdentifier.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace tessarin;
using namespace tessarin::test;

namespace {

const char *kRecorded = "tests/fixtures/analysis_result_tables.txt";

void exec(Database &db, const QString &sql)
{
    const Status s = db.exec(sql);
    ASSERT_TRUE(s.ok()) << sql.toStdString() << ": " << s.message().toStdString();
}

// A demo region (ties, halves, missing scores, teachers of two or three
// classes) made awkward: a class without score rows, a class whose rows have no
// names (参考人数 0), a class without head counts, a class recorded twice, a
// teacher in two schools, empty and missing teachers, students whose class or
// school has no record, missing and shared exam numbers, a subject without any
// score in one school and in one class; two admission lines.
void buildRegion(Database &db)
{
    DemoRegionOptions options;
    options.schools = 3;
    options.classesPerSchool = 4;
    options.students = 240;
    options.seed = 11;
    const Status filled = fillDemoRegion(db, options);
    ASSERT_TRUE(filled.ok()) << filled.message().toStdString();
    exec(db, "INSERT INTO Bjxxb(序号,学校,班级,学生基数,参评人数,参考人数,数学教师,班主任) "
             "VALUES('13','城关中学','9班',30,28,0,'孤老师','孤班主')");
    exec(db, "UPDATE Fszb SET 姓名 = NULL WHERE 学校 = '实验中学' AND 班级 = '2班'");
    exec(db, "UPDATE Bjxxb SET 学生基数 = NULL, 参评人数 = NULL WHERE 学校 = '第一中学' AND 班级 = '3班'");
    exec(db, "CREATE TEMP TABLE twin AS SELECT * FROM Bjxxb WHERE 学校 = '第一中学' AND 班级 = '1班'");
    exec(db, "UPDATE temp.twin SET 序号 = '14', 班主任 = '副班主任', 语文教师 = '副语文'");
    exec(db, "INSERT INTO Bjxxb SELECT * FROM temp.twin");
    exec(db, "UPDATE Bjxxb SET 数学教师 = '跨校师' WHERE (学校 = '城关中学' AND 班级 = '1班') "
             "OR (学校 = '实验中学' AND 班级 = '3班')");
    exec(db, "UPDATE Bjxxb SET 英语教师 = '' WHERE 学校 = '城关中学' AND 班级 = '2班'");
    exec(db, "UPDATE Bjxxb SET 物理教师 = NULL WHERE 学校 = '实验中学' AND 班级 = '4班'");
    exec(db, "INSERT INTO Fszb(学校,班级,考号,姓名,语文,数学,英语,物理,化学,生物,政治,历史,地理) VALUES"
             "('城关中学','99班','3000000001','无班甲',120,130.5,99,80,70,60,50,40,30),"
             "(NULL,'1班','3000000002','无校乙',140,140,140,90,90,90,90,90,90),"
             "('城关中学',NULL,'3000000003','无班丙',60,NULL,60,60,60,60,60,60,60)");
    exec(db, "UPDATE Fszb SET 考号 = '' WHERE rowid = 7");
    exec(db, "UPDATE Fszb SET 考号 = NULL WHERE rowid = 8");
    exec(db, "UPDATE Fszb SET 考号 = (SELECT 考号 FROM Fszb WHERE rowid = 10) WHERE rowid = 9");
    exec(db, "UPDATE Fszb SET 生物 = NULL WHERE 学校 = '第一中学'");
    exec(db, "UPDATE Fszb SET 化学 = NULL WHERE 学校 = '城关中学' AND 班级 = '4班'");
    ASSERT_TRUE(replaceCutLines(db, {{"重点线", "800"}, {"本科线", "650"}}).ok());
}

QStringList dumpTable(Database &db, const QString &table)
{
    QStringList lines{
        QStringLiteral("## ") + table,
        scalar(db, "SELECT sql FROM sqlite_schema WHERE type = 'table' AND name = ?", {table}).toString()};
    QStringList values;
    for (const QString &column : db.columnNames(table))
        values << QStringLiteral("quote(%1)").arg(quoteIdentifier(column));
    lines << columnTexts(db, QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid")
                                 .arg(values.join(QStringLiteral("||'|'||")), quoteIdentifier(table)));
    return lines;
}

// Whether a table's contents follow the head-count basis.
bool followsBasis(const QString &table)
{
    return table.endsWith(QLatin1String("llyfb")) || table == QLatin1String("Xcprsb") ||
           table == QLatin1String("Bcprsb") || table == QLatin1String("Xzfsjfb") || table == QLatin1String("Bzfsjfb");
}

// Runs every item on `basis` and lists what the run said and the tables it
// left (all but the users and the scores, or only those following the basis).
QStringList runAndDump(Database &db, HeadCountBasis basis, bool everyTable)
{
    QStringList lines{QStringLiteral("# ") + basisColumn(basis)};
    EXPECT_TRUE(recountActualCounts(db).ok());
    SubjectList subjects;
    EXPECT_TRUE(loadSubjects(db, &subjects).ok());
    RunOptions options{basis, {}};
    for (RunItem item : runOrder())
        options.items.insert(item);
    QStringList said;
    const Status run = runAnalysis(
        db, subjects, options, [&](const QString &text) { said << text; }, &said);
    EXPECT_TRUE(run.ok()) << run.message().toStdString();
    lines << said;
    QStringList tables = db.tableNames();
    tables.sort();
    for (const QString &table : tables) {
        if (table == QLatin1String("Yhb") || table == QLatin1String("Fszb"))
            continue;
        if (everyTable || followsBasis(table))
            lines << dumpTable(db, table);
    }
    return lines;
}

} // namespace

TEST(StatsResultTables, EveryTableOfARunIsAsRecorded)
{
    TempStore store;
    Database &db = store.db();
    buildRegion(db);
    if (HasFatalFailure())
        return;
    QStringList dump = runAndDump(db, HeadCountBasis::Evaluated, true);
    dump << runAndDump(db, HeadCountBasis::Enrolled, false);
    // 参考人数 as the basis needs a named row in every class with score rows.
    exec(db, "UPDATE Fszb SET 姓名 = '补名' WHERE rowid = (SELECT min(rowid) FROM Fszb "
             "WHERE 学校 = '实验中学' AND 班级 = '2班')");
    dump << runAndDump(db, HeadCountBasis::Sat, false);

    QFile file(sourcePath(QString::fromLatin1(kRecorded)));
    if (qEnvironmentVariableIsSet("TESSARIN_RECORD_RESULTS")) {
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(dump.join(QLatin1Char('\n')).toUtf8() + '\n');
        return;
    }
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << kRecorded;
    const QStringList recorded = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The first difference, with the table it lies in.
    QString table;
    for (qsizetype i = 0; i < std::min(recorded.size(), dump.size()); ++i) {
        if (recorded[i].startsWith(QLatin1String("#")))
            table = recorded[i];
        ASSERT_EQ(dump[i], recorded[i]) << "line " << i + 1 << " in " << table.toStdString();
    }
    EXPECT_EQ(dump.size(), recorded.size());
}
