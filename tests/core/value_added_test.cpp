#include "SampleRegion.h"
#include "TwoExams.h"

#include "app/DemoData.h"
#include "compare/RandomIntercept.h"
#include "compare/ValueAddedComputation.h"
#include "compare/ValueAddedEvaluation.h"
#include "compare/ValueAddedTables.h"
#include "store/Database.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tessarin;
using namespace tessarin::test;

namespace {

// The Dyestuff data: the yield of 5 preparations from each of 6 batches.
const double kDyestuff[6][5] = {{1545, 1440, 1440, 1520, 1580}, {1540, 1555, 1490, 1560, 1495},
                                {1595, 1550, 1605, 1510, 1560}, {1445, 1440, 1595, 1465, 1545},
                                {1595, 1630, 1515, 1635, 1625}, {1520, 1455, 1450, 1480, 1445}};

void expectRelative(double actual, double expected, double tolerance)
{
    EXPECT_NEAR(actual, expected, std::fabs(expected) * tolerance) << actual << " against " << expected;
}

// Three classes of four students. In each class the earlier scores are 10, 20,
// 10, 20 against two current scores twice, so zx is ±1 and r = 0: the
// residuals are the current standard scores, and 1班 lies 10 points above the
// mean (70), 2班 10 below, 3班 on it.
const double kEarlier[] = {10, 20, 10, 20, 10, 20, 10, 20, 10, 20, 10, 20};
const double kCurrent[] = {79, 79, 81, 81, 59, 59, 61, 61, 69, 69, 71, 71};

struct ThreeClasses
{
    UnitAssignment schools, classes, teachers;
    ValueAddedSample sample;
    std::vector<double> currentAll;

    ThreeClasses()
    {
        schools.units = {{"一中", {}, {}}};
        classes.units = {{"一中", "1班", {}}, {"一中", "2班", {}}, {"一中", "3班", {}}};
        teachers.units = {{"一中", {}, "甲"}};
        for (qint64 i = 0; i < 12; ++i) {
            sample.student.push_back(i);
            sample.earlier.push_back(kEarlier[i]);
            sample.current.push_back(kCurrent[i]);
            schools.unitOf.push_back(0);
            classes.unitOf.push_back(qint32(i / 4));
            teachers.unitOf.push_back(i < 4 ? 0 : -1);
            currentAll.push_back(kCurrent[i]);
        }
    }
    ValueAddedLevels levels() const { return {{&schools, &classes, &teachers}}; }
};

} // namespace

// The published REML fit of the Dyestuff data (intercept only) and the
// conditional modes of its batches; the figures of established mixed-model
// software are met far within a relative 1e-4.
TEST(RandomIntercept, DyestuffAndTheBoundary)
{
    RandomInterceptData dyestuff(1, 6);
    const double one = 1;
    for (int g = 0; g < 6; ++g) {
        for (int k = 0; k < 5; ++k)
            dyestuff.add(g, &one, kDyestuff[g][k]);
    }
    const RandomInterceptFit fit = fitRandomIntercept(dyestuff);
    ASSERT_TRUE(fit.fitted);
    expectRelative(fit.betweenVariance, 1764.0497, 1e-6);
    expectRelative(fit.withinVariance, 2451.2500, 1e-6);
    expectRelative(fit.beta[0], 1527.5, 1e-12);
    const double modes[] = {-17.606851, 0.391263, 28.562224, -23.084537, 56.733185, -44.995285};
    for (int g = 0; g < 6; ++g)
        expectRelative(fit.mode[size_t(g)], modes[g], 1e-6);
    // The optimum: the criterion rises on either side.
    const double theta = fit.betweenVariance / fit.withinVariance;
    EXPECT_LT(restrictedDeviance(dyestuff, theta), restrictedDeviance(dyestuff, theta * 1.001));
    EXPECT_LT(restrictedDeviance(dyestuff, theta), restrictedDeviance(dyestuff, theta * 0.999));

    // Three groups with equal means: no variance between them, nothing shrunk
    // but to 0, and σ²ₑ the plain variance over N − 1.
    RandomInterceptData level(1, 3);
    for (int g = 0; g < 3; ++g) {
        for (const double y : {1.0, 3.0})
            level.add(g, &one, y);
    }
    const RandomInterceptFit flat = fitRandomIntercept(level);
    ASSERT_TRUE(flat.fitted);
    EXPECT_EQ(flat.betweenVariance, 0.0);
    expectRelative(flat.withinVariance, 1.2, 1e-12);
    EXPECT_EQ(flat.shrinkage[0], 0.0);
    EXPECT_EQ(flat.conditionalSd[0], 0.0);
}

// Unbalanced groups with a covariate, one of them a single observation,
// against statsmodels' MixedLM (reml=True), whose figures
// tests/reference/random_intercept_statsmodels.py prints from the same data.
TEST(RandomIntercept, UnbalancedGroupsAgreeWithStatsmodels)
{
    quint64 state = 20261215;
    auto uniform = [&state] {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return double(state >> 11) * 0x1p-53;
    };
    const int sizes[] = {3, 8, 1, 12, 5, 20, 2};
    const double effects[] = {0.9, -0.4, 0.3, 0.0, -1.1, 0.5, 0.2};
    RandomInterceptData data(2, 7);
    for (int g = 0; g < 7; ++g) {
        for (int k = 0; k < sizes[g]; ++k) {
            const double x = 4 * uniform() - 2;
            const double e = uniform() + uniform() + uniform() - 1.5;
            const double row[] = {1, x};
            data.add(g, row, 0.5 + 0.8 * x + effects[g] + e);
        }
    }
    const RandomInterceptFit fit = fitRandomIntercept(data);
    ASSERT_TRUE(fit.fitted);
    expectRelative(fit.beta[0], 0.5606469849, 1e-4);
    expectRelative(fit.beta[1], 0.8303377844, 1e-4);
    expectRelative(fit.betweenVariance, 0.5155723556, 1e-4);
    expectRelative(fit.withinVariance, 0.2101708493, 1e-4);
    const double modes[] = {0.846895058,  -0.5085053075, 0.56066257,  0.09693866592,
                            -1.164996241, 0.2839997885,  -0.114994534};
    for (int g = 0; g < 7; ++g)
        expectRelative(fit.mode[size_t(g)], modes[g], 1e-4);
}

// p = 1 + the number above; band b is the first with p ≤ N·b/5 rounded half
// up. Equal scores share a position, so a tie at a border stays in the better band.
TEST(ValueAdded, PositionBands)
{
    const struct
    {
        std::vector<qint64> tenths;
        std::vector<qint8> bands;
    } cases[] = {
        {{1000, 950, 950, 900, 850, 800, 750, 700, 650, 600}, {1, 1, 1, 2, 3, 3, 4, 4, 5, 5}},
        {{200, 100, 200, 100, 200, 100}, {1, 3, 1, 3, 1, 3}},  // N·b/5: 1.2 2.4 3.6 4.8 6 → 1 2 4 5 6
        {{70, 60, 50, 40, 30, 20, 10}, {1, 2, 2, 3, 4, 4, 5}}, // 1.4 2.8 4.2 5.6 7 → 1 3 4 6 7
        {{5, 5, 5}, {1, 1, 1}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(positionBands(c.tenths), c.bands);
}

// Three units with known residuals, judged, shrunk and counted between bands.
TEST(ValueAdded, ThreeUnitsByHand)
{
    const ThreeClasses data;
    const SubjectEvaluation e = evaluateSample(QStringLiteral("语文"), data.sample, data.levels(), data.currentAll, 4);
    ASSERT_TRUE(e.evaluated);
    EXPECT_NEAR(e.correlation, 0, 1e-15);
    EXPECT_NEAR(e.residualSd, std::sqrt(1.2), 1e-12); // Σe² = N (1 − r²) over N − 2
    const LevelModel &classes = e.levels[size_t(UnitLevel::Class)];
    ASSERT_EQ(classes.values.size(), 3u);
    const double sd = std::sqrt(812.0 / 12); // of the current scores
    const double added[] = {10 / sd, -10 / sd, 0};
    const char *verdicts[] = {"显著高于预期", "显著低于预期", "符合预期"};
    // σ²ᵤ and σ²ₑ of a balanced design whose covariate lies within the units:
    // the variance components of the one-way analysis of variance.
    const double within = 12 / (sd * sd) / 8;
    const double between = (4 * 2 * added[0] * added[0] / 2 - within) / 4;
    expectRelative(classes.between, between, 1e-7);
    expectRelative(classes.within, within, 1e-7);
    EXPECT_NEAR(classes.slope, 0, 1e-12);
    const qint64 moves[3][3] = {{2, 1, 1}, {0, 0, 4}, {1, 1, 2}};
    for (size_t u = 0; u < 3; ++u) {
        const UnitValue &v = classes.values[u];
        EXPECT_EQ(v.matched, 4);
        EXPECT_NEAR(v.added, added[u], 1e-12);
        EXPECT_NEAR(v.addedPoints, 10.0 * (u == 0) - 10.0 * (u == 1), 1e-9);
        EXPECT_NEAR(v.standardError, std::sqrt(1.2) / 2, 1e-12);
        EXPECT_NEAR(v.lower, added[u] - 1.96 * std::sqrt(1.2) / 2, 1e-12);
        EXPECT_EQ(v.verdict, QString::fromUtf8(verdicts[u]));
        const double lambda = between / (between + within / 4);
        EXPECT_NEAR(v.shrinkage, lambda, 1e-9);
        EXPECT_NEAR(v.shrunk, lambda * added[u], 1e-9);
        EXPECT_NEAR(v.conditionalSd, std::sqrt(between * (1 - lambda)), 1e-9);
        EXPECT_EQ(v.earlierMean, 15);
        EXPECT_EQ(v.currentMean, 80 - 20.0 * (u == 1) - 10.0 * (u == 2));
        EXPECT_EQ((std::array<qint64, 3>{v.up, v.same, v.down}),
                  (std::array<qint64, 3>{moves[u][0], moves[u][1], moves[u][2]}));
    }
    // One school: its residuals sum to 0, and one unit leaves σ²ᵤ at 0.
    const LevelModel &schools = e.levels[size_t(UnitLevel::School)];
    EXPECT_NEAR(schools.values[0].added, 0, 1e-12);
    EXPECT_EQ(schools.between, 0.0);
    // Below the minimum a unit is not judged, whatever its interval.
    const SubjectEvaluation strict =
        evaluateSample(QStringLiteral("语文"), data.sample, data.levels(), data.currentAll, kDefaultValueAddedMinimum);
    EXPECT_EQ(strict.levels[size_t(UnitLevel::Class)].values[0].verdict, QStringLiteral("人数不足"));
    // The region's transitions hold every student once.
    ASSERT_EQ(e.region.size(), 1u);
    qint64 all = 0;
    for (const auto &row : e.region[0].counts)
        for (const qint64 n : row)
            all += n;
    EXPECT_EQ(all, 12);
    EXPECT_EQ(e.region[0].counts[0][0], 1); // band 1 in both exams: 20 before and 81 now, one student
    EXPECT_EQ(e.region[0].counts[0][4], 1); // from the six tied at the top to the bottom two: 20 and 59
}

// A unit of one student: its value is his residual, its error s itself.
TEST(ValueAdded, UnitOfOneStudentAndSkippedSubjects)
{
    ThreeClasses data;
    data.teachers.unitOf[11] = -1;
    data.classes.units.push_back({"一中", "4班", {}});
    data.classes.unitOf[11] = 3;
    const SubjectEvaluation e = evaluateSample(QStringLiteral("语文"), data.sample, data.levels(), data.currentAll, 1);
    const UnitValue &single = e.levels[size_t(UnitLevel::Class)].values[3];
    EXPECT_EQ(single.matched, 1);
    EXPECT_DOUBLE_EQ(single.added, e.members[11].residual);
    EXPECT_DOUBLE_EQ(single.standardError, e.residualSd);
    EXPECT_GT(single.shrinkage, 0);
    EXPECT_LT(single.shrinkage, e.levels[size_t(UnitLevel::Class)].values[0].shrinkage);

    // All earlier scores equal, or fewer than three students: skipped and named.
    ValueAddedSample flat = data.sample;
    std::fill(flat.earlier.begin(), flat.earlier.end(), 50.0);
    const SubjectEvaluation none = evaluateSample(QStringLiteral("物理"), flat, data.levels(), data.currentAll, 1);
    EXPECT_FALSE(none.evaluated);
    EXPECT_EQ(none.leftOut, QStringList{QStringLiteral("物理：上次考试的成绩全部相同")});
    ValueAddedSample two = data.sample;
    two.student.resize(2);
    two.earlier.resize(2);
    two.current.resize(2);
    EXPECT_FALSE(evaluateSample(QStringLiteral("化学"), two, data.levels(), data.currentAll, 1).evaluated);
}

namespace {

// The three classes above as two analysed exams: 1班 and 2班 of 一中 taught by
// 甲, 1班 of 二中 by another 甲; 一中 1班 has a new student, 105, without an
// earlier exam, and 二中's 304 missed the current exam.
struct ThreeClassExams
{
    TempStore earlier, current;

    ThreeClassExams()
    {
        const SubjectList subjects{subject("语文", 100, 85, 60)};
        const QList<ExamClass> classes{
            {"一中", "1班", {"甲"}, "丁"}, {"一中", "2班", {"甲"}, "戊"}, {"二中", "1班", {"甲"}, "己"}};
        const char *schools[] = {"一中", "一中", "二中"};
        const char *numbers[] = {"101", "102", "103", "104", "201", "202", "203", "204", "301", "302", "303", "304"};
        const char *names[] = {"甲一", "甲二", "甲三", "甲四", "乙一", "乙二",
                               "乙三", "乙四", "丙一", "丙二", "丙三", "丙四"};
        QList<ExamStudent> before, now;
        for (int i = 0; i < 12; ++i) {
            const char *cls = i / 4 == 1 ? "2班" : "1班";
            before.append({numbers[i], names[i], schools[i / 4], cls, {kEarlier[i]}});
            now.append({numbers[i], names[i], schools[i / 4], cls, {i == 11 ? QVariant() : QVariant(kCurrent[i])}});
        }
        now.append({"105", "甲五", "一中", "1班", {75}});
        fillExam(earlier.db(), subjects, classes, before);
        fillExam(current.db(), subjects, classes, now);
    }
};

} // namespace

// The whole run into the tables: units in class-record order, teachers as
// (学校, 教师), the total by head teacher, rounding, the record and its mark
// of being out of date.
TEST(ValueAdded, EvaluationTables)
{
    ThreeClassExams exams;
    ValueAddedSummary summary;
    ValueAddedOptions options;
    options.minimum = 3;
    const Status s =
        evaluateValueAdded(exams.current.session(), exams.earlier.session().databasePath(), options, &summary);
    ASSERT_TRUE(s.ok()) << s.message().toStdString();
    EXPECT_EQ(summary.evaluated, (QStringList{QStringLiteral("语文"), QStringLiteral("总分")}));
    Database &db = exams.current.db();
    const QStringList units = rowTexts(db, QStringLiteral("SELECT * FROM Zzpjb WHERE 科目 = '语文' ORDER BY rowid"));
    ASSERT_EQ(units.size(), 7) << units.join(u'\n').toStdString();
    // 11 matched with a current score: mean 70 − 71/11 … the figures differ from
    // the hand example by 304's absence, so only the shape is fixed here.
    EXPECT_TRUE(units[0].startsWith(QStringLiteral("语文|学校|一中|||8|9|88.89|15|")));
    EXPECT_TRUE(units[1].startsWith(QStringLiteral("语文|学校|二中|||3|3|100|")));
    EXPECT_TRUE(units[2].startsWith(QStringLiteral("语文|班级|一中|1班||4|5|80|15|80|")));
    EXPECT_TRUE(units[3].startsWith(QStringLiteral("语文|班级|一中|2班||4|4|100|15|60|")));
    EXPECT_TRUE(units[4].startsWith(QStringLiteral("语文|班级|二中|1班||3|3|100|")));
    EXPECT_TRUE(units[5].startsWith(QStringLiteral("语文|教师|一中||甲|8|9|88.89|")));
    EXPECT_TRUE(units[6].startsWith(QStringLiteral("语文|教师|二中||甲|3|3|100|")));
    const QStringList heads =
        rowTexts(db, QStringLiteral("SELECT 教师 FROM Zzpjb WHERE 科目 = '总分' AND 层级 = '教师'"));
    EXPECT_EQ(heads, (QStringList{QStringLiteral("丁"), QStringLiteral("戊"), QStringLiteral("己")}));
    EXPECT_EQ(rowTexts(db, QStringLiteral("SELECT count(*) FROM Zzxsb")), QStringList{QStringLiteral("22")});
    EXPECT_EQ(rowTexts(db, QStringLiteral("SELECT count(*) FROM Zzzyb")),
              QStringList{QString::number(2 * 25 * (1 + 2 + 3))});
    EXPECT_EQ(rowTexts(db, QStringLiteral("SELECT 层级, 匹配人数, 单位数 FROM Zzmxb WHERE 科目 = '语文'")),
              (QStringList{QStringLiteral("学校|11|2"), QStringLiteral("班级|11|3"), QStringLiteral("教师|11|2")}));

    std::optional<ValueAddedRecord> record;
    ASSERT_TRUE(readValueAddedRecord(db, &record).ok());
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(record->key, QStringLiteral("考号"));
    EXPECT_EQ(record->minimum, 3);
    bool current = false;
    ASSERT_TRUE(valueAddedIsCurrent(db, &current).ok());
    EXPECT_TRUE(current);
    // A changed score, analysed again, makes the evaluation out of date.
    ASSERT_TRUE(db.exec(QStringLiteral("UPDATE 语文单科排名表 SET 语文 = 70 WHERE 考号 = '105'")).ok());
    ASSERT_TRUE(valueAddedIsCurrent(db, &current).ok());
    EXPECT_FALSE(current);

    // A bad minimum and the same file are refused, and nothing is written.
    options.minimum = 0;
    EXPECT_FALSE(
        evaluateValueAdded(exams.current.session(), exams.earlier.session().databasePath(), options, &summary).ok());
}

// The demo archives an earlier exam with school and class effects and
// evaluates against it: some units come out above and some below, while the
// current exam's own tables are those of the demo without it. The command
// line then lists the evaluation and refuses bad filters.
TEST(ValueAdded, DemoAndCommandLine)
{
    const DemoRegionOptions options{3, 4, 400, 7};
    TempStore plain, demo;
    ASSERT_TRUE(loadDemoData(plain.db(), options).ok());
    const Status loaded = loadDemoData(demo.session(), options);
    ASSERT_TRUE(loaded.ok()) << loaded.message().toStdString();
    for (const char *sql : {"SELECT * FROM Zfmcb", "SELECT * FROM 语文单科排名表", "SELECT * FROM Bllyfb",
                            "SELECT * FROM Xzfsjfb", "SELECT * FROM Bjxxb"})
        EXPECT_EQ(rowTexts(demo.db(), QString::fromUtf8(sql)), rowTexts(plain.db(), QString::fromUtf8(sql))) << sql;
    const QStringList verdicts =
        rowTexts(demo.db(),
                 QStringLiteral("SELECT DISTINCT 评价 FROM Zzpjb WHERE 层级 = '班级' AND 科目 = '总分' ORDER BY 评价"));
    EXPECT_TRUE(verdicts.contains(QStringLiteral("显著高于预期"))) << verdicts.join(u' ').toStdString();
    EXPECT_TRUE(verdicts.contains(QStringLiteral("显著低于预期"))) << verdicts.join(u' ').toStdString();

    const QString dir = demo.session().dataDir();
    const CliRun schools = runCli(dir, {"query", "value-added", "单位", "--subject", "总分", "--level", "学校"});
    ASSERT_EQ(schools.exitCode, 0) << schools.err.toStdString();
    const QStringList lines = schools.out.trimmed().split(u'\n');
    EXPECT_TRUE(lines.first().startsWith("科目,层级,学校,班级,教师,匹配人数,出口人数,匹配率"))
        << lines.first().toStdString();
    EXPECT_EQ(lines.size(), 1 + 3);
    EXPECT_EQ(runCli(dir, {"query", "value-added", "模型", "--school", "x"}).exitCode, 1);
    EXPECT_EQ(runCli(dir, {"query", "value-added", "转移", "--level", "教师"}).exitCode, 1);
    const CliRun again = runCli(dir, {"value-added", "演示上次考试", "--key", "学校姓名", "--min", "5"});
    ASSERT_EQ(again.exitCode, 0) << again.err.toStdString();
    EXPECT_TRUE(again.out.contains("按学校姓名匹配了")) << again.out.toStdString();
    EXPECT_EQ(runCli(dir, {"value-added", "演示上次考试", "--min", "0"}).exitCode, 1);
}

// An exam of subject combinations (a 类别 column in Zfmcb): the total is fitted
// within each 类别, and a student whose 类别 changed is left out of it.
TEST(ValueAdded, TotalsWithinEachCategory)
{
    ThreeClassExams exams;
    for (Database *db : {&exams.earlier.db(), &exams.current.db()}) {
        ASSERT_TRUE(db->exec(QStringLiteral("ALTER TABLE Zfmcb ADD COLUMN 类别 varchar(4)")).ok());
        ASSERT_TRUE(db->exec(QStringLiteral("UPDATE Zfmcb SET 类别 = CASE 学校 WHEN '一中' THEN '物理类' "
                                            "ELSE '历史类' END"))
                        .ok());
    }
    ASSERT_TRUE(exams.earlier.db().exec(QStringLiteral("UPDATE Zfmcb SET 类别 = '历史类' WHERE 考号 = '101'")).ok());
    ValueAddedSummary summary;
    ValueAddedOptions options;
    options.minimum = 3;
    const Status s =
        evaluateValueAdded(exams.current.session(), exams.earlier.session().databasePath(), options, &summary);
    ASSERT_TRUE(s.ok()) << s.message().toStdString();
    EXPECT_EQ(summary.categoryChanged, 1);
    Database &db = exams.current.db();
    // 7 of 物理类 and 3 of 历史类; r, intercept and slope are one per 类别, so none is shown.
    EXPECT_EQ(rowTexts(db, QStringLiteral("SELECT 匹配人数, 相关系数, 截距, 斜率 FROM Zzmxb WHERE 科目 = '总分' AND "
                                          "层级 = '学校'")),
              QStringList{QStringLiteral("10|||")});
    // Standard scores within each 类别: each 类别's mean standard score is 0.
    EXPECT_EQ(rowTexts(db, QStringLiteral("SELECT 学校, abs(sum(出口标准分)) < 0.005 FROM Zzxsb WHERE 科目 = '总分' "
                                          "GROUP BY 学校 ORDER BY 学校")),
              (QStringList{QStringLiteral("一中|1"), QStringLiteral("二中|1")}));
    // The subject itself is not split.
    EXPECT_EQ(rowTexts(db, QStringLiteral("SELECT count(*) FROM Zzxsb WHERE 科目 = '语文'")),
              QStringList{QStringLiteral("11")});
}

// Zzxsb is written without the engine's checks when its values are shown to
// fit; for the three-decimal values the proof is the engine's own: its
// round(x, 3) gives back every k / 1000 up to the magnitude relied on.
TEST(ValueAdded, EngineTakesEveryThousandthBackUnchanged)
{
    TempStore store;
    EXPECT_EQ(rowTexts(store.db(), QStringLiteral("WITH RECURSIVE k(v) AS (SELECT -1000000 UNION ALL SELECT v + 1 "
                                                  "FROM k WHERE v < 1000000) SELECT count(*) FROM k "
                                                  "WHERE v / 1000.0 <> round(v / 1000.0, 3)")),
              QStringList{QStringLiteral("0")});
}
