/*
 * Checks the base rows that hold, for one subject in one class, the head counts, the score sum and
 * the numbers reaching the excellent and pass marks. Small regions with known scores are built,
 * the base tables BBllyfb and JJllyfb are filled, and the rows are compared as text with figures
 * worked out by hand.
 */
#include "SampleRegion.h"
#include "TestData.h"

#include "stats/BaseAggregates.h"

#include <gtest/gtest.h>

using namespace tessarin;
using namespace tessarin::test;

namespace {

// The queries join their columns in SQL, so one row arrives as one text. A second row would be
// appended after a bar and fail the comparison.
QString row(Database &db, const QString &sql)
{
    return columnTexts(db, sql).join(QLatin1Char('|'));
}

} // namespace

TEST(StatsBase, CountsNamedRowsAndSumsOnlyPresentScores)
{
    TempStore store;
    SampleRegion region(store.db());
    region.setSubjects({subject("语文", 100, 85, 60)});
    region.addClass("一中", "1班", 45, 42, 39, {"张老师"});
    // 40 rows: 34 named with scores, 2 named with an empty score, 1 unnamed
    // with a score, and the threshold values 85 and 60 exactly plus one below.
    for (int i = 0; i < 34; ++i)
        region.addStudent("一中", "1班", QString::number(i), "学生", {70});
    region.addStudent("一中", "1班", "e1", "空一", {QVariant()});
    region.addStudent("一中", "1班", "e2", "空二", {QVariant()});
    region.addStudent("一中", "1班", "u1", QVariant(), {90});
    region.addStudent("一中", "1班", "t1", "优秀", {85});
    region.addStudent("一中", "1班", "t2", "及格", {60});
    region.addStudent("一中", "1班", "t3", "差一点", {59.5});

    // Reaching a mark exactly counts: 90 and 85 are the 2 excellent ones, and with the 60 and the
    // 34 scores of 70 they make 37 passes, while 59.5 misses. The unnamed 90 is in the sum and
    // both of these counts, but not among the 39.
    ASSERT_TRUE(buildClassSubjectBase(store.db(), region.subjects()).ok());
    // 参考人数 39 named rows; 38 scores present: 34×70 + 90 + 85 + 60 + 59.5.
    EXPECT_EQ(row(store.db(), "SELECT 学校||','||科目||','||任课教师||','||班级||','||学生基数||','||参评人数||','||"
                              "参考人数||','||分数和||','||优秀人数||','||及格人数 FROM BBllyfb"),
              "一中,语文,张老师,1班,45,42,39,2674.5,2,37");
}

TEST(StatsBase, OneRowPerSubjectAndClassWithScores)
{
    TempStore store;
    SampleRegion region(store.db());
    region.setSubjects({subject("语文", 100, 90, 60), subject("数学", 150, 135, 90)});
    region.addClass("一中", "1班", 50, 48, 2, {"甲", "乙"});
    region.addClass("一中", "2班", 40, 40, 0, {"丙", "丁"}); // no score rows
    // 甲 teaches in both schools and still gets a separate row for each.
    region.addClass("二中", "1班", 30, 30, 1, {"甲", "戊"});
    region.addStudent("一中", "1班", "1", "a", {90, 135});
    region.addStudent("一中", "1班", "2", "b", {59, 89.5});
    region.addStudent("二中", "1班", "3", "c", {60, 150});
    region.addStudent("三中", "1班", "4", "x", {100, 150}); // no class record: counts nowhere

    ASSERT_TRUE(buildClassSubjectBase(store.db(), region.subjects()).ok());
    ASSERT_TRUE(buildTeacherClassBase(store.db(), region.subjects()).ok());
    // All classes of one subject come before the next subject. For 数学 in the first class the sum
    // is 135 + 89.5 = 224.5, and 89.5 just misses the pass mark of 90.
    const QStringList expected{"一中|语文|甲|1班|50|48|2|149.0|1|1", "二中|语文|甲|1班|30|30|1|60.0|0|1",
                               "一中|数学|乙|1班|50|48|2|224.5|1|1", "二中|数学|戊|1班|30|30|1|150.0|1|1"};
    EXPECT_EQ(columnTexts(store.db(),
                          "SELECT 学校||'|'||科目||'|'||任课教师||'|'||班级||'|'||学生基数||'|'||参评人数||'|'"
                          "||参考人数||'|'||printf('%.1f',分数和)||'|'||优秀人数||'|'||及格人数 "
                          "FROM BBllyfb ORDER BY rowid"),
              expected);
    // The teacher base is the same without the class name.
    QStringList withoutClass;
    for (QString line : expected) {
        QStringList parts = line.split('|');
        // Index 3 is the class name, the fourth cell.
        parts.removeAt(3);
        withoutClass << parts.join('|');
    }
    EXPECT_EQ(columnTexts(store.db(), "SELECT 学校||'|'||科目||'|'||任课教师||'|'||学生基数||'|'||参评人数||'|'"
                                      "||参考人数||'|'||printf('%.1f',分数和)||'|'||优秀人数||'|'||及格人数 "
                                      "FROM JJllyfb ORDER BY rowid"),
              withoutClass);

    // A refill replaces the previous rows.
    ASSERT_TRUE(buildClassSubjectBase(store.db(), region.subjects()).ok());
    // Two subjects times two classes with scores; rows added to the old ones would make eight.
    EXPECT_EQ(scalar(store.db(), "SELECT count(*) FROM BBllyfb").toInt(), 4);
}
