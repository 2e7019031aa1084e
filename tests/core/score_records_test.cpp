/*
 * Checks how score records are listed, searched, parsed, added, changed and deleted. Each test
 * starts from the same four students in a temporary store, inserted out of exam number order so
 * that sorted and unsorted results differ. The query builders only describe a listing; the fixture
 * runs it and can reduce it to one column for comparison. The editing calls take the scores as
 * typed text, and a refused input must leave the table as it was. `addScore` hands back a row id,
 * which the later modify, list and delete calls use to reach exactly that row.
 */
#include "EditingData.h"

#include "editing/ScoreRecords.h"
#include "store/Database.h"

#include <gtest/gtest.h>

using namespace tessarin;
using namespace tessarin::test;

namespace {

class ScoreRecords : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // The subjects must be set up before the scores are inserted. The totals are 270 for 丙,
        // 180.5 for 甲 and 379.5 for 丁, while 乙 has none because 数学 is missing. O'Neil is there to
        // catch a school name pasted unescaped into SQL.
        setUpSubjects(store, threeSubjects());
        insertScore(db(), "一中", "1", "1003", "丙", {100.0, 90.0, 80.0});
        insertScore(db(), "一中", "1", "1001", "甲", {60.5, 70.0, 50.0});
        insertScore(db(), "一中", "2", "1002", "乙", {120.0, QVariant(), 90.0});
        insertScore(db(), "O'Neil", "1", "2001", "丁", {140.0, 140.0, 99.5});
    }
    Database &db() { return store.db(); }
    const SubjectList &subjects() { return store.session().subjects(); }
    Listing list(const ListingQuery &query)
    {
        Listing listing;
        // EXPECT is used because ASSERT cannot be used in a function that returns a value; after a
        // failure the listing is still returned.
        Status s = runListing(db(), query, &listing);
        EXPECT_TRUE(s.ok()) << s.message().toStdString();
        return listing;
    }
    QStringList column(const ListingQuery &query, const QString &name)
    {
        const Listing l = list(query);
        QStringList out;
        for (int i = 0; i < l.rows.rowCount(); ++i)
            out << l.rows.text(i, name);
        return out;
    }

    TempStore store;
};

} // namespace

TEST_F(ScoreRecords, ListingHasTheScoresAndTheirTotal)
{
    const Listing all = list(allScoresQuery(subjects()));
    EXPECT_EQ(all.rows.columns(), (QStringList{"学校", "班级", "考号", "姓名", "语文", "数学", "英语", "总分"}));
    EXPECT_EQ(column(allScoresQuery(subjects()), "考号"), (QStringList{"1001", "1002", "1003", "2001"}));
    // 60.5 + 70 + 50. In SQL a sum with a NULL in it is NULL, so the next row has no total, not a
    // partial one.
    EXPECT_EQ(all.rows.value(0, "总分").toDouble(), 180.5);
    EXPECT_TRUE(all.rows.value(1, "总分").isNull()); // 数学 missing
    EXPECT_EQ(scoreTotalExpression(subjects()), "\"语文\" + \"数学\" + \"英语\"");
    EXPECT_EQ(scoreTotalExpression({subjects().first()}), "\"语文\"");
}

TEST_F(ScoreRecords, FindOrdersAndFilters)
{
    const SubjectList &s = subjects();
    // With 全部 as the school, the class and name are ignored: 2 and 乙 would match one student, yet
    // four come back. SQLite sorts NULL below every number, so 乙 is last in descending order and
    // first in the ascending one below.
    EXPECT_EQ(column(findScoresQuery(s, "全部", "2", "乙", ScoreOrder::TotalDescending), "姓名"),
              (QStringList{"丁", "丙", "甲", "乙"}));
    EXPECT_EQ(column(findScoresQuery(s, "一中", "", "", ScoreOrder::TotalAscending), "姓名"),
              (QStringList{"乙", "甲", "丙"}));
    EXPECT_EQ(column(findScoresQuery(s, "一中", "1", "全部", ScoreOrder::ByExamNumber), "姓名"),
              (QStringList{"甲", "丙"}));
    EXPECT_EQ(column(findScoresQuery(s, "一中", "1", "丙", ScoreOrder::ByExamNumber), "考号"), QStringList{"1003"});
    EXPECT_EQ(column(findScoresQuery(s, "O'Neil", "1", "丁", ScoreOrder::Unordered), "考号"), QStringList{"2001"});
    // Without an order the rows come back as they were inserted, which is why 1003 leads.
    EXPECT_EQ(column(findScoresQuery(s, "全部", "", "", ScoreOrder::Unordered), "考号"),
              (QStringList{"1003", "1001", "1002", "2001"}));

    EXPECT_EQ(scoreOrderFromText("默认"), ScoreOrder::ByExamNumber);
    EXPECT_EQ(scoreOrderFromText("按总分升序"), ScoreOrder::TotalAscending);
    EXPECT_EQ(scoreOrderFromText("按总分降序"), ScoreOrder::TotalDescending);
    // A text that is not one of the known orders falls back to no ordering and is not an error.
    EXPECT_EQ(scoreOrderFromText("按姓名"), ScoreOrder::Unordered);

    const Listing byNumber = list(scoresByExamNumberQuery("1002"));
    EXPECT_EQ(byNumber.rows.columns(), (QStringList{"学校", "班级", "考号", "姓名", "语文", "数学", "英语"}));
    EXPECT_EQ(byNumber.rows.rowCount(), 1);
    EXPECT_TRUE(list(scoresByExamNumberQuery("9999")).rows.isEmpty());

    QStringList names;
    ASSERT_TRUE(studentNames(db(), "一中", "1", &names).ok());
    EXPECT_EQ(names, (QStringList{"丙", "甲"}));
    // The list still holds two names from the call above, so this also shows that it is cleared.
    ASSERT_TRUE(studentNames(db(), "全部", "1", &names).ok());
    EXPECT_TRUE(names.isEmpty());
}

TEST_F(ScoreRecords, ScoresAreNumbersWithinFullMarksWithOneDecimal)
{
    const Subject chinese = subjects().first(); // full marks 150
    struct Case
    {
        QString text;
        bool ok;
        QVariant value;
    };
    const QList<Case> cases = {
        {"95.5", true, 95.5},
        {" 88 ", true, 88.0},
        {"150", true, 150.0},
        {"0", true, 0.0},
        {"", true, QVariant()},
        {"95.55", false, {}},
        {"150.5", false, {}},
        {"-1", false, {}},
        {"abc", false, {}},
        {"1e2", false, {}},
        // the word 缺考 stores an empty score; other marks are the import's only
        {"缺考", true, QVariant()},
        {" 缺考 ", true, QVariant()},
        {"缺", false, {}},
        {"缺考了", false, {}},
    };
    for (const Case &c : cases) {
        // A marker value, so that an empty score which was really stored can be told from an
        // output that was never touched.
        QVariant value = "unchanged";
        // The upper limit comes from the subject's full marks. `1e2` is refused although it would
        // convert to 100, and spaces around a number or 缺考 are ignored.
        Status s = parseScore(chinese, c.text, &value);
        EXPECT_EQ(s.ok(), c.ok) << c.text.toStdString();
        if (c.ok)
            EXPECT_EQ(value, c.value) << c.text.toStdString();
        else
            EXPECT_EQ(s.message(), "“语文”的分数必须是 0 到 150 之间的数字，最多一位小数；缺考请填“缺考”！");
    }
}

TEST_F(ScoreRecords, AddModifyDeleteActOnOneRow)
{
    const SubjectList &s = subjects();
    // The spaces around the school must be trimmed before storing, as the listing below shows.
    // Exam numbers are not unique, so the row id is what tells the two 1001 rows apart.
    const ScoreInput dup{" 一中 ", "1", "1001", "甲", {"80", "81.5", "82"}};
    qint64 id = -1;
    ASSERT_TRUE(addScore(db(), s, dup, &id).ok()); // duplicate exam number accepted
    EXPECT_EQ(column(scoresByExamNumberQuery("1001"), "学校"), (QStringList{"一中", "一中"}));

    ScoreInput missing = dup;
    // An empty box is refused when adding but accepted when modifying, where it clears the score.
    missing.scores[1] = "";
    EXPECT_EQ(addScore(db(), s, missing, nullptr).message(), "有字段为空！");
    ScoreInput longName = dup;
    // Seven characters, one over the limit.
    longName.name = "欧阳一二三四五";
    EXPECT_EQ(addScore(db(), s, longName, nullptr).message(), "“姓名”的内容太长，最多只能有 6 个字符！");
    ScoreInput tooHigh = dup;
    tooHigh.scores[2] = "101";
    EXPECT_FALSE(addScore(db(), s, tooHigh, nullptr).ok());
    // Four rows from the fixture and the one accepted add; the three refused ones left nothing
    // behind.
    EXPECT_EQ(scalar(db(), "SELECT count(*) FROM Fszb").toInt(), 5);

    // Modify with an empty score box stores a missing score, on that row only.
    ASSERT_TRUE(modifyScore(db(), s, id, missing).ok());
    const Listing row = list(scoreRowQuery(s, id, true));
    EXPECT_TRUE(row.rows.value(0, "数学").isNull());
    EXPECT_TRUE(row.rows.value(0, "总分").isNull());
    // 乙 from the fixture and the modified row. A change applied by exam number would have emptied
    // 甲's score as well and given 3.
    EXPECT_EQ(scalar(db(), "SELECT count(*) FROM Fszb WHERE 数学 IS NULL").toInt(), 2);
    EXPECT_FALSE(modifyScore(db(), s, id, tooHigh).ok());

    ASSERT_TRUE(deleteScore(db(), id).ok());
    EXPECT_EQ(column(scoresByExamNumberQuery("1001"), "姓名"), QStringList{"甲"});
    // The original 1001 row keeps its 70, so neither the change nor the deletion touched it.
    EXPECT_EQ(scalar(db(), "SELECT 数学 FROM Fszb WHERE 考号 = '1001'").toDouble(), 70.0);

    // A box holding 缺考 is filled: the student is added without that score.
    ScoreInput absent = dup;
    absent.examNumber = "1002";
    absent.scores[1] = "缺考";
    ASSERT_TRUE(addScore(db(), s, absent, &id).ok());
    EXPECT_TRUE(list(scoreRowQuery(s, id, true)).rows.value(0, "数学").isNull());
}
