// A whole run on every head-count basis: every rank of a value that is empty
// (缺考) is empty, and so are the school and class ranks of a row without a
// school or class; every other rank keeps its place.
#include "SampleRegion.h"
#include "TestData.h"

#include "stats/AnalysisRun.h"
#include "stats/HeadCounts.h"

#include <gtest/gtest.h>

using namespace tessarin;
using namespace tessarin::test;

namespace {

// Three ranks joined by "|", an empty one as "-".
QString ranksOf(const char *first, const char *second, const char *third)
{
    // Joining text with NULL gives NULL in SQL, so a single empty rank would blank out the whole
    // result; each one is therefore turned into a dash first.
    return QStringLiteral("coalesce(%1,'-')||'|'||coalesce(%2,'-')||'|'||coalesce(%3,'-')").arg(first, second, third);
}

const QString StudentRanks = ranksOf("班名次", "校名次", "片名次");
const QString RateRanks = ranksOf("平均分排名", "优秀率排名", "及格率排名");

} // namespace

// Runs the analysis once per basis on the same store and compares the same expected ranks each
// time, because the choice of head count must not move them. Of the nine students, s3, s6 and s7
// lack 数学 and so have no total. The others total 170, 150, 170, 130, 198 and 100 for s1, s2, s4,
// s5, s8 and s9.
TEST(StatsAbsentRanks, EmptyValuesAndScopesHaveNoRankOnEveryBasis)
{
    TempStore store;
    Database &db = store.db();
    SampleRegion region(db);
    region.setSubjects({subject("语文", 100, 90, 60), subject("数学", 100, 90, 60)});
    region.addClass("一中", "1班", 5, 4, 3, {"张", "李"}, "甲");
    region.addClass("一中", "2班", 5, 4, 2, {"王", "李"}, "乙");
    region.addClass("二中", "1班", 5, 4, 2, {"赵", "钱"}, "丙");
    region.addStudent("一中", "1班", "s1", "生", {90, 80});
    region.addStudent("一中", "1班", "s2", "生", {80, 70});
    region.addStudent("一中", "1班", "s3", "生", {95, QVariant()}); // absent from 数学
    region.addStudent("一中", "2班", "s4", "生", {85, 85});
    region.addStudent("一中", "2班", "s5", "生", {70, 60});
    region.addStudent("二中", "1班", "s6", "生", {88, QVariant()}); // a class without any 数学
    region.addStudent("二中", "1班", "s7", "生", {60, QVariant()});
    region.addStudent("一中", "1班", "s8", "生", {99, 99});
    region.addStudent("一中", "1班", "s9", "生", {50, 50});
    // The school is set to NULL and the class below to an empty string, so both ways of being
    // missing are covered. This comes before the recount, so that the recounted numbers already
    // reflect it.
    ASSERT_TRUE(db.exec("UPDATE Fszb SET 学校 = NULL WHERE 考号 = 's8'").ok()); // no school
    ASSERT_TRUE(db.exec("UPDATE Fszb SET 班级 = '' WHERE 考号 = 's9'").ok());   // an empty class
    ASSERT_TRUE(recountActualCounts(db).ok());

    struct Case
    {
        const char *label;
        QString sql;
        QVariantList params;
        const char *expected;
    };
    // The three queries differ only in the table, since the total and subject tables share their
    // rank columns.
    const QString total = QStringLiteral("SELECT %1 FROM Zfmcb WHERE 考号 = ?").arg(StudentRanks);
    const QString maths = QStringLiteral("SELECT %1 FROM 数学单科排名表 WHERE 考号 = ?").arg(StudentRanks);
    const QString chinese = QStringLiteral("SELECT %1 FROM 语文单科排名表 WHERE 考号 = ?").arg(StudentRanks);
    // Ties share a rank and the next one is skipped. For s9, five region totals are higher (198,
    // 170, 170, 150, 130), giving 6; s8 has no school and drops out there, giving 5. In the rate
    // tables only the average's rank is empty for a group without scores. Its pass rate is still
    // ranked, last of three classes, two schools or two teachers, as 李 takes both classes of 一中.
    const Case cases[] = {
        {"empty total", total, {"s3"}, "-|-|-"},
        {"empty score in one subject", maths, {"s3"}, "-|-|-"},
        {"... still ranked in the other subject", chinese, {"s3"}, "1|1|2"},
        {"whole class without a subject: no total", total, {"s6"}, "-|-|-"},
        {"whole class without a subject: no score", maths, {"s7"}, "-|-|-"},
        {"no school: no school or class rank", total, {"s8"}, "-|-|1"},
        {"no school, in a subject", maths, {"s8"}, "-|-|1"},
        {"empty class: no class rank", total, {"s9"}, "-|5|6"},
        {"empty class, in a subject", maths, {"s9"}, "-|5|6"},
        {"ranked rows keep their places", total, {"s1"}, "1|1|2"},
        {"ranked rows keep their places in a subject", maths, {"s1"}, "1|2|3"},
        {"a class without scores in a rate table",
         QStringLiteral("SELECT %1 FROM Bllyfb WHERE 科目 = '数学' AND 学校 = '二中'").arg(RateRanks),
         {},
         "-|1|3"},
        {"a school without scores in a rate table",
         QStringLiteral("SELECT %1 FROM Xllyfb WHERE 科目 = '数学' AND 学校 = '二中'").arg(RateRanks),
         {},
         "-|1|2"},
        {"a teacher without scores in a rate table",
         QStringLiteral("SELECT %1 FROM Jllyfb WHERE 科目 = '数学' AND 任课教师 = '钱'").arg(RateRanks),
         {},
         "-|1|2"},
        {"a class without a total average",
         "SELECT coalesce(平均分排名,'-') FROM Bzfsjfb WHERE 学校 = '二中'",
         {},
         "-"},
        {"a school without a total average",
         "SELECT coalesce(平均分排名,'-') FROM Xzfsjfb WHERE 学校 = '二中'",
         {},
         "-"},
        {"the best class average still ranks 1", "SELECT min(平均分排名) FROM Bzfsjfb", {}, "1"},
    };
    SubjectList subjects = region.subjects();
    for (HeadCountBasis basis : {HeadCountBasis::Enrolled, HeadCountBasis::Evaluated, HeadCountBasis::Sat}) {
        SCOPED_TRACE(basisColumn(basis).toStdString());
        RunOptions options{basis, {}};
        for (RunItem item : runOrder()) {
            // The band items are left out; none of the cases reads their results.
            if (item != RunItem::SubjectBands && item != RunItem::TotalBands)
                options.items.insert(item);
        }
        const Status run = runAnalysis(db, subjects, options, {});
        // Must stop the test: the tables still hold the previous basis's results, and comparing
        // those would hide a failed run.
        ASSERT_TRUE(run.ok()) << run.message().toStdString();
        for (const Case &c : cases) {
            SCOPED_TRACE(c.label);
            // Ranks are compared as text so that numbers, joined ranks and dashes can share one
            // expected column.
            EXPECT_EQ(scalar(db, c.sql, c.params).toString(), QString::fromUtf8(c.expected));
        }
    }
}
