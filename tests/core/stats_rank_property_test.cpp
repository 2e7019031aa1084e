// On random small regions every rank of every result table is checked the
// slow way: 1 plus the number of rows of its scope with a strictly greater
// value; an empty value has no rank and counts for nobody; in the student
// tables a row without 考号 has no rank and counts for nobody, and a row without
// a school (class) has no school and class (class) rank.
#include "SampleRegion.h"
#include "TestData.h"

#include "stats/RateSummaries.h"
#include "stats/SubjectRanking.h"
#include "stats/TotalAverages.h"
#include "stats/TotalScores.h"
#include "store/SqlIdentifier.h"
#include "store/SubjectSchema.h"

#include <gtest/gtest.h>

#include <random>

using namespace tessarin;
using namespace tessarin::test;

namespace {

// One rank column to verify, together with the value it is derived from and the rows it competes
// with.
struct RankCheck
{
    QString table;
    QString value;
    QString rank;
    // Rows compete only if they agree in all these columns; an empty list means the whole table.
    QStringList scope;
    // Set for the student tables, where a row without 考号 takes no part in the ranking.
    bool needsExamNumber = false;
};

void expectSlowRanks(Database &db, const RankCheck &check)
{
    SCOPED_TRACE((check.table + "." + check.rank).toStdString());
    // The positions are fixed: 0 is the value, 1 the rank, 2 the exam number, and the scope starts
    // at 3. Where no exam number is needed a constant stands in its place, so the emptiness test
    // below lets every row pass.
    QStringList columns{quoteIdentifier(check.value), quoteIdentifier(check.rank),
                        check.needsExamNumber ? QStringLiteral("coalesce(考号, '')") : QStringLiteral("'x'")};
    // Missing and empty scope cells become the same text, and both then mean that the row has no
    // scope.
    for (const QString &c : check.scope)
        columns << QStringLiteral("coalesce(%1, '')").arg(quoteIdentifier(c));
    RecordSet rows;
    ASSERT_TRUE(
        db.query(QStringLiteral("SELECT %1 FROM %2").arg(columns.join(','), quoteIdentifier(check.table)), {}, &rows)
            .ok());
    auto scopeOf = [&](int r) {
        QStringList key;
        for (int c = 3; c < rows.columnCount(); ++c)
            key << rows.text(r, c);
        return key;
    };
    // Decides whether a row takes part at all, both as the one ranked and as a competitor. The
    // search for an empty QString finds any empty scope cell; with no scope columns it finds
    // nothing.
    auto counts = [&](int r) {
        return !rows.text(r, 2).isEmpty() && !rows.value(r, 0).isNull() && !scopeOf(r).contains(QString());
    };
    for (int i = 0; i < rows.rowCount(); ++i) {
        const QVariant rank = rows.value(i, 1);
        if (!counts(i)) {
            EXPECT_TRUE(rank.isNull()) << "row " << i << " has no exam number, no value or no scope";
            continue;
        }
        // For the values 90, 90 and 85 this gives 1, 1 and 3: equal values share a rank and the
        // next one skips.
        int expected = 1;
        for (int j = 0; j < rows.rowCount(); ++j) {
            if (counts(j) && scopeOf(j) == scopeOf(i) && rows.value(j, 0).toDouble() > rows.value(i, 0).toDouble())
                ++expected;
        }
        EXPECT_EQ(rank.toInt(), expected) << "row " << i << " value " << rows.text(i, 0).toStdString();
    }
}

// School rows hold the column-wise sums of their classes' rows.
void expectSchoolSumsOfClasses(Database &db)
{
    // Both queries build the same text layout and sort by it, so the lists can be compared entry
    // by entry.
    const QString perSchool =
        QStringLiteral("SELECT 学校||'|'||科目||'|'||学生基数||'|'||参评人数||'|'||参考人数 FROM Xllyfb ORDER BY 1");
    const QString fromClasses = QStringLiteral("SELECT 学校||'|'||科目||'|'||sum(学生基数)||'|'||sum(参评人数)||'|'||"
                                               "sum(参考人数) FROM Bllyfb GROUP BY 学校, 科目 ORDER BY 1");
    EXPECT_EQ(columnTexts(db, perSchool), columnTexts(db, fromClasses));
}

} // namespace

TEST(StatsRankProperty, EveryRankIsOnePlusTheStrictlyGreaterOfItsScope)
{
    TempStore store;
    Database &db = store.db();
    const SubjectList subjects{subject("语文", 100, 90, 60), subject("数学", 100, 85, 60), subject("英语", 50, 45, 30)};
    const QStringList teachers{"甲", "乙", "丙", "丁"};
    for (unsigned seed = 1; seed <= 12; ++seed) {
        // Names the seed in a failure message; the same build creates the same region from it
        // again.
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(seed);
        // Gives 0 to n - 1, so n must be positive. The division is done unsigned, which keeps the
        // result from being negative.
        auto pick = [&](int n) { return int(random() % unsigned(n)); };
        SampleRegion region(db);
        region.setSubjects(subjects);
        int examNumber = 0;
        const int schools = 2 + pick(3);
        for (int s = 0; s < schools; ++s) {
            const QString school = QStringLiteral("%1中").arg(s + 1);
            const int classes = 1 + pick(3);
            for (int c = 0; c < classes; ++c) {
                const QString className = QStringLiteral("%1班").arg(c + 1);
                // Between 0 and 5, which stays below the 8 and 7 given as the other head counts of
                // the class.
                const int students = pick(6); // some classes without scores
                region.addClass(school, className, 8, 7, students,
                                {teachers[pick(4)], teachers[pick(4)], teachers[pick(4)]}, teachers[pick(4)]);
                for (int k = 0; k < students; ++k) {
                    QVariantList scores;
                    // For full marks of 100 a score is one of ten values from 79.5 to 100; about
                    // one in eight is empty instead.
                    for (const Subject &sub : subjects) {
                        // Few distinct values, so ties are common; some empty.
                        scores << (pick(8) == 0 ? QVariant() : QVariant(sub.full - 5 * pick(5) - 0.5 * pick(2)));
                    }
                    // The counter moves only when a number is handed out, so the numbers given are
                    // unique within the region.
                    const QVariant number = pick(10) == 0 ? QVariant() : QVariant(QString::number(++examNumber));
                    // Now and then a row without a school or class (missing or empty).
                    auto sometimesEmpty = [&](const QString &text) {
                        // A single draw decides all three outcomes: 0 gives a null text, 1 an
                        // empty one, and the other 28 values keep the name.
                        const int p = pick(30);
                        return p == 0 ? QString() : p == 1 ? QStringLiteral("") : text;
                    };
                    region.addStudent(sometimesEmpty(school), sometimesEmpty(className), number,
                                      pick(12) == 0 ? QVariant() : QVariant("生"), scores);
                }
            }
        }
        // All result tables are filled before the first check. The rule for ranks is the same
        // whichever head count the rates are based on.
        for (auto calc : {calcRegionRates, calcSchoolRates, calcClassRates, calcTeacherRates})
            ASSERT_TRUE(calc(db, subjects, HeadCountBasis::Evaluated, nullptr).ok());
        ASSERT_TRUE(calcSchoolTotalAverages(db, subjects, HeadCountBasis::Enrolled, nullptr).ok());
        ASSERT_TRUE(calcClassTotalAverages(db, subjects, HeadCountBasis::Enrolled, nullptr).ok());
        ASSERT_TRUE(rankSubjectScores(db, subjects).ok());
        ASSERT_TRUE(computeTotalScoreRanks(db).ok());

        QList<RankCheck> checks;
        for (const QString value : {"平均分", "优秀率", "及格率"}) {
            checks.append({"Pllyfb", value, value + "排名", {}});
            // These tables hold a row per subject for each school, class or teacher, so ranks are
            // compared within one subject, while Pllyfb is ranked as a whole.
            for (const QString table : {"Xllyfb", "Bllyfb", "Jllyfb"})
                checks.append({table, value, value + "排名", {"科目"}});
        }
        checks.append({"Xzfsjfb", "总分平均分", "平均分排名", {}});
        checks.append({"Bzfsjfb", "总分平均分", "平均分排名", {}});
        // The lambda is called on the spot and lists the total table and one ranking table for
        // each subject.
        for (const QString &table : [&] {
                 QStringList t{"Zfmcb"};
                 for (const Subject &sub : subjects)
                     t << subjectRankingTableName(sub.name);
                 return t;
             }()) {
            // A subject's table has its value column named after the subject, which is the table
            // name up to the fixed ending: 语文单科排名表 gives 语文.
            const QString value =
                table == QLatin1String("Zfmcb") ? QStringLiteral("总分") : table.left(table.indexOf("单科排名表"));
            // The school belongs to the class scope because names such as 1班 occur in several
            // schools.
            checks.append({table, value, "班名次", {"学校", "班级"}, true});
            checks.append({table, value, "校名次", {"学校"}, true});
            checks.append({table, value, "片名次", {}, true});
        }
        for (const RankCheck &check : checks)
            expectSlowRanks(db, check);
        expectSchoolSumsOfClasses(db);
        // Ends the run at the first seed that fails, so the messages concern a single region.
        if (HasFailure())
            return;
    }
}
