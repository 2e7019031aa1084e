/*
 * Checks the five numbers of a score box, first from plain score lists and then from a small
 * region written to a temporary store. Each box is turned into one line of text by describe, so a
 * failed comparison shows the whole box at once.
 */
#include "SampleRegion.h"
#include "TestData.h"

#include "query/BoxPlotData.h"

#include <gtest/gtest.h>

using namespace tessarin;
using namespace tessarin::test;

namespace {

// The numbers print in general format, so 5.0 reads 5 and 89.75 keeps its fraction.
QString describe(const ScoreBox &b)
{
    return QStringLiteral("%1 n=%2 %3|%4|%5|%6|%7")
        .arg(b.name)
        .arg(b.count)
        .arg(b.lowest)
        .arg(b.lowerQuartile)
        .arg(b.median)
        .arg(b.upperQuartile)
        .arg(b.highest);
}

} // namespace

// The first case is unsorted on purpose. Sorted, 1 to 5 has the median 3, and the halves 1, 2 and
// 4, 5 give 1.5 and 4.5. In the last case the upper half 80, 99.5 gives 89.75.
TEST(BoxPlot, QuartilesAreTheMediansOfTheHalves)
{
    const struct
    {
        std::vector<double> scores;
        const char *box;
    } cases[] = {
        {{5, 1, 4, 2, 3}, "x n=5 1|1.5|3|4.5|5"},          // odd: the middle belongs to neither half
        {{1, 2, 3, 4, 5, 6}, "x n=6 1|2|3.5|5|6"},         // even
        {{70}, "x n=1 70|70|70|70|70"},                    // one score
        {{60, 60, 80, 99.5}, "x n=4 60|60|70|89.75|99.5"}, // ties and halves
    };
    for (const auto &c : cases)
        EXPECT_EQ(describe(scoreBoxOf("x", c.scores)), c.box);
}

TEST(BoxPlot, SchoolsAndClassesOverThePresentScores)
{
    TempStore store;
    SampleRegion region(store.db());
    region.setSubjects({subject("语文", 100, 90, 60), subject("数学", 120, 100, 72)});
    region.addStudent("一中", "1班", "1", "甲", {90, 100});
    region.addStudent("一中", "2班", "2", "乙", {70, {}});
    region.addStudent("二中", "1班", "3", "丙", {50, 60});
    region.addStudent("一中", "1班", "4", "丁", {80, 90});
    region.addStudent("三中", "1班", "5", "戊", {{}, {}}); // no score: no box

    BoxPlot plot;
    // The request names a subject, then a school; an empty subject means the total, an empty
    // school all schools.
    ASSERT_TRUE(loadBoxPlot(store.db(), region.subjects(), {"语文", {}}, &plot).ok());
    EXPECT_EQ(plot.title, "各校语文成绩箱线图");
    EXPECT_EQ(plot.fullMarks, 100);
    QStringList boxes;
    for (const ScoreBox &b : plot.boxes)
        boxes << describe(b);
    // The first school's 70, 80, 90 leave one score in each half, so its quartiles equal its
    // extremes.
    EXPECT_EQ(boxes, (QStringList{"一中 n=3 70|70|80|90|90", "二中 n=1 50|50|50|50|50"}));

    // The total of one school's classes; a row with an empty score has none.
    ASSERT_TRUE(loadBoxPlot(store.db(), region.subjects(), {{}, "一中"}, &plot).ok());
    EXPECT_EQ(plot.title, "一中各班总分成绩箱线图");
    EXPECT_EQ(plot.fullMarks, 220);
    boxes.clear();
    for (const ScoreBox &b : plot.boxes)
        boxes << describe(b);
    // Only 190 and 170 count: the student of class 2 lacks a mathematics score, so that class gets
    // no box.
    EXPECT_EQ(boxes, (QStringList{"1班 n=2 170|170|180|190|190"}));

    EXPECT_EQ(loadBoxPlot(store.db(), region.subjects(), {"英语", {}}, &plot).message(), "没有“英语”这个科目！");
    EXPECT_EQ(loadBoxPlot(store.db(), region.subjects(), {"语文", "三中"}, &plot).message(),
              "“三中”没有分数，无法画箱线图！");
}
