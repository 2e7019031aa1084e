/*
 * Checks how band boundaries are stored, turned into count tables and filled with head counts,
 * each test on a temporary store. Boundaries go in through the add and replace calls; a generate
 * or build step then creates tables whose column names carry the boundaries, and the count step
 * fills them. Counting is refused when the middle step was left out or the boundaries changed
 * after it. Two fixtures prepare a region up to the point just before counting, one for subject
 * bands and one for total score bands.
 */
#include "RegionFixture.h"
#include "TestData.h"

#include "stats/BandCounts.h"
#include "stats/BandSettings.h"
#include "stats/TotalScores.h"
#include "store/Database.h"

#include <gtest/gtest.h>

using namespace tessarin;
using namespace tessarin::test;

namespace {

// Each row becomes one string with its cells joined by a bar. A failed query is only reported and
// the rows read so far are returned, because ASSERT macros cannot be used in a function that
// returns a value.
QStringList rowTexts(Database &db, const QString &sql)
{
    RecordSet rows;
    const Status s = db.query(sql, {}, &rows);
    EXPECT_TRUE(s.ok()) << s.message().toStdString();
    QStringList out;
    for (int i = 0; i < rows.rowCount(); ++i) {
        QStringList cells;
        for (int k = 0; k < rows.columnCount(); ++k)
            cells << rows.text(i, k);
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

// The ASSERT leaves this helper only, so the calling test goes on after a failed step.
void expectOk(const Status &s)
{
    ASSERT_TRUE(s.ok()) << s.message().toStdString();
}

const QString kDescending = QStringLiteral("分段系数只能由大到小输入！");
const QString kRange = QStringLiteral("分段系数只能是 0 到 100 之间的数！");

} // namespace

TEST(BandSettings, CoefficientEntryRules)
{
    struct Case
    {
        // Stored first, as the entries that the tried one must fit below.
        QStringList accepted;
        // The entry tried next. It is really refused only when message is not empty.
        QString refused;
        QString message;
    };
    // An equal entry is refused like a greater one, so the order is strictly descending. Both ends
    // of the range, 0 and 100, are allowed, and text that is no plain number gets the range
    // message.
    const Case cases[] = {
        {{"100", "90"}, "90", kDescending},
        {{"100", "90"}, "95", kDescending},
        {{}, "101", kRange},
        {{}, "", QStringLiteral("分段系数不能为空！")},
        {{}, "8a", kRange},
        {{}, "-5", kRange},
        {{"100"}, "0", QString()},
        {{}, "100", QString()},
    };
    for (const Case &c : cases) {
        // A new store for each case, so entries of one case cannot limit the next.
        TempStore store;
        expectOk(replaceBandCoefficients(store.db(), c.accepted));
        const Status s = addBandCoefficient(store.db(), c.refused);
        // A successful status has an empty message, so this one comparison covers accepted and
        // refused entries.
        EXPECT_EQ(s.message(), c.message) << c.refused.toStdString();
        QStringList expected = c.accepted;
        // An accepted entry is appended at the end; after a refusal the stored list must be
        // exactly what it was.
        if (c.message.isEmpty())
            expected << c.refused;
        QStringList stored;
        expectOk(loadBandCoefficients(store.db(), &stored));
        EXPECT_EQ(stored, expected);
    }
}

TEST(BandSettings, DeletedNumbersAreNotReusedAndTheLastEntryIsTheLimit)
{
    TempStore store;
    Database &db = store.db();
    expectOk(replaceBandCoefficients(db, {"100", "80", "60"}));
    // Leaves 1|100 and 3|60. The 70 tried next would fit the gap, but a new entry is measured
    // against the last one, not against its neighbours by value.
    expectOk(deleteBandCoefficient(db, 2));
    EXPECT_EQ(addBandCoefficient(db, "70").message(), kDescending); // must be below 60, numbered 3
    int number = 0;
    expectOk(addBandCoefficient(db, "50", &number));
    // One more than the highest number in use, 3, while the hole at 2 stays open.
    EXPECT_EQ(number, 4);
    EXPECT_EQ(rowTexts(db, "SELECT 分段号, 分段系数 FROM Fdxsb ORDER BY 分段号"),
              (QStringList{"1|100", "3|60", "4|50"}));
}

TEST(BandSettings, ReplacingRefusesAsAWholeAndSaysWhichEntry)
{
    TempStore store;
    expectOk(replaceBandCoefficients(store.db(), {"100", "50"}));
    // Starts at a value that is no index, so the 2 below must have been written by the call. The
    // index counts from 0: 100, 90 and the second 90 are 0, 1 and 2.
    int refused = -1;
    EXPECT_EQ(replaceBandCoefficients(store.db(), {"100", "90", "90"}, &refused).message(), kDescending);
    EXPECT_EQ(refused, 2);
    QStringList stored;
    expectOk(loadBandCoefficients(store.db(), &stored));
    // Not even the valid beginning 100, 90 of the refused list is stored.
    EXPECT_EQ(stored, (QStringList{"100", "50"}));
}

TEST(BandSettings, TotalPointEntryRules)
{
    TempStore store;
    Database &db = store.db();
    // Without subjects there is no sum of full marks to limit a point, so this refusal comes first
    // and has a window title of its own.
    const Status none = addTotalBandPoint(db, "500");
    EXPECT_EQ(none.message(), "你还没有输入考试科目！");
    EXPECT_EQ(totalBandPointRefusalTitle(none), "分段分数设置提示");

    // Three times 150 and three times 100 give the limit of 750 that the message quotes.
    setSubjects(db, {{"语文", 150}, {"数学", 150}, {"英语", 150}, {"物理", 100}, {"化学", 100}, {"生物", 100}});
    const QString tooBig = QStringLiteral("分段分数最大不能大于总分：750分，\r\n\r\n而且只能由大到小输入！");
    const Status over = addTotalBandPoint(db, "751");
    EXPECT_EQ(over.message(), tooBig);
    EXPECT_EQ(totalBandPointRefusalTitle(over), "对不起！");
    EXPECT_EQ(addTotalBandPoint(db, "").message(), "分段分数不能为空！");
    expectOk(addTotalBandPoint(db, "750"));
    // 750 is within the limit and was accepted a moment ago, but a further point must be below the
    // last one. Both rules share one message.
    EXPECT_EQ(addTotalBandPoint(db, "750").message(), tooBig);
    int number = 0;
    expectOk(addTotalBandPoint(db, "600", &number));
    // The refused attempts used up no number: 750 has 1 and 600 gets 2.
    EXPECT_EQ(number, 2);
    QList<int> points;
    expectOk(loadTotalBandPoints(db, &points));
    EXPECT_EQ(points, (QList<int>{750, 600}));
}

TEST(BandSettings, GeneratedNamesAndBandScores)
{
    EXPECT_EQ(bandScoreColumnName("100"), QString::fromUtf8("100\xEF\xBC\x85"));
    // Six boundaries make five bands. Only the first name marks its upper end as included, since
    // each later band leaves that value to the band above. The literals are split after the
    // escapes because a hex escape takes in all hex digits that follow it, here those of the next
    // boundary.
    EXPECT_EQ(bandColumnNames({150, 135, 120, 105, 90, 0}), (QStringList{QString::fromUtf8("含150\xE2\x80\x94"
                                                                                           "135含"),
                                                                         QString::fromUtf8("135\xE2\x80\x94"
                                                                                           "120含"),
                                                                         QString::fromUtf8("120\xE2\x80\x94"
                                                                                           "105含"),
                                                                         QString::fromUtf8("105\xE2\x80\x94"
                                                                                           "90含"),
                                                                         QString::fromUtf8("90\xE2\x80\x94"
                                                                                           "0含")}));

    TempStore store;
    Database &db = store.db();
    setSubjects(db, {{"数学", 120}, {"语文", 150}});
    expectOk(replaceBandCoefficients(db, {"100", "85", "75", "60"}));
    expectOk(generateSubjectBandTables(db));
    EXPECT_EQ(db.columnNames("Fdb"), (QStringList{"科目", "100％", "85％", "75％", "60％"}));
    // 75 % of 150 is 112.5: rounded half away from zero.
    EXPECT_EQ(rowTexts(db, "SELECT * FROM Fdb"), (QStringList{"数学|120|102|90|72", "语文|150|128|113|90"}));
    // Six fixed columns come first, then one column per band: four coefficients give three bands.
    EXPECT_EQ(db.columnNames("数学单科分段人数表"), (QStringList{"学校", "班级", "任课教师", "学生基数", "参评人数",
                                                                 "参考人数", "含120—102含", "102—90含", "90—72含"}));
    // The names use the rounded scores: 85 % of 150 is 127.5 and becomes 128, 112.5 becomes 113.
    EXPECT_EQ(db.columnNames("语文单科分段人数表").mid(6), (QStringList{"含150—128含", "128—113含", "113—90含"}));

    BandTableState state;
    expectOk(readBandTableState(db, &state));
    EXPECT_TRUE(state.bandScoreTableExists);
    EXPECT_EQ(state.coefficientCount, 4);
    // The subject column of Fdb is not counted, so this number can be compared directly with the
    // number of coefficients.
    EXPECT_EQ(state.bandScoreColumnCount, 4);
}

TEST(BandSettings, FewerThanTwoBoundariesDefineNoBand)
{
    TempStore store;
    Database &db = store.db();
    setSubjects(db, {{"语文", 150}});
    expectOk(replaceBandCoefficients(db, {"100"}));
    EXPECT_EQ(generateSubjectBandTables(db).message(),
              "只设置了一个分段系数，一个分段系数构不成分数段！请至少设置两个分段系数。");
    // The refusal comes before any table is created.
    EXPECT_FALSE(db.tableExists("Fdb"));
    // Fdb is missing here as well, yet the message is about the single coefficient: that check
    // runs before the one for the table.
    EXPECT_EQ(countSubjectBands(db).message(), "只设置了一个分段系数，一个分段系数构不成分数段，不能进行此项统计分析！"
                                               "请至少设置两个分段系数。");

    expectOk(replaceTotalBandPoints(db, {"100"}));
    EXPECT_EQ(buildTotalBandCountTables(db).message(),
              "只设置了一个总分分段分数，一个总分分段分数构不成分数段！请至少设置两个总分分段分数。");
    EXPECT_FALSE(db.tableExists("Zffdfstjb"));
}

namespace {

// Full marks 150, bands 150-135-120-105-90-0, two classes with students and
// one without.
class SubjectBandsTest : public ::testing::Test
{
  protected:
    // Generating comes last because it needs the subjects and the coefficients. Counting is left
    // to the tests.
    void SetUp() override
    {
        Database &db = store.db();
        setSubjects(db, {{"语文", 150}, {"数学", 100}});
        addClass(db, {"一中", "1班", "王老师", {"李语", "张数"}, 60, 58, 6});
        // The record says 2 sat the exam, but the count tables show 1 for this class: that column
        // is counted from the rows with a name.
        addClass(db, {"一中", "2班", "赵老师", {"孙语", "张数"}, 40, 40, 2});
        // This class has no score rows and therefore gets no row in the count tables.
        addClass(db, {"二中", "1班", "钱老师", {"周语", "吴数"}});
        for (const QVariant &score : QVariantList{150, 135, 134.5, 119.5, 89.5, 0})
            addStudent(db, "一中", "1班", QVariant(), "生", {score, 100});
        // All empty in 语文; one unnamed row.
        addStudent(db, "一中", "2班", "x1", "甲", {QVariant(), 55});
        addStudent(db, "一中", "2班", "x2", QVariant(), {QVariant(), 40});
        expectOk(replaceBandCoefficients(db, {"100", "90", "80", "70", "60", "0"}));
        expectOk(generateSubjectBandTables(db));
    }
    // The framework creates a new fixture object for every test, so changes made by one test do
    // not reach another.
    TempStore store;
};

} // namespace

TEST_F(SubjectBandsTest, BandEndsAndClasses)
{
    Database &db = store.db();
    expectOk(countSubjectBands(db));
    // 150 and 135 in the first band (both ends included), 134.5 below 135,
    // 119.5 below 120, 89.5 and 0 in the last band.
    EXPECT_EQ(rowTexts(db, "SELECT * FROM 语文单科分段人数表"),
              (QStringList{"一中|1班|李语|60|58|6|2|1|1|0|2", "一中|2班|孙语|40|40|1|0|0|0|0|0"}));
    // Class 2 shows 1 sitting but 2 in the last band: 55 and 40 are both below 60, and the unnamed
    // row counts in its band though not among those sitting.
    EXPECT_EQ(rowTexts(db, "SELECT * FROM 数学单科分段人数表"),
              (QStringList{"一中|1班|张数|60|58|6|6|0|0|0|0", "一中|2班|张数|40|40|1|0|0|0|0|2"}));
}

TEST_F(SubjectBandsTest, RefusalsLeaveThePreviousCountsWhole)
{
    Database &db = store.db();
    expectOk(countSubjectBands(db));
    const QStringList before = rowTexts(db, "SELECT * FROM 语文单科分段人数表");

    // A coefficient added without confirming.
    expectOk(db.exec("INSERT INTO Fdxsb VALUES(7, '0')"));
    // Seven coefficients now stand against six score columns in Fdb. The row is written with SQL
    // because the entry rules would refuse a second 0.
    EXPECT_EQ(countSubjectBands(db).message(), "分段系数已改变请单击“确定”按钮以生成新的分段分数！");
    // Each change is taken back so that the next refusal has only its own cause.
    expectOk(db.exec("DELETE FROM Fdxsb WHERE 分段号 = 7"));

    // A subject added since the band scores were generated.
    expectOk(db.exec("INSERT INTO Kmszb VALUES(3, '英语', 150, 120, 90)"));
    EXPECT_EQ(countSubjectBands(db).message(), "科目“英语”没有分段分数，请按“确　定”按钮重新生成各科分段分数！");
    expectOk(db.exec("DELETE FROM Kmszb WHERE 科目名称 = '英语'"));

    // A statement the store rejects halfway: the first subject's refill is undone too.
    expectOk(db.exec("ALTER TABLE Bjxxb RENAME COLUMN 数学教师 TO 数学老师"));
    // 语文 comes first and goes through; 数学 then fails because its teacher column has lost the
    // expected name. The error must name the table being filled.
    const Status failed = countSubjectBands(db);
    EXPECT_FALSE(failed.ok());
    EXPECT_TRUE(failed.message().contains("数学单科分段人数表")) << failed.message().toStdString();
    EXPECT_EQ(rowTexts(db, "SELECT * FROM 语文单科分段人数表"), before);

    // The renamed column stays as it is: the two refusals below are decided before the class table
    // is read.
    expectOk(db.exec("DROP TABLE Fdb"));
    EXPECT_EQ(countSubjectBands(db).message(),
              "没有分段分数，设置完分段系数后要按“确定”按钮以生成相应的各科各分数段分数！");
    expectOk(db.exec("DELETE FROM Fdxsb"));
    // Fdb is still missing, so having no coefficients is checked before having no band scores.
    EXPECT_EQ(countSubjectBands(db).message(), "没有设置分段系数，不能进行此项统计分析！");
}

// A teacher's name written into the class table past its own check (seven
// characters where six fit) is not taken on trust: the engine checks that
// subject's rows and refuses it naming the column; nothing changes.
TEST_F(SubjectBandsTest, TeacherTooLongForItsColumnIsRefused)
{
    Database &db = store.db();
    expectOk(countSubjectBands(db));
    const QStringList before = rowTexts(db, "SELECT * FROM 语文单科分段人数表");
    expectOk(db.execScript("PRAGMA ignore_check_constraints = ON; "
                           "UPDATE Bjxxb SET 数学教师 = '七个字的名字啊' WHERE 班级 = '2班'; "
                           "PRAGMA ignore_check_constraints = OFF;"));
    const Status failed = countSubjectBands(db);
    EXPECT_FALSE(failed.ok());
    EXPECT_TRUE(failed.message().contains("数学单科分段人数表") && failed.message().contains("任课教师"))
        << failed.message().toStdString();
    EXPECT_EQ(rowTexts(db, "SELECT * FROM 语文单科分段人数表"), before);
    // Both teachers are the ones from the first count, so the refused refill did not leave the
    // table empty or half filled.
    EXPECT_EQ(rowTexts(db, "SELECT 任课教师 FROM 数学单科分段人数表"), (QStringList{"张数", "张数"}));
}

namespace {

// Points 700-600-500 over two subjects of 500.
class TotalBandsTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        Database &db = store.db();
        // Full marks add up to 1000, which leaves room for totals above the highest point, 700.
        setSubjects(db, {{"语文", 500}, {"数学", 500}});
        addClass(db, {"一中", "1班", "王老师", {}, 60, 58, 5});
        addClass(db, {"一中", "2班", "赵老师", {}, 40, 40, 3});
        addClass(db, {"二中", "1班", "钱老师", {}, 30, 30, 2});
        // The totals are 700, 600, 599, 500 and 701 for class 1, then 499, 700 and none for class
        // 2. The last row has 550 in one subject only; taken as a total it would land in the
        // second band. No row here has an exam number, and they are counted all the same.
        const QList<QPair<QString, QVariantList>> rows{
            {"1班", {400, 300}}, {"1班", {300, 300}}, {"1班", {300, 299}}, {"1班", {250, 250}},
            {"1班", {400, 301}}, {"2班", {250, 249}}, {"2班", {300, 400}}, {"2班", {QVariant(), 550}},
        };
        for (const auto &[cls, scores] : rows)
            addStudent(db, "一中", cls, QVariant(), "生", scores);
        addStudent(db, "二中", "1班", "e1", "生", {350, 300});
        addStudent(db, "二中", "1班", "e2", "生", {349.5, 250});
        expectOk(replaceTotalBandPoints(db, {"700", "600", "500"}));
        // Must follow the points, whose values become the column names.
        expectOk(buildTotalBandCountTables(db));
    }
    TempStore store;
};

} // namespace

TEST_F(TotalBandsTest, BandEndsAndSchoolSums)
{
    Database &db = store.db();
    expectOk(countTotalScoreBands(db));
    EXPECT_EQ(db.columnNames("Zffdfstjb").mid(6), (QStringList{"含700—600含", "600—500含"}));
    // 700 and 600 in the first band, 599 and 500 in the second, 701 and 499
    // in none; a missing total counts as sitting but in no band.
    EXPECT_EQ(
        rowTexts(db, "SELECT * FROM Zffdfstjb"),
        (QStringList{"一中|1班|王老师|60|58|5|2|2", "一中|2班|赵老师|40|40|3|1|0", "二中|1班|钱老师|30|30|2|1|1"}));
    // Sums over the classes of a school: 60+40, 58+40, 5+3, 2+1 and 2+0 for 一中.
    EXPECT_EQ(rowTexts(db, "SELECT * FROM XZffdfstjb"), (QStringList{"一中|100|98|8|3|2", "二中|30|30|2|1|1"}));
    // The table the counts were taken from keeps its totals and no ranks.
    EXPECT_EQ(columnTexts(db, "SELECT 总分 FROM Zfmcb WHERE 学校 = '二中'"), (QStringList{"650", "599.5"}));
    EXPECT_TRUE(scalar(db, "SELECT count(*) FROM Zfmcb WHERE 片名次 IS NOT NULL").toInt() == 0);
}

TEST_F(TotalBandsTest, UnconfirmedOrChangedPointsAreRefused)
{
    Database &db = store.db();
    expectOk(countTotalScoreBands(db));
    const QStringList before = rowTexts(db, "SELECT * FROM XZffdfstjb");

    // 400 is a valid point below 500, but the tables still have the two bands built from three
    // points.
    expectOk(addTotalBandPoint(db, "400"));
    EXPECT_EQ(countTotalScoreBands(db).message(), "总分分段分数已改变，请单击“确定”按钮以生成新的总分分数段统计表！");
    EXPECT_EQ(rowTexts(db, "SELECT * FROM XZffdfstjb"), before);

    expectOk(db.exec("DROP TABLE Zffdfstjb"));
    EXPECT_EQ(countTotalScoreBands(db).message(), "设置完总分分段分数后要确定！");
    expectOk(db.exec("DELETE FROM Zffdfsb"));
    // The count table is still missing too, so the check for having no points comes first.
    EXPECT_EQ(countTotalScoreBands(db).message(), "没有设置总分分段分数，不能进行此项统计分析！");
}

TEST_F(TotalBandsTest, CountingBeforeRankingGivesTheSameCountsWithoutTouchingTheTotalTable)
{
    Database &db = store.db();
    expectOk(countTotalScoreBands(db));
    const QStringList classes = rowTexts(db, "SELECT * FROM Zffdfstjb");
    const QStringList schools = rowTexts(db, "SELECT * FROM XZffdfstjb");
    expectOk(db.exec("DELETE FROM Zffdfstjb"));
    // Two of the ten total rows go, so a count that read this table would lose 二中.
    expectOk(db.exec("DELETE FROM Zfmcb WHERE 学校 = '二中'"));

    expectOk(countTotalScoreBandsBeforeRanking(db));
    EXPECT_EQ(rowTexts(db, "SELECT * FROM Zffdfstjb"), classes);
    EXPECT_EQ(rowTexts(db, "SELECT * FROM XZffdfstjb"), schools);
    // Still the eight rows of 一中: the count neither rebuilt the table nor added to it.
    EXPECT_EQ(scalar(db, "SELECT count(*) FROM Zfmcb").toInt(), 8);
}
