#include "RegionFixture.h"
#include "TestData.h"

#include "stats/TotalScores.h"
#include "store/Database.h"

#include <gtest/gtest.h>

#include <random>

using namespace tessarin;
using namespace tessarin::test;

namespace {

void expectOk(const Status &s)
{
    ASSERT_TRUE(s.ok()) << s.message().toStdString();
}

QStringList rankRows(Database &db)
{
    RecordSet rows;
    expectOk(db.query("SELECT 考号, 总分, 班名次, 校名次, 片名次, 班主任 FROM Zfmcb ORDER BY rowid", {}, &rows));
    QStringList out;
    for (int i = 0; i < rows.rowCount(); ++i) {
        QStringList cells;
        for (int k = 0; k < rows.columnCount(); ++k)
            cells << rows.text(i, k);
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

class TotalRanksTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        Database &db = store.db();
        setSubjects(db, {{"语文", 300}, {"数学", 300}});
        addClass(db, {"甲校", "1班", "王老师", {}});
        addClass(db, {"甲校", "2班", "赵老师", {}});
        addClass(db, {"乙校", "1班", "钱老师", {}});
        struct Row
        {
            QVariant school, cls;
            QVariant exam, a, b;
        };
        const Row rows[] = {
            {"甲校", "1班", "a1", 300, 300},       {"甲校", "1班", "a2", 300, 290},
            {"甲校", "1班", "a3", 290, 300},       {"甲校", "1班", "a4", 290, 290},
            {"甲校", "1班", QVariant(), 400, 300}, {"甲校", "2班", "a5", 300, 295},
            {"甲校", "2班", "a6", 290.5, 295},     {"甲校", "2班", "a7", 290, 295},
            {"乙校", "1班", "b1", 300, 300},       {"乙校", "1班", "b2", QVariant(), 300},
            {"乙校", "1班", "d", 290, 300},        {"乙校", "1班", "d", 250, 250},
            {"乙校", "1班", "", 100, 100},         {"丙校", "1班", "c1", 250, 300},
            {QVariant(), "1班", "n1", 50, 50},     {"", "1班", "n2", 50, 50},
            {"甲校", QVariant(), "n3", 50, 50},    {"甲校", "", "n4", 50, 50},
        };
        for (const Row &r : rows)
            addStudent(db, r.school, r.cls, r.exam, "生", {r.a, r.b});
    }
    TempStore store;
};

} // namespace

TEST_F(TotalRanksTest, TiesScopesAndSpecialRows)
{
    Database &db = store.db();
    expectOk(computeTotalScoreRanks(db));
    EXPECT_EQ(db.columnNames("Zfmcb"), (QStringList{"学校", "班级", "考号", "姓名", "语文", "数学", "总分", "班名次",
                                                    "校名次", "片名次", "班主任"}));
    const QStringList ranked = rankRows(db);
    // Ranking the table after building it gives the same ranks.
    expectOk(buildTotalScoreTable(db));
    expectOk(rankTotalScores(db));
    EXPECT_EQ(rankRows(db), ranked);
    EXPECT_EQ(ranked, (QStringList{
                          // ties 1-2-2-4 in the class, sharing places in school and region
                          "a1|600|1|1|1|王老师",
                          "a2|590|2|3|4|王老师",
                          "a3|590|2|3|4|王老师",
                          "a4|580|4|7|9|王老师",
                          // no exam number: no rank, and 700 pushes nobody down
                          "|700||||王老师",
                          "a5|595|1|2|3|赵老师",
                          // the total keeps its half
                          "a6|585.5|2|5|7|赵老师",
                          "a7|585|3|6|8|赵老师",
                          // the same total in another school: 1st there, sharing the region's 1st
                          "b1|600|1|1|1|钱老师",
                          // a missing score (缺考): no total, no rank, counts for nobody
                          "b2|||||钱老师",
                          // a shared exam number: each row its own rank
                          "d|590|2|2|4|钱老师",
                          "d|500|3|3|11|钱老师",
                          "|200||||钱老师",
                          // a class without a record: no head teacher
                          "c1|550|1|1|10|",
                          // no school (missing or empty): no school or class rank, but a
                          // region rank; no class: no class rank
                          "n1|100|||12|",
                          "n2|100|||12|",
                          "n3|100||8|12|",
                          "n4|100||8|12|",
                      }));
}

// The listing by region rank reads a narrow index on 片名次; it belongs to
// the table of the latest run, not to the one that run replaced.
TEST_F(TotalRanksTest, EachRunLeavesTheRankIndexOnItsOwnTable)
{
    Database &db = store.db();
    const QString indexOwner = "SELECT tbl_name FROM sqlite_master WHERE type = 'index' AND sql LIKE '%片名次%'";
    for (int run = 0; run < 2; ++run) {
        expectOk(computeTotalScoreRanks(db));
        RecordSet owners;
        expectOk(db.query(indexOwner, {}, &owners));
        ASSERT_EQ(owners.rowCount(), 1);
        EXPECT_EQ(owners.text(0, 0), "Zfmcb");
        EXPECT_EQ(scalar(db, "SELECT count(*) FROM sqlite_master WHERE name LIKE 'tessarin_replaced%'").toInt(), 0);
        RecordSet plan;
        expectOk(db.query("EXPLAIN QUERY PLAN SELECT rowid, 片名次 FROM Zfmcb", {}, &plan));
        EXPECT_TRUE(plan.text(plan.rowCount() - 1, plan.columnCount() - 1).contains("COVERING INDEX"));
    }
    EXPECT_EQ(scalar(db, "SELECT group_concat(片名次, ',') FROM (SELECT 片名次 FROM Zfmcb WHERE 片名次 IS NOT NULL "
                         "ORDER BY 片名次 LIMIT 4)")
                  .toString(),
              "1,1,3,4");
}

TEST_F(TotalRanksTest, BuildAloneLeavesRanksEmpty)
{
    Database &db = store.db();
    expectOk(buildTotalScoreTable(db));
    EXPECT_EQ(scalar(db, "SELECT count(*) FROM Zfmcb").toInt(), 18);
    EXPECT_EQ(
        scalar(db, "SELECT count(*) FROM Zfmcb WHERE coalesce(班名次, 校名次, 片名次, 班主任) IS NOT NULL").toInt(), 0);
    EXPECT_EQ(scalar(db, "SELECT 总分 FROM Zfmcb WHERE 考号 = 'a6'").toDouble(), 585.5);
}

TEST_F(TotalRanksTest, AFailureLeavesThePreviousTableWhole)
{
    Database &db = store.db();
    expectOk(computeTotalScoreRanks(db));
    const QStringList before = rankRows(db);

    // Ranking fails after the table was rebuilt: the rebuild is undone as well.
    expectOk(db.exec("UPDATE Fszb SET 语文 = 0 WHERE 考号 = 'a1'"));
    expectOk(db.exec("ALTER TABLE Bjxxb RENAME TO Bjxxb_away"));
    const Status failed = computeTotalScoreRanks(db);
    EXPECT_TRUE(failed.message().startsWith("计算总分名次失败")) << failed.message().toStdString();
    EXPECT_EQ(rankRows(db), before);
    expectOk(db.exec("ALTER TABLE Bjxxb_away RENAME TO Bjxxb"));

    // A subject set up without rebuilding the score table.
    expectOk(db.exec("INSERT INTO Kmszb VALUES(3, '英语', 150, 120, 90)"));
    EXPECT_EQ(computeTotalScoreRanks(db).message(), "分数总表中没有科目“英语”的分数列，请重新设置考试科目！");
    EXPECT_EQ(rankRows(db), before);
}

// Every rank equals 1 + the number of rows of its scope with a strictly
// greater total, counted the slow way, over random regions with many ties,
// missing scores and missing exam numbers; a missing total has no rank.
TEST(TotalRanksProperty, RanksCountStrictlyGreaterTotals)
{
    TempStore store;
    Database &db = store.db();
    setSubjects(db, {{"语文", 100}, {"数学", 100}});
    for (unsigned seed = 1; seed <= 12; ++seed) {
        expectOk(db.exec("DELETE FROM Fszb"));
        std::mt19937 random(seed);
        auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
        const int students = 20 + pick(30);
        Transaction tx(db);
        for (int i = 0; i < students; ++i) {
            const QString school = QStringLiteral("校%1").arg(pick(3));
            const QString cls = QStringLiteral("%1班").arg(pick(2));
            const QVariant exam = pick(8) == 0 ? QVariant() : QVariant(QStringLiteral("k%1").arg(i));
            const QVariant a = pick(10) == 0 ? QVariant() : QVariant(60 + pick(5) * 10 + (pick(4) == 0 ? 0.5 : 0));
            addStudent(db, school, cls, exam, "生", {a, 50 + pick(3) * 5});
        }
        expectOk(tx.commit());
        expectOk(computeTotalScoreRanks(db));

        RecordSet rows;
        expectOk(db.query("SELECT 学校, 班级, 考号, 总分, 班名次, 校名次, 片名次 FROM Zfmcb", {}, &rows));
        auto ranked = [&](int i) { return !rows.text(i, 2).isEmpty(); };
        for (int i = 0; i < rows.rowCount(); ++i) {
            if (!ranked(i) || rows.value(i, 3).isNull()) {
                EXPECT_TRUE(rows.value(i, 4).isNull() && rows.value(i, 5).isNull() && rows.value(i, 6).isNull());
                continue;
            }
            int greaterClass = 0, greaterSchool = 0, greaterRegion = 0;
            for (int j = 0; j < rows.rowCount(); ++j) {
                if (!ranked(j) || rows.value(i, 3).isNull() || rows.value(j, 3).isNull() ||
                    rows.value(j, 3).toDouble() <= rows.value(i, 3).toDouble())
                    continue;
                ++greaterRegion;
                if (rows.text(j, 0) == rows.text(i, 0)) {
                    ++greaterSchool;
                    if (rows.text(j, 1) == rows.text(i, 1))
                        ++greaterClass;
                }
            }
            EXPECT_EQ(rows.value(i, 4).toInt(), greaterClass + 1) << "seed " << seed << " row " << i;
            EXPECT_EQ(rows.value(i, 5).toInt(), greaterSchool + 1) << "seed " << seed << " row " << i;
            EXPECT_EQ(rows.value(i, 6).toInt(), greaterRegion + 1) << "seed " << seed << " row " << i;
        }
    }
}
