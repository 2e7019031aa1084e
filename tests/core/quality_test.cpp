#include "SampleRegion.h"
#include "TestData.h"

#include "quality/QualityAnalysis.h"
#include "quality/QualityRegistration.h"
#include "quality/QualitySettings.h"
#include "quality/QualityTables.h"
#include "quality/StandardScores.h"
#include "stats/AnalysisRun.h"
#include "stats/DemoRegion.h"
#include "stats/ExamImage.h"
#include "store/ProvenChecks.h"
#include "store/ResultRows.h"
#include "store/SqlIdentifier.h"
#include "store/TableLayout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace tessarin;
using namespace tessarin::test;

namespace {

// The columns from 实考人数 on, joined by "|", two decimals, empty as "-".
QString valuesSql(bool comparedWithRegion)
{
    QStringList columns{"实考人数", "缺考人数", "实考平均分"};
    if (comparedWithRegion)
        columns << "均分差"
                << "超均率";
    columns << "标准差"
            << "最高分"
            << "最低分"
            << "中位数"
            << "低分人数"
            << "低分率"
            << "难度"
            << "区分度"
            << "全科及格率"
            << "全科优秀率";
    QStringList parts;
    for (const QString &c : columns) {
        if (c == "实考人数" || c == "缺考人数" || c == "低分人数")
            parts << QStringLiteral("coalesce(%1,'-')").arg(c);
        else if (c == "最高分" || c == "最低分")
            parts << QStringLiteral("iif(%1 IS NULL,'-',printf('%.1f',%1))").arg(c);
        else
            parts << QStringLiteral("iif(%1 IS NULL,'-',printf('%.2f',%1))").arg(c);
    }
    return parts.join("||'|'||");
}

// Every value of the six quality tables, row by row.
QStringList qualityDump(Database &db)
{
    QStringList lines;
    for (const QualityTable &table : qualityTables()) {
        QStringList values;
        for (const QString &column : db.columnNames(table.name))
            values << QStringLiteral("quote(%1)").arg(quoteIdentifier(column));
        lines << table.name
              << columnTexts(db, QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid")
                                     .arg(values.join(QStringLiteral("||'|'||")), quoteIdentifier(table.name)));
    }
    return lines;
}

// Two subjects, two schools; 二中 1班 sat nothing. Every expected value was
// worked out by hand from the definitions (with exact fractions).
class QualityFixture : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        region.setSubjects({subject("语文", 100, 90, 60), subject("数学", 150, 120, 90)});
        region.addClass("一中", "1班", 60, 55, 5, {"张", "李"}, "王");
        region.addClass("一中", "2班", 60, 55, 4, {"赵", "钱"}, "孙");
        region.addClass("二中", "1班", 60, 55, 2, {"周", "吴"}, "郑");
        const struct
        {
            const char *school;
            const char *cls;
            QVariant chinese;
            QVariant maths;
        } students[] = {
            {"一中", "1班", 30, 100}, {"一中", "1班", 60, 90},         {"一中", "1班", 50, 100},
            {"一中", "1班", 80, 120}, {"一中", "1班", 90, 135},        {"一中", "2班", 40, 60},
            {"一中", "2班", 40, {}},  {"一中", "2班", 80, 100},        {"一中", "2班", 100, 140},
            {"二中", "1班", {}, {}},  {"二中", "1班", QVariant(), {}},
        };
        int number = 0;
        for (const auto &s : students) {
            ++number;
            region.addStudent(s.school, s.cls, QString("k%1").arg(number), QString("生%1").arg(number),
                              {s.chinese, s.maths});
        }
    }

    void setLines(const QList<QPair<QString, QString>> &lines)
    {
        int refused = -1;
        ASSERT_TRUE(replaceCutLines(store.db(), lines, &refused).ok()) << refused;
    }

    QStringList rows(const QString &sql) { return columnTexts(store.db(), sql); }

    TempStore store;
    SampleRegion region{store.db()};
};

} // namespace

TEST_F(QualityFixture, UnitTablesFollowTheDefinitions)
{
    ASSERT_TRUE(computeQuality(store.db(), region.subjects()).ok());

    // Odd count (9): the middle score; even (4): the mean of the two middle
    // ones. k = 9 × 27 % = 2.43 → 2, with a tie (40, 40) at its border; a
    // score equal to 40 % of full marks is not low.
    EXPECT_EQ(rows(QStringLiteral("SELECT 科目||'|'||满分||'|'||%1 FROM Pzlfxb ORDER BY rowid").arg(valuesSql(false))),
              QStringList({"语文|100|9|2|63.33|23.57|100.0|30.0|60.00|1|11.11|0.63|0.60|-|-",
                           "数学|150|8|3|105.63|24.17|140.0|60.0|100.00|0|0.00|0.70|0.42|-|-",
                           "总分|250|8|3|171.88|45.00|240.0|100.0|165.00|0|0.00|0.69|0.47|62.50|25.00"}));

    // A school without any score keeps its row: counts 0, values empty, last.
    EXPECT_EQ(rows(QStringLiteral("SELECT 学校||'|'||科目||'|'||%1 FROM Xzlfxb ORDER BY rowid").arg(valuesSql(true))),
              QStringList({"一中|语文|9|0|63.33|0.00|0.00|23.57|100.0|30.0|60.00|1|11.11|0.63|0.60|-|-",
                           "二中|语文|0|2|-|-|-|-|-|-|-|0|-|-|-|-|-",
                           "一中|数学|8|1|105.63|0.00|0.00|24.17|140.0|60.0|100.00|0|0.00|0.70|0.42|-|-",
                           "二中|数学|0|2|-|-|-|-|-|-|-|0|-|-|-|-|-",
                           "一中|总分|8|1|171.88|0.00|0.00|45.00|240.0|100.0|165.00|0|0.00|0.69|0.47|62.50|25.00",
                           "二中|总分|0|2|-|-|-|-|-|-|-|0|-|-|-|-|-"}));

    // Classes by mean within each subject (2班 leads in 语文, 1班 in 数学);
    // the subject's teacher, the head teacher on the total.
    EXPECT_EQ(
        rows(QStringLiteral("SELECT 学校||班级||'|'||coalesce(教师,'-')||'|'||科目||'|'||%1 FROM Bzlfxb ORDER BY rowid")
                 .arg(valuesSql(true))),
        QStringList({"一中2班|赵|语文|4|0|65.00|1.67|2.63|25.98|100.0|40.0|60.00|0|0.00|0.65|0.60|-|-",
                     "一中1班|张|语文|5|0|62.00|-1.33|-2.11|21.35|90.0|30.0|60.00|1|20.00|0.62|0.60|-|-",
                     "二中1班|周|语文|0|2|-|-|-|-|-|-|-|0|-|-|-|-|-",
                     "一中1班|李|数学|5|0|109.00|3.38|3.20|16.25|135.0|90.0|100.00|0|0.00|0.73|0.30|-|-",
                     "一中2班|钱|数学|3|1|100.00|-5.63|-5.33|32.66|140.0|60.0|100.00|0|0.00|0.67|0.53|-|-",
                     "二中1班|吴|数学|0|2|-|-|-|-|-|-|-|0|-|-|-|-|-",
                     "一中2班|孙|总分|3|1|173.33|1.46|0.85|57.35|240.0|100.0|180.00|0|0.00|0.69|0.56|66.67|33.33",
                     "一中1班|王|总分|5|0|171.00|-0.88|-0.51|35.55|225.0|130.0|150.00|0|0.00|0.68|0.38|60.00|20.00",
                     "二中1班|郑|总分|0|2|-|-|-|-|-|-|-|0|-|-|-|-|-"}));
}

TEST_F(QualityFixture, StandardScoresAreOverTheRegionsPresentScores)
{
    ASSERT_TRUE(computeQuality(store.db(), region.subjects()).ok());
    EXPECT_EQ(rows("SELECT 考号||'|'||iif(语文 IS NULL,'-',printf('%.2f',语文))||'|'||"
                   "iif(数学 IS NULL,'-',printf('%.2f',数学))||'|'||iif(总分 IS NULL,'-',printf('%.2f',总分)) "
                   "FROM Bzfb ORDER BY rowid"),
              QStringList({"k1|-1.41|-0.23|-0.93", "k2|-0.14|-0.65|-0.49", "k3|-0.57|-0.23|-0.49", "k4|0.71|0.59|0.63",
                           "k5|1.13|1.22|1.18", "k6|-0.99|-1.89|-1.60", "k7|-0.99|-|-", "k8|0.71|-0.23|0.18",
                           "k9|1.56|1.42|1.51", "k10|-|-|-", "k11|-|-|-"}));
    EXPECT_EQ(store.db().columnNames("Bzfb"), QStringList({"学校", "班级", "考号", "姓名", "语文", "数学", "总分"}));
    // Written without the engine's checks: every value must still pass them.
    EXPECT_EQ(scalar(store.db(), "SELECT count(*) FROM Bzfb WHERE 语文 <> round(语文, 2) OR 数学 <> round(数学, 2) "
                                 "OR 总分 <> round(总分, 2)")
                  .toInt(),
              0);
}

TEST_F(QualityFixture, LinesCountReachedAndNearTotals)
{
    setLines({{"重点线", "200"}, {"本科线", "160"}});
    ASSERT_TRUE(computeQuality(store.db(), region.subjects()).ok());
    // 200 is exactly on 重点线; 150 is exactly 本科线 − 临界分差 and near it.
    EXPECT_EQ(
        rows("SELECT 名称||'|'||分数线||'|'||学校||'|'||coalesce(班级,'-')||'|'||实考人数||'|'||上线人数||'|'||"
             "iif(上线率 IS NULL,'-',printf('%.2f',上线率))||'|'||临界人数 FROM Sxtjb ORDER BY rowid"),
        QStringList({"重点线|200|全片|-|8|3|37.50|0", "重点线|200|一中|-|8|3|37.50|0", "重点线|200|二中|-|0|0|-|0",
                     "重点线|200|一中|1班|5|2|40.00|0", "重点线|200|一中|2班|3|1|33.33|0",
                     "重点线|200|二中|1班|0|0|-|0", "本科线|160|全片|-|8|4|50.00|2", "本科线|160|一中|-|8|4|50.00|2",
                     "本科线|160|二中|-|0|0|-|0", "本科线|160|一中|1班|5|2|40.00|2", "本科线|160|一中|2班|3|2|66.67|0",
                     "本科线|160|二中|1班|0|0|-|0"}));
    // Both at 150 share 片名次 5; each one's weakest subject is his lowest Z.
    EXPECT_EQ(rows("SELECT 名称||'|'||学校||班级||'|'||考号||'|'||姓名||'|'||printf('%.1f',总分)||'|'||"
                   "printf('%.1f',差距)||'|'||片名次||'|'||最弱学科 FROM Ljsb ORDER BY rowid"),
              QStringList({"本科线|一中1班|k2|生2|150.0|10.0|5|数学", "本科线|一中1班|k3|生3|150.0|10.0|5|语文"}));
}

TEST(Quality, DeviationZeroLeavesStandardScoresEmpty)
{
    TempStore store;
    SampleRegion region(store.db());
    region.setSubjects({subject("语文", 100, 90, 60)});
    region.addClass("一中", "1班", 60, 55, 3, {"张"}, "王");
    for (int i = 1; i <= 3; ++i)
        region.addStudent("一中", "1班", QString("k%1").arg(i), "生", {80});
    ASSERT_TRUE(replaceCutLines(store.db(), {{"本科线", "90"}}).ok());
    ASSERT_TRUE(computeQuality(store.db(), region.subjects()).ok());
    EXPECT_EQ(columnTexts(store.db(), "SELECT printf('%.2f',标准差)||'|'||printf('%.2f',区分度) FROM Pzlfxb"),
              QStringList({"0.00|0.00", "0.00|0.00"}));
    EXPECT_EQ(scalar(store.db(), "SELECT count(*) FROM Bzfb WHERE 语文 IS NULL AND 总分 IS NULL").toInt(), 3);
    // 80 = 90 − 10: near the line, and without any standard score no weakest subject.
    EXPECT_EQ(columnTexts(store.db(), "SELECT 考号||'|'||coalesce(最弱学科,'-') FROM Ljsb ORDER BY rowid"),
              QStringList({"k1|-", "k2|-", "k3|-"}));
}

TEST(Quality, StandardScoreOfOneColumn)
{
    const ScoreSpread spread(std::vector<qint32>{600, kNoScore, 800, 1000});
    EXPECT_EQ(spread.count(), 3);
    EXPECT_DOUBLE_EQ(spread.mean(), 80.0);
    EXPECT_NEAR(spread.deviation(), std::sqrt(800.0 / 3), 1e-12);
    EXPECT_NEAR(*spread.standardScore(1000), 20 / std::sqrt(800.0 / 3), 1e-12);
    EXPECT_FALSE(spread.standardScore(kNoScore));
    EXPECT_FALSE(ScoreSpread(std::vector<qint32>{700, 700}).standardScore(700));

    // Scores far beyond any paper, whose squares overflow 64 bits when summed.
    const qint32 huge = 99999999;
    std::vector<qint32> extremes;
    for (int i = 0; i < 4000; ++i)
        extremes.push_back(i % 2 ? huge : -huge);
    const ScoreSpread wide(extremes);
    EXPECT_DOUBLE_EQ(wide.deviation(), huge / 10.0);
    EXPECT_DOUBLE_EQ(*wide.standardScore(huge), 1.0);

    // The table a standard score column is written from gives what the
    // spread gives, rounded, inside and outside the range it was built for.
    const StandardScoreTable table(spread);
    for (const qint32 v : {600, 601, 777, 1000, 1200, 0}) {
        SCOPED_TRACE(v);
        EXPECT_EQ(*table.shown(v), std::llround(*spread.standardScore(v) * 100));
    }
    EXPECT_FALSE(table.shown(kNoScore));
    EXPECT_FALSE(StandardScoreTable(ScoreSpread(std::vector<qint32>{700, 700})).shown(700));
}

// The small tables skip the engine's checks only when every value they hold
// is shown to meet its column's.
TEST(Quality, ResultRowsSkipTheEnginesChecksOnlyWhenShownToMeetThem)
{
    const TableLayout layout =
        TableLayout::parse("t", "教师 varchar(6),人数 integer,平均分 NUMERIC(7,2),最高分 NUMERIC(6,1),备注 varchar(5)");
    const struct
    {
        const char *what;
        std::function<void(ResultRows &)> fill;
        RowChecks expected;
    } cases[] = {
        {"fitting values, empty ones, a column of NULL",
         [](ResultRows &r) {
             r.text("王老师").integer(3).hundredths(6333).tenths(985).null();
             r.null().integer(0).hundredths(std::nullopt).null().null();
         },
         RowChecks::Proven},
        {"a text longer than its column",
         [](ResultRows &r) { r.text("欧阳老师不在了").integer(1).null().null().null(); }, RowChecks::ByEngine},
        {"hundredths in a column of one decimal",
         [](ResultRows &r) { r.null().integer(1).null().hundredths(1).null(); }, RowChecks::ByEngine},
        {"a column mixing whole numbers and hundredths",
         [](ResultRows &r) {
             r.null().integer(1).integer(5).null().null();
             r.null().integer(1).hundredths(5).null().null();
         },
         RowChecks::ByEngine},
        {"a number beyond what is proven",
         [](ResultRows &r) { r.null().integer(1).hundredths(kProvenUnits + 1).null().null(); }, RowChecks::ByEngine},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ResultRows rows(int(layout.columns.size()));
        c.fill(rows);
        EXPECT_EQ(rows.checksFor(layout), c.expected);
    }
}

TEST_F(QualityFixture, SettingsChangeTheLowAndGroupShares)
{
    ASSERT_TRUE(storeQualityParameters(store.db(), "50", "50", "30").ok());
    setLines({{"本科线", "160"}});
    ASSERT_TRUE(computeQuality(store.db(), region.subjects()).ok());
    // 语文 below 50: 30, 40, 40 of 9; k = 4.5 → 5 of 9.
    EXPECT_EQ(scalar(store.db(), "SELECT 低分人数||'|'||printf('%.2f',低分率)||'|'||printf('%.2f',区分度) "
                                 "FROM Pzlfxb WHERE 科目 = '语文'")
                  .toString(),
              "3|33.33|0.38");
    // 临界分差 30: 130 ≤ total < 160.
    EXPECT_EQ(scalar(store.db(), "SELECT 临界人数 FROM Sxtjb WHERE 学校 = '全片'").toInt(), 3);
    EXPECT_EQ(columnTexts(store.db(), "SELECT 参数||'='||值 FROM Zlcsb ORDER BY rowid"),
              QStringList({"低分比例=50", "区分比例=50", "临界分差=30"}));
}

TEST_F(QualityFixture, SettingEntryRules)
{
    const struct
    {
        const char *low;
        const char *group;
        const char *margin;
        const char *message;
    } parameterCases[] = {
        {"", "27", "10", "低分比例不能为空！"},
        {"0", "27", "10", "低分比例只能是 1 到 100 之间的整数！"},
        {"40", "51", "10", "区分比例只能是 1 到 50 之间的整数！"},
        {"40", "27", "1.5", "临界分差只能是 1 到 999 之间的整数！"},
    };
    for (const auto &c : parameterCases) {
        SCOPED_TRACE(c.message);
        const Status s = storeQualityParameters(store.db(), c.low, c.group, c.margin);
        EXPECT_EQ(s.message(), QString(c.message));
    }
    const struct
    {
        const char *name;
        const char *score;
        const char *message;
    } lineCases[] = {
        {"", "500", "分数线名称不能为空！"},
        {"一二三四五六七八九十一", "200", "分数线名称不能超过10个字符！"},
        {"本科线", "", "分数线不能为空！"},
        {"本科线", "2a0", "分数线只能由数字 0 到 9 组成！"},
        {"本科线", "251", "分数线必须大于0分，且不能大于总分满分：250分！"},
        {"本科线", "0", "分数线必须大于0分，且不能大于总分满分：250分！"},
    };
    for (const auto &c : lineCases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(addCutLine(store.db(), c.name, c.score).message(), QString(c.message));
    }
    ASSERT_TRUE(addCutLine(store.db(), "重点线", "200").ok());
    EXPECT_EQ(addCutLine(store.db(), "重点线", "180").message(), QString("已经有名为“重点线”的分数线了！"));
    ASSERT_TRUE(addCutLine(store.db(), "本科线", "160").ok());
    ASSERT_TRUE(addCutLine(store.db(), "专科线", "120").ok());
    ASSERT_TRUE(deleteCutLine(store.db(), 2).ok());
    EXPECT_EQ(columnTexts(store.db(), "SELECT 序号||名称||分数 FROM Sxfsb ORDER BY 序号"),
              QStringList({"1重点线200", "2专科线120"}));
    // A refused entry in a whole list leaves the stored lines as they were.
    int refused = -1;
    EXPECT_FALSE(replaceCutLines(store.db(), {{"甲", "100"}, {"乙", "x"}}, &refused).ok());
    EXPECT_EQ(refused, 1);
    EXPECT_EQ(scalar(store.db(), "SELECT count(*) FROM Sxfsb").toInt(), 2);
    // Before anything is stored the defaults hold.
    QualitySettings settings;
    ASSERT_TRUE(loadQualitySettings(store.db(), &settings).ok());
    EXPECT_EQ(settings.lowPercent, 40);
    EXPECT_EQ(settings.groupPercent, 27);
    EXPECT_EQ(settings.margin, 10);
}

TEST_F(QualityFixture, AFailedRunKeepsThePreviousTables)
{
    ASSERT_TRUE(computeQuality(store.db(), region.subjects()).ok());
    const QStringList before = rows("SELECT 科目||实考人数 FROM Pzlfxb ORDER BY rowid");
    // A stored parameter out of range is refused before anything changes.
    ASSERT_TRUE(store.db().exec("UPDATE Zlcsb SET 值 = 0 WHERE 参数 = '区分比例'").ok());
    region.addStudent("一中", "1班", "k99", "新", {70, 70});
    const Status s = computeQuality(store.db(), region.subjects());
    EXPECT_FALSE(s.ok());
    EXPECT_TRUE(s.message().contains("区分比例")) << s.message().toStdString();
    EXPECT_EQ(rows("SELECT 科目||实考人数 FROM Pzlfxb ORDER BY rowid"), before);
}

// The run computes the item on another core while the items before it write;
// the item run alone computes at its turn. Both must leave the same tables.
TEST(Quality, TablesComputedAheadInTheRunAreThoseOfTheItemAlone)
{
    TempStore store;
    Database &db = store.db();
    DemoRegionOptions options;
    options.schools = 3;
    options.classesPerSchool = 4;
    options.students = 900;
    ASSERT_TRUE(fillDemoRegion(db, options).ok());
    ASSERT_TRUE(replaceCutLines(db, {{"重点线", "800"}, {"本科线", "650"}}).ok());
    // Some absent scores, so that totals and standard scores go empty too.
    ASSERT_TRUE(db.exec("UPDATE Fszb SET 数学 = NULL WHERE rowid % 37 = 0").ok());
    SubjectList subjects;
    ASSERT_TRUE(loadSubjects(db, &subjects).ok());

    ASSERT_TRUE(computeQuality(db, subjects).ok());
    const QStringList alone = qualityDump(db);
    ASSERT_GT(scalar(db, "SELECT count(*) FROM Ljsb").toInt(), 0);
    for (const QualityTable &table : qualityTables())
        ASSERT_TRUE(db.exec("DROP TABLE " + table.name).ok());

    RunOptions run{HeadCountBasis::Sat, {}};
    for (RunItem item : runOrder())
        run.items.insert(item);
    const Status s = runAnalysis(db, subjects, run, {});
    ASSERT_TRUE(s.ok()) << s.message().toStdString();
    EXPECT_EQ(qualityDump(db), alone);
}

// A stop between items abandons the computation started ahead; a failure of
// the item at its turn names it. Either way its tables stay as they were and
// the items before it keep their results.
TEST_F(QualityFixture, AStoppedOrFailedRunKeepsThePreviousTables)
{
    setLines({{"重点线", "200"}, {"本科线", "160"}});
    ASSERT_TRUE(computeQuality(store.db(), region.subjects()).ok());
    const QStringList before = qualityDump(store.db());
    region.addStudent("一中", "1班", "k99", "新", {95, 145});
    const RunOptions run{HeadCountBasis::Sat, {RunItem::TotalRank, qualityRunItem()}};

    int asked = 0;
    const Status stopped = runAnalysis(store.db(), region.subjects(), run, {}, nullptr, [&] { return ++asked > 1; });
    EXPECT_EQ(stopped.message(), runStoppedMessage());
    EXPECT_EQ(qualityDump(store.db()), before);
    EXPECT_EQ(scalar(store.db(), "SELECT 片名次 FROM Zfmcb WHERE 考号 = 'k99'").toInt(), 1);

    // A view the engine cannot read makes it refuse to move a table aside:
    // the item before fails (the computation started ahead is abandoned), or
    // the item itself while writing. Only a large table goes aside (a small
    // one is dropped at once), so the ranking and the standard scores grow.
    for (const char *table : {"Zfmcb", "Bzfb"}) {
        for (int i = 0; i < 10; ++i)
            ASSERT_TRUE(store.db().exec(QStringLiteral("INSERT INTO %1 SELECT * FROM %1").arg(table)).ok());
    }
    const QStringList grown = qualityDump(store.db());
    ASSERT_TRUE(store.db().exec("CREATE VIEW unreadable AS SELECT * FROM nowhere").ok());
    const struct
    {
        RunOptions run;
        RunItem failing;
    } failures[] = {{run, RunItem::TotalRank}, {{HeadCountBasis::Sat, {qualityRunItem()}}, qualityRunItem()}};
    for (const auto &f : failures) {
        const Status failed = runAnalysis(store.db(), region.subjects(), f.run, {});
        EXPECT_TRUE(failed.message().startsWith("“" + itemName(f.failing) + "”没有完成"))
            << failed.message().toStdString();
        EXPECT_EQ(qualityDump(store.db()), grown);
    }
}

TEST_F(QualityFixture, BatchToolSetsAnalysesAndQueries)
{
    store.session().closeConnection();
    CliRun run = runCli(store.dir(), {"quality-settings", "--margin", "30", "--line", "本科线:160"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, "低分比例：40%\n区分比例：27%\n临界分差：30分\n分数线：本科线 160分\n");

    const struct
    {
        QStringList args;
        const char *error; // the start of the refusal; empty: accepted
    } refusals[] = {
        {{"quality-settings", "--group", "0"}, "区分比例只能是 1 到 50 之间的整数！"},
        {{"quality-settings", "--line", "本科线"}, "分数线要写成 名称:分数"},
        {{"quality-settings", "--line", "甲:100", "--line", "甲:90"},
         "第 2 条分数线“甲:90”：已经有名为“甲”的分数线了！"},
        {{"query", "quality", "名次"}, "用法:"},
    };
    for (const auto &c : refusals) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        run = runCli(store.dir(), c.args);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.err.startsWith(c.error)) << run.err.toStdString();
    }

    run = runCli(store.dir(), {"query", "quality", "全片"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err.trimmed(), "没有数据！");

    run = runCli(store.dir(), {"analyze", "--basis", "参考人数", "--items", "quality"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    run = runCli(store.dir(), {"query", "quality", "学校", "--subject", "数学"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // CSV rows end in CR LF.
    EXPECT_EQ(run.out.split("\r\n").value(1), "一中,数学,8,1,105.63,0,0,24.17,140,60,100,0,0,0.7,0.42,,");
    run = runCli(store.dir(), {"query", "quality", "标准分", "--school", "二中", "--subject", "总分"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, "学校,班级,考号,姓名,总分\r\n二中,1班,k10,生10,\r\n二中,1班,k11,生11,\r\n");
    run = runCli(store.dir(), {"query", "quality", "上线", "--school", "一中"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out.count('\n'), 4); // header, the school, its two classes
    // A column name only from the subject list.
    run = runCli(store.dir(), {"query", "quality", "标准分", "--subject", "姓名"});
    EXPECT_EQ(run.exitCode, 1);
}
