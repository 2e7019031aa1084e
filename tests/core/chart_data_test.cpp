/*
 * Checks the data behind the charts and the printed report against plain SQL on the store. The
 * ChartData fixture fills a temporary store with a sample region, stores the band settings, builds
 * the count tables and runs the analysis. Its tests then ask the loaders for a distribution,
 * comparison, band structure or report plan and compare the answer with the stored result tables.
 * Tests outside the fixture build smaller stores: one for bin and median edges, one where no
 * analysis has run, and one for an exam with categories. Expected values are mostly read from the
 * store, so changing the sample scores moves both sides together, while literal head counts and
 * labels have to be adjusted by hand.
 */
#include "GaokaoRegion.h"
#include "SampleRegion.h"
#include "TestData.h"

#include "query/ChartData.h"
#include "query/ReportPlan.h"
#include "stats/AnalysisRun.h"
#include "stats/BandSettings.h"
#include "stats/HeadCounts.h"
#include "store/SqlIdentifier.h"

#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

using namespace tessarin;
using namespace tessarin::test;

namespace {

// ASSERT_TRUE leaves just this helper, not the test that called it. A failed status is reported
// with its message and the test goes on with whatever it has.
void expectOk(const Status &s)
{
    ASSERT_TRUE(s.ok()) << s.message().toStdString();
}

// Two subjects of 100 points, three classes in two schools, scores with ties,
// halves and missing values, a score row whose class has no record; bands that
// match bins of 10 points (subjects) and 50 points (total).
class ChartData : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // The numbers are the full marks, the excellent mark and the pass mark. The marks 85 and
        // 60 come back as the two markers of the 语文 distribution.
        region.setSubjects({subject("语文", 100, 85, 60), subject("数学", 100, 80, 60)});
        const struct
        {
            const char *school;
            const char *className;
            const char *teachers[2];
            int students;
        } classes[] = {
            {"A校", "1班", {"张", "王"}, 14}, {"A校", "2班", {"张", "李"}, 11}, {"B校", "1班", {"赵", "王"}, 9}};
        // The number runs on through the classes, so the students are 1–14, 15–25 and 26–34. The
        // 34 and 9 examinees expected in the report follow from this.
        int number = 0;
        for (const auto &c : classes) {
            region.addClass(c.school, c.className, 20, 18, c.students, {c.teachers[0], c.teachers[1]},
                            QStringLiteral("班主任"));
            for (int i = 0; i < c.students; ++i) {
                ++number;
                // Students 4, 13, 22 and 31 have no 语文 score. Each fifth student gets an extra
                // half point: number 5 gives 185 % 101 = 84, stored as 84.5.
                const QVariant chinese =
                    number % 9 == 4 ? QVariant() : QVariant((number * 37) % 101 + (number % 5 == 0 ? 0.5 : 0.0));
                // Numbers 3, 10, 17, 24 and 31 have no 数学 score. Student 31 therefore has neither
                // score but still has a score row, and the report counts that student among the
                // examinees.
                const QVariant maths = number % 7 == 3 ? QVariant() : QVariant((number * 53) % 101);
                // The half point can pass the full marks: student 30 gets 1110 % 101 = 100 plus
                // 0.5, which is cut to 100. A missing score converts to 0 in the test, so it is
                // never cut and stays missing.
                region.addStudent(c.school, c.className, QString::number(number), QStringLiteral("生"),
                                  {chinese.toDouble() > 100 ? QVariant(100) : chinese, maths});
            }
        }
        // Counts nowhere: its class has no record.
        region.addStudent("C校", "9班", "999", "外", {100, 100});

        // Eleven limits make ten bands. They are stored before the subject band tables are
        // generated, as the later steps build on these settings.
        expectOk(replaceBandCoefficients(db(), {"100", "90", "80", "70", "60", "50", "40", "30", "20", "10", "0"}));
        expectOk(generateSubjectBandTables(db()));
        // Five limits make four bands, from 200, the full marks of both subjects together, down to
        // 0.
        expectOk(replaceTotalBandPoints(db(), {"200", "150", "100", "50", "0"}));
        expectOk(buildTotalBandCountTables(db()));
        expectOk(recountActualCounts(db()));
        RunOptions run;
        // Every item of the run order is chosen, because the tests between them read the results
        // of many items. An item left out would make its loader answer with the "run this first"
        // message.
        for (RunItem item : runOrder())
            run.items.insert(item);
        expectOk(runAnalysis(db(), region.subjects(), run, {}));
    }

    Database &db() { return store.db(); }

    // Column sums of the band columns of `table` (rows matching `where`).
    QList<int> bandSums(const QString &table, const QString &where = QStringLiteral("1"),
                        const QVariantList &params = {})
    {
        // The band columns are taken to be those after 参考人数, so a table passed here must have that
        // column: indexOf gives -1 for a missing one, and the sums would start at the first
        // column.
        const QStringList columns = db().columnNames(table);
        QList<int> sums;
        // SQL's sum over no rows is NULL; coalesce turns it into 0, so a filter that matches
        // nothing gives zeros.
        for (qsizetype c = columns.indexOf(QStringLiteral("参考人数")) + 1; c < columns.size(); ++c)
            sums << scalar(db(),
                           QStringLiteral("SELECT coalesce(sum(%1), 0) FROM %2 WHERE %3")
                               .arg(quoteIdentifier(columns[c]), quoteIdentifier(table), where),
                           params)
                        .toInt();
        return sums;
    }

    // Band tables run from the highest band down, distributions from the lowest bin up. One side
    // has to be turned round before the two can be compared.
    static QList<int> reversed(QList<int> list)
    {
        std::reverse(list.begin(), list.end());
        return list;
    }

    // The store is declared before the region because members are built in this order, and the
    // region is given the store's database.
    TempStore store;
    SampleRegion region{store.db()};
};

TEST_F(ChartData, DistributionBinsAgreeWithTheBandTables)
{
    // Bins of a tenth of the full marks are exactly the bands of the
    // coefficients 100, 90, …, 0; bins of 50 points those of the total points.
    const QString chinese = subjectBandTableName("语文");
    // Each case pairs a request with the table and filter that hold the same counts. An empty
    // subject means the total, whose region and school counts are in XZffdfstjb and class counts
    // in Zffdfstjb. A subject has one table for all three levels.
    const struct
    {
        const char *subject;
        const char *school;
        const char *className;
        QString table;
        QString where;
        QVariantList params;
    } cases[] = {
        {"语文", "", "", chinese, "1", {}},
        {"语文", "A校", "", chinese, "学校 = ?", {"A校"}},
        {"语文", "A校", "2班", chinese, "学校 = ? AND 班级 = ?", {"A校", "2班"}},
        {"数学", "B校", "", subjectBandTableName("数学"), "学校 = ?", {"B校"}},
        {"", "", "", "XZffdfstjb", "1", {}},
        {"", "A校", "", "XZffdfstjb", "学校 = ?", {"A校"}},
        {"", "B校", "1班", "Zffdfstjb", "学校 = ? AND 班级 = ?", {"B校", "1班"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.subject) + "/" + c.school + c.className);
        // A bin width of 0 leaves the choice to the loader: 10 for a subject of 100 points, 50 for
        // the total of 200. With another width the lists would not match the bands.
        DistributionRequest request{QString::fromUtf8(c.subject), 0, QString::fromUtf8(c.school),
                                    QString::fromUtf8(c.className)};
        Distribution d;
        expectOk(loadDistribution(db(), region.subjects(), request, &d));
        // Naming a school, with or without a class, adds an overlay group for it; without one
        // there is just the region.
        const bool overlay = !request.school.isEmpty();
        ASSERT_EQ(d.overlay.has_value(), overlay);
        const DistributionGroup &group = overlay ? *d.overlay : d.region;
        EXPECT_EQ(reversed(group.counts), bandSums(c.table, c.where, c.params));
        // The region's own counts must stay those of the whole region when a school or class is
        // laid over them.
        if (overlay) {
            EXPECT_EQ(reversed(d.region.counts),
                      bandSums(request.subject.isEmpty() ? QStringLiteral("XZffdfstjb")
                                                         : subjectBandTableName(request.subject)));
        }
        // Every score present under a class record, none missing.
        int sum = 0;
        for (int n : group.counts)
            sum += n;
        // The number scored equals the sum of the bins, so no score is dropped or counted twice,
        // not even one at the full marks.
        EXPECT_EQ(group.scored, sum);
    }
}

TEST_F(ChartData, DistributionLabelsMarkersMeanAndMedian)
{
    Distribution d;
    // A width of 25 over 100 points gives four bins.
    expectOk(loadDistribution(db(), region.subjects(), {"语文", 25, {}, {}}, &d));
    EXPECT_EQ(d.binLabels, (QStringList{"0-25", "25-50", "50-75", "75-100"}));
    ASSERT_EQ(d.markers.size(), 2);
    EXPECT_EQ(d.markers[0].label, "优秀 85");
    EXPECT_EQ(d.markers[1].score, 60);
    // Missing scores count for nobody: the mean and median of the scores present.
    const double mean =
        scalar(db(), "SELECT avg(f.语文) FROM Fszb f JOIN Bjxxb b ON b.学校 = f.学校 AND b.班级 = f.班级").toDouble();
    // The join drops the student whose class has no record, and SQL's avg skips missing scores.
    // The tolerance allows for the scores being added in another order.
    EXPECT_NEAR(d.region.mean, mean, 1e-9);
    // count of a column also skips missing scores: 34 students less the four without 语文 leaves 30.
    EXPECT_EQ(
        d.region.scored,
        scalar(db(), "SELECT count(f.语文) FROM Fszb f JOIN Bjxxb b ON b.学校 = f.学校 AND b.班级 = f.班级").toInt());

    Distribution total;
    expectOk(loadDistribution(db(), region.subjects(), {}, &total));
    EXPECT_EQ(total.binWidth, 50);
    EXPECT_EQ(total.binLabels.last(), "150-200");
    // The total has one marker for each stored limit, highest first, so index 1 is 150.
    ASSERT_EQ(total.markers.size(), 5);
    EXPECT_EQ(total.markers[1].label, "分段 150");
}

TEST(ChartDistribution, BinsAndMedianEdges)
{
    // Width 10 with 10 bins. A score on a limit opens the next bin, so 10 goes to bin 1, but the
    // full 100 would land in bin 10 and is kept in the last, 9. Scores outside the range go to the
    // nearest end.
    const struct
    {
        double score;
        int bin;
    } bins[] = {{0, 0}, {9.5, 0}, {10, 1}, {99.5, 9}, {100, 9}, {-1, 0}, {150, 9}};
    for (const auto &c : bins)
        EXPECT_EQ(distributionBin(c.score, 10, 10), c.bin) << c.score;

    TempStore store;
    SampleRegion region(store.db());
    region.setSubjects({subject("语文", 100, 85, 60)});
    region.addClass("一中", "1班", 9, 9, 5);
    // Deliberately unsorted, with a gap: the scores present sort to 10, 20, 30, 40. With an even
    // number the median is the mean of the middle two, (20 + 30) / 2 = 25.
    const QVariant scores[] = {40, QVariant(), 10, 30, 20};
    int number = 0;
    for (const QVariant &s : scores)
        region.addStudent("一中", "1班", QString::number(++number), "生", {s});
    Distribution d;
    ASSERT_TRUE(loadDistribution(store.db(), region.subjects(), {"语文", 0, {}, {}}, &d).ok());
    EXPECT_EQ(d.region.scored, 4);
    EXPECT_DOUBLE_EQ(d.region.mean, 25);
    EXPECT_DOUBLE_EQ(d.region.median, 25);
    // A fifth score makes the number odd: 10, 20, 30, 35, 40 has 30 in the middle. 30 and 35 share
    // bin 3, hence the 2 in the counts.
    region.addStudent("一中", "1班", "9", "生", {35});
    ASSERT_TRUE(loadDistribution(store.db(), region.subjects(), {"语文", 0, {}, {}}, &d).ok());
    EXPECT_DOUBLE_EQ(d.region.median, 30);
    EXPECT_EQ(d.region.counts, (QList<int>{0, 1, 1, 2, 1, 0, 0, 0, 0, 0}));
}

TEST_F(ChartData, ComparisonTakesValuesAndRanksAsStored)
{
    // The SQL of each case reads the table the loader is expected to use. Teachers are named with
    // their school because 王 teaches 数学 in both A校 and B校, and the rows are looked up by name.
    const struct
    {
        ComparisonScope scope;
        const char *subject;
        ComparisonMeasure measure;
        const char *school;
        const char *rowsSql; // name, value, rank in table order
        QVariantList params;
        QStringList references;
    } cases[] = {
        {ComparisonScope::Schools,
         "语文",
         ComparisonMeasure::Average,
         "",
         "SELECT 学校, 平均分, 平均分排名 FROM Xllyfb WHERE 科目 = ? ORDER BY 序号",
         {"语文"},
         {"全片"}},
        {ComparisonScope::Schools,
         "数学",
         ComparisonMeasure::PassRate,
         "",
         "SELECT 学校, 及格率, 及格率排名 FROM Xllyfb WHERE 科目 = ? ORDER BY 序号",
         {"数学"},
         {"全片"}},
        {ComparisonScope::ClassesOfSchool,
         "语文",
         ComparisonMeasure::ExcellentRate,
         "A校",
         "SELECT 班级, 优秀率, 优秀率排名 FROM Bllyfb WHERE 科目 = ? AND 学校 = ? ORDER BY 序号",
         {"语文", "A校"},
         {"全片", "本校"}},
        {ComparisonScope::Teachers,
         "数学",
         ComparisonMeasure::Average,
         "",
         "SELECT 学校 || '·' || 任课教师, 平均分, 平均分排名 FROM Jllyfb WHERE 科目 = ? ORDER BY 序号",
         {"数学"},
         {"全片"}},
        {ComparisonScope::Schools,
         "",
         ComparisonMeasure::Average,
         "",
         "SELECT 学校, 总分平均分, 平均分排名 FROM Xzfsjfb ORDER BY rowid",
         {},
         {"全片（各科平均分之和）"}},
        {ComparisonScope::ClassesOfSchool,
         "",
         ComparisonMeasure::Average,
         "A校",
         "SELECT 班级, 总分平均分, 平均分排名 FROM Bzfsjfb WHERE 学校 = ? ORDER BY rowid",
         {"A校"},
         {"全片（各科平均分之和）", "本校"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.rowsSql);
        Comparison comparison;
        expectOk(loadComparison(db(), region.subjects(),
                                {c.scope, QString::fromUtf8(c.subject), c.measure, QString::fromUtf8(c.school)},
                                &comparison));
        RecordSet rows;
        expectOk(db().query(QString::fromUtf8(c.rowsSql), c.params, &rows));
        ASSERT_EQ(comparison.names.size(), rows.rowCount());
        // With a single row the check of the order below would never run, and two empty lists
        // would agree without proving anything.
        ASSERT_GT(rows.rowCount(), 1);
        for (int i = 0; i < comparison.names.size(); ++i) {
            // The comparison is sorted by value and the table is not, so a row is found by its
            // name. -1 means that the name is not in the table.
            const int r = [&] {
                for (int k = 0; k < rows.rowCount(); ++k) {
                    if (rows.text(k, 0) == comparison.names[i])
                        return k;
                }
                return -1;
            }();
            ASSERT_GE(r, 0) << comparison.names[i].toStdString();
            // Compared exactly, since the value is to be passed on as stored and not worked out
            // again.
            EXPECT_EQ(comparison.values[i], rows.value(r, 1).toDouble());
            EXPECT_EQ(comparison.ranks[i], rows.value(r, 2).toInt());
            if (i > 0) { // best first
                EXPECT_GE(comparison.values[i - 1], comparison.values[i]);
            }
        }
        QStringList references;
        for (const ReferenceValue &ref : comparison.references)
            references << ref.name;
        EXPECT_EQ(references, c.references);
    }

    Comparison chinese;
    expectOk(loadComparison(db(), region.subjects(),
                            {ComparisonScope::ClassesOfSchool, "语文", ComparisonMeasure::Average, "A校"}, &chinese));
    // The region's reference comes first and the school's second; each is the stored average at
    // its own level.
    EXPECT_EQ(chinese.references[0].value, scalar(db(), "SELECT 平均分 FROM Pllyfb WHERE 科目 = '语文'").toDouble());
    EXPECT_EQ(chinese.references[1].value,
              scalar(db(), "SELECT 平均分 FROM Xllyfb WHERE 科目 = '语文' AND 学校 = 'A校'").toDouble());
    Comparison total;
    expectOk(loadComparison(db(), region.subjects(), {ComparisonScope::Schools, "", ComparisonMeasure::Average, ""},
                            &total));
    // The total's reference is the sum of the subjects' averages. With missing scores this differs
    // from an average over students' totals, as a student without 数学 still counts in the 语文
    // average.
    EXPECT_DOUBLE_EQ(total.references[0].value, scalar(db(), "SELECT sum(平均分) FROM Pllyfb").toDouble());
}

TEST_F(ChartData, BandStructureReadsTheCountTables)
{
    BandStructure schools;
    expectOk(loadBandStructure(db(), {{}, BandScope::Schools, {}}, &schools));
    EXPECT_EQ(schools.groups, (QStringList{"A校", "B校"}));
    EXPECT_EQ(schools.bands, (QStringList{"含200—150含", "150—100含", "100—50含", "50—0含"}));
    // No reversal here: a band structure keeps the table's order, highest band first.
    EXPECT_EQ(schools.counts[0], bandSums("XZffdfstjb", "学校 = 'A校'"));

    // A subject has only class rows: a school's counts are its classes' sums.
    BandStructure subjectSchools;
    expectOk(loadBandStructure(db(), {"语文", BandScope::Schools, {}}, &subjectSchools));
    EXPECT_EQ(subjectSchools.counts[0], bandSums(subjectBandTableName("语文"), "学校 = 'A校'"));
    EXPECT_EQ(subjectSchools.bands.first(), "含100—90含");

    BandStructure classes;
    expectOk(loadBandStructure(db(), {{}, BandScope::ClassesOfSchool, "A校"}, &classes));
    // The 1班 of B校 must not appear among the classes of A校, though it has the same name.
    EXPECT_EQ(classes.groups, (QStringList{"1班", "2班"}));
    EXPECT_EQ(classes.counts[1], bandSums("Zffdfstjb", "学校 = 'A校' AND 班级 = '2班'"));
    EXPECT_EQ(classes.total(1),
              classes.counts[1][0] + classes.counts[1][1] + classes.counts[1][2] + classes.counts[1][3]);
}

TEST(ChartMissingResults, EachChartNamesTheItemToRunFirst)
{
    // The store has classes and scores but no analysis is run, so each loader below finds its
    // result table without results.
    TempStore store;
    SampleRegion region(store.db());
    region.setSubjects({subject("语文", 100, 85, 60)});
    region.addClass("一中", "1班", 9, 9, 1, {"张"});
    region.addStudent("一中", "1班", "1", "生", {70});
    const SubjectList &subjects = region.subjects();
    Database &db = store.db();
    const struct
    {
        std::function<Status()> load;
        const char *item;
    } cases[] = {
        {[&] {
             // An empty request means the total, which needs the students' totals worked out
             // first. A single subject does not, as the end of this test shows.
             Distribution d;
             return loadDistribution(db, subjects, {}, &d);
         },
         "计算个人总分、班级名次、校内名次、片内名次"},
        {[&] {
             Comparison c;
             return loadComparison(db, subjects, {ComparisonScope::Schools, "语文", {}, {}}, &c);
         },
         "分校统计各科两率一分"},
        {[&] {
             Comparison c;
             return loadComparison(db, subjects, {ComparisonScope::ClassesOfSchool, "语文", {}, "一中"}, &c);
         },
         "分班统计各科两率一分"},
        {[&] {
             Comparison c;
             return loadComparison(db, subjects, {ComparisonScope::Teachers, "语文", {}, {}}, &c);
         },
         "分教师统计各科两率一分"},
        {[&] {
             Comparison c;
             return loadComparison(db, subjects, {ComparisonScope::Schools, "", {}, {}}, &c);
         },
         "分校统计总分生均分"},
        {[&] {
             BandStructure b;
             return loadBandStructure(db, {{}, BandScope::Schools, {}}, &b);
         },
         "分班分校统计总分各分数段人数"},
        {[&] {
             // The item named is the one by class even though schools are asked for, because a
             // subject's school counts are added up from its class rows.
             BandStructure b;
             return loadBandStructure(db, {"语文", BandScope::Schools, {}}, &b);
         },
         "分班统计单科各分数段内人数"},
        {[&] {
             // Several results are lacking for a report; the one it names is the region's rates,
             // which its first table shows.
             ReportPlan p;
             return buildReportPlan(db, subjects, {}, &p);
         },
         "分片统计各科两率一分"},
    };
    for (const auto &c : cases) {
        const Status s = c.load();
        // Stops before the message is compared, as a success has no such message.
        ASSERT_FALSE(s.ok()) << c.item;
        // arg puts the item's name in both places, since it replaces each occurrence of %1.
        EXPECT_EQ(s.message(), QStringLiteral("还没有“%1”的统计结果！\r\n\r\n请先在“数据分析”中勾选“%1”并进行统计。")
                                   .arg(QString::fromUtf8(c.item)));
    }
    // The subject distribution needs no analysis: it reads the scores.
    Distribution d;
    EXPECT_TRUE(loadDistribution(db, subjects, {"语文", 0, {}, {}}, &d).ok());
    EXPECT_EQ(loadDistribution(db, subjects, {"物理", 0, {}, {}}, &d).message(), "没有“物理”这个科目！");
}

TEST_F(ChartData, ReportPlanShowsTheStoredValues)
{
    ReportPlan plan;
    ReportOptions options;
    options.date = QDate(2026, 6, 30);
    int steps = 0;
    // The callback keeps the last step number it was given, not the number of calls.
    expectOk(buildReportPlan(db(), region.subjects(), options, &plan,
                             [&](int step, int, const QString &) { steps = step; }));
    EXPECT_EQ(plan.title, "联考质量分析报告");
    EXPECT_EQ(plan.date, "2026年6月30日");
    // Student 999 and C校 are left out because their class has no record; student 31, with no score
    // at all, is counted.
    EXPECT_EQ(plan.facts, (QStringList{"参加学校：2 所", "班级：3 个", "参考学生：34 人", "考试科目：2 科"}));
    EXPECT_EQ(steps, 5); // title and rates, two subjects, the total, the lines
    // The region's rates in subject order, formatted from the stored values.
    const ReportBlock &rates = plan.blocks[1];
    // Block 0 is the section heading, so the table is block 1. In its rows column 0 is the subject
    // and column 4 the average.
    ASSERT_EQ(rates.kind, ReportBlock::Kind::Table);
    ASSERT_EQ(rates.table.rows.size(), 2);
    EXPECT_EQ(rates.table.rows[1][0], "数学");
    EXPECT_EQ(rates.table.rows[1][4],
              scalar(db(), "SELECT printf('%.2f', 平均分) FROM Pllyfb WHERE 科目 = '数学'").toString());
    QStringList headings;
    int charts = 0;
    for (const ReportBlock &b : plan.blocks) {
        if (b.kind == ReportBlock::Kind::Heading)
            headings << b.text;
        charts += b.kind == ReportBlock::Kind::Chart;
    }
    EXPECT_EQ(headings, (QStringList{"一、全片各科两率一分", "二、各科成绩分析", "1. 语文", "2. 数学", "三、总分分析",
                                     "四、上线与临界生"}));
    // The quality indicators of each subject and of the total start with the region's row.
    QStringList indicators;
    // The tables are recognised by their third heading. value() gives an empty text where a header
    // or row is too short, so other tables are passed over without an index error.
    for (const ReportBlock &b : plan.blocks) {
        if (b.kind == ReportBlock::Kind::Table && b.table.header.value(2) == "实考平均分")
            indicators << b.table.rows.value(0).value(0) + b.table.rows.value(0).value(2);
    }
    EXPECT_EQ(
        indicators,
        QStringList(
            {"全片" + scalar(db(), "SELECT printf('%.2f', 实考平均分) FROM Pzlfxb WHERE 科目 = '语文'").toString(),
             "全片" + scalar(db(), "SELECT printf('%.2f', 实考平均分) FROM Pzlfxb WHERE 科目 = '数学'").toString(),
             "全片" + scalar(db(), "SELECT printf('%.2f', 实考平均分) FROM Pzlfxb WHERE 科目 = '总分'").toString()}));
    // Two charts for each of the two subjects and three more, seven in all.
    EXPECT_EQ(charts, 2 * 2 + 3);

    // A school's own report: its classes, the region beside it.
    options.school = "B校";
    // The same plan is filled again; the exact facts show that the earlier contents are replaced,
    // not added to.
    expectOk(buildReportPlan(db(), region.subjects(), options, &plan));
    EXPECT_EQ(plan.subtitle, "B校");
    EXPECT_EQ(plan.facts, (QStringList{"班级：1 个", "参考学生：9 人", "考试科目：2 科"}));
    // In a school's report the rates table is block 2, not 1, with the school's average in column
    // 1 and the region's in column 2.
    const ReportBlock &own = plan.blocks[2];
    ASSERT_EQ(own.kind, ReportBlock::Kind::Table);
    EXPECT_EQ(
        own.table.rows[0][1],
        scalar(db(), "SELECT printf('%.2f', 平均分) FROM Xllyfb WHERE 学校 = 'B校' AND 科目 = '语文'").toString());
    EXPECT_EQ(own.table.rows[0][2],
              scalar(db(), "SELECT printf('%.2f', 平均分) FROM Pllyfb WHERE 科目 = '语文'").toString());

    options.school = "C校"; // score rows but no class record
    EXPECT_EQ(buildReportPlan(db(), region.subjects(), options, &plan).message(), "没有“C校”这所学校！");
}

// Whole values are stored as integers, yet print with their column's decimals
// beside the others: every number of a column has the same places.
TEST_F(ChartData, ReportNumbersShowTheirColumnsDecimals)
{
    // The stored results are overwritten after the analysis with values that would print unevenly:
    // whole numbers, a negative one, and 0.7 with a single decimal.
    expectOk(db().exec("UPDATE Pllyfb SET 平均分 = 80 WHERE 科目 = '数学'"));
    expectOk(db().exec("UPDATE Xzlfxb SET 超均率 = -12, 低分率 = 1 WHERE 科目 = '语文' AND 学校 = 'A校'"));
    expectOk(db().exec("UPDATE Xzlfxb SET 超均率 = 0.7 WHERE 科目 = '语文' AND 学校 = 'B校'"));
    // Matches plain numbers alone, so names, empty cells and texts with a unit do not count
    // towards a column's decimals.
    static const QRegularExpression number("^-?\\d+(\\.\\d+)?$");
    for (const QString school : {"", "A校"}) {
        SCOPED_TRACE(school.toStdString());
        ReportPlan plan;
        ReportOptions options;
        options.school = school;
        expectOk(buildReportPlan(db(), region.subjects(), options, &plan));
        // These point into the plan's blocks, so the plan must not be rebuilt while they are in
        // use.
        QList<const ReportTable *> tables;
        QString summary;
        // The summary is looked for by "全片平均分 80" without decimals, so it is found however the
        // number is printed, and the stricter check below decides.
        for (const ReportBlock &b : plan.blocks) {
            if (b.kind == ReportBlock::Kind::Table)
                tables << &b.table;
            else if (b.text.startsWith("满分") && b.text.contains("全片平均分 80"))
                summary = b.text;
        }
        ASSERT_GT(tables.size(), 5);
        for (const ReportTable *table : tables) {
            for (qsizetype c = 0; c < table->header.size(); ++c) {
                // Collects the different numbers of decimals in a column: "80.00" adds 2 and "80"
                // adds 0, so a mixed column holds two entries. A column without numbers holds
                // none.
                QSet<qsizetype> places;
                for (const QStringList &row : table->rows) {
                    if (number.match(row.value(c)).hasMatch())
                        places << (row.value(c).contains('.') ? row.value(c).section('.', 1).size() : 0);
                }
                EXPECT_LE(places.size(), 1) << table->header[c].toStdString();
            }
        }
        // The rates: 数学's region average (the school's report shows it beside its own).
        EXPECT_EQ(tables[0]->rows.value(1).value(school.isEmpty() ? 4 : 2), "80.00");
        // The comma after the number makes sure that it ends after two decimals.
        EXPECT_TRUE(summary.contains("全片平均分 80.00，")) << summary.toStdString();
        // 语文's quality indicators: 全片, then the schools (or the school and its classes).
        const auto quality = std::find_if(tables.begin(), tables.end(),
                                          [](const ReportTable *t) { return t->header.value(3) == "超均率(%)"; });
        ASSERT_NE(quality, tables.end());
        // An unknown unit gives an empty row, whose value() is an empty text, so the comparison
        // fails instead of reading out of range.
        const auto rowOf = [&](const QString &unit) {
            for (const QStringList &row : (*quality)->rows) {
                if (row.value(0) == unit)
                    return row;
            }
            return QStringList();
        };
        EXPECT_EQ(rowOf("A校").value(3), "-12.00");
        EXPECT_EQ(rowOf("A校").value(7), "1.00");
        // A校's own report has no row for B校.
        if (school.isEmpty()) {
            EXPECT_EQ(rowOf("B校").value(3), "0.70");
        }
    }
}

} // namespace

// The total of a 新高考 exam: one distribution group per 类别 over an axis
// that ends at the highest total, and the schools' averages per 类别.
TEST(ChartDataGaokao, TotalChartsHaveASeriesPerCategory)
{
    TempStore store;
    fillGaokaoRegion(store.db());
    SubjectList subjects;
    ASSERT_TRUE(loadSubjects(store.db(), &subjects).ok());

    Distribution d;
    ASSERT_TRUE(loadDistribution(store.db(), subjects, {{}, 100, {}, {}}, &d).ok());
    ASSERT_EQ(d.categories.size(), 2);
    EXPECT_EQ(d.binLabels.size(), 5); // 0 … 500: 庚's raw 460 and 丙's 415 top it
    EXPECT_EQ(d.categories[0].name, "物理类");
    // One student lies in 200–300 and two in 400–500, the last bin.
    EXPECT_EQ(d.categories[0].counts, QList<int>({0, 0, 1, 0, 2}));
    EXPECT_EQ(d.categories[1].name, "历史类");
    EXPECT_EQ(d.categories[1].counts, QList<int>({0, 0, 1, 0, 1}));
    // The two totals are 415 and 270, so the mean is 685 / 2 = 342.5.
    EXPECT_DOUBLE_EQ(d.categories[1].mean, 342.5);

    Distribution school;
    ASSERT_TRUE(loadDistribution(store.db(), subjects, {{}, 100, "二中", {}}, &school).ok());
    // With a school named, the groups hold that school's students and carry its name.
    EXPECT_EQ(school.categories[0].name, "二中物理类");
    EXPECT_EQ(school.categories[0].counts, QList<int>({0, 0, 0, 0, 1}));

    Comparison bars;
    ASSERT_TRUE(loadComparison(store.db(), subjects, {}, &bars).ok());
    // The schools are not sorted by value here: 二中 leads in 物理类 and 一中 in 历史类, so no single order
    // would suit both. The ranks are counted within each category.
    EXPECT_EQ(bars.names, QStringList({"一中", "二中"}));
    ASSERT_EQ(bars.categories.size(), 2);
    EXPECT_EQ(bars.categories[0].values, QList<double>({320, 410}));
    EXPECT_EQ(bars.categories[0].ranks, QList<int>({2, 1}));
    EXPECT_EQ(bars.categories[1].values, QList<double>({415, 270}));
    ASSERT_EQ(bars.references.size(), 2);
    EXPECT_EQ(bars.references[0].name, "全片物理类");
    // Weighted by students: two of 一中 and one of 二中 give (2 × 320 + 410) / 3 = 350, where the
    // plain mean of the two schools would be 365.
    EXPECT_DOUBLE_EQ(bars.references[0].value, 350);
}
