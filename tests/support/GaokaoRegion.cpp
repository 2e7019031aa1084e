/*
 * Writes subjects, classes and scores through SampleRegion, adds the 新高考 settings and selections,
 * and runs the analysis last, over everything stored before it. A failed ASSERT_TRUE leaves only
 * this function, so the calling test carries on with a half-filled store unless it checks for the
 * fatal failure itself.
 */
#include "GaokaoRegion.h"

#include "SampleRegion.h"

#include "exchange/Workbook.h"
#include "gaokao/GaokaoRegistration.h"
#include "gaokao/GaokaoSettings.h"
#include "gaokao/Selections.h"
#include "stats/AnalysisRun.h"
#include "stats/BandSettings.h"

#include <gtest/gtest.h>

namespace tessarin::test {

void fillGaokaoRegion(Database &db)
{
    SampleRegion region(db);
    region.setSubjects({subject("语文", 150, 120, 90), subject("物理", 100, 80, 60), subject("历史", 100, 80, 60),
                        subject("化学", 100, 80, 60), subject("生物", 100, 80, 60), subject("政治", 100, 80, 60),
                        subject("地理", 100, 80, 60)});
    // The sat counts 2, 1 and 4 equal the score rows added below for each class; the analysis
    // takes its head counts from them (HeadCountBasis::Sat).
    region.addClass("一中", "1班", 60, 55, 2, {}, "张");
    region.addClass("一中", "2班", 60, 55, 1, {}, "李");
    region.addClass("二中", "1班", 60, 55, 4, {}, "王");
    //                                   语文  物理  历史  化学  生物  政治  地理
    region.addStudent("一中", "1班", "k01", "甲", {120, 90, {}, 80, 70, {}, {}});
    region.addStudent("一中", "1班", "k02", "乙", {110, 80, {}, 60, {}, {}, {}});
    region.addStudent("一中", "2班", "k03", "丙", {130, {}, 85, 50, {}, 70, 75});
    region.addStudent("二中", "1班", "k04", "丁", {120, 90, {}, 80, 70, {}, {}});
    region.addStudent("二中", "1班", "k05", "戊", {100, 50, {}, 50, 50, {}, {}});
    region.addStudent("二中", "1班", "k06", "己", {100, {}, 60, 70, {}, {}, 65});
    region.addStudent("二中", "1班", "k07", "庚", {100, 60, 60, 60, 60, 60, 60});
    ASSERT_TRUE(setGaokaoMode(db, GaokaoMode::FirstAndSecond, {}, {}, {}).ok());
    // Among those who chose 化学, k02 has the lowest raw score, 60, which becomes 40, so the total
    // is 110 + 80 + 40 = 230.
    ASSERT_TRUE(replaceGradeRules(db, {{"A", 10000, 100, 40}}).ok());
    // Lines are passed in tenths of a mark: 4000 is 400.
    ASSERT_TRUE(setCategoryLine(db, "物理类", "本科线", 4000).ok());
    ASSERT_TRUE(setCategoryLine(db, "历史类", "本科线", 4000).ok());
    // Row 0 holds the headings. k05 and k07 are left out on purpose, to have scores but no
    // selection.
    SheetData sheet;
    const QList<QStringList> rows{{"考号", "选科"},  {"k01", "物化生"}, {"k02", "物化生"},
                                  {"k03", "史政地"}, {"k04", "物化生"}, {"k06", "史化地"}};
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < rows[r].size(); ++c)
            sheet.set(r, c, Cell::fromText(rows[r][c]));
    }
    int written = 0;
    ASSERT_TRUE(importSelectionSheet(db, sheet, &written).ok());
    ASSERT_TRUE(replaceTotalBandPoints(db, {"750", "400", "300", "0"}).ok());
    ASSERT_TRUE(buildTotalBandCountTables(db).ok());
    SubjectList subjects;
    ASSERT_TRUE(loadSubjects(db, &subjects).ok());
    const Status s =
        runAnalysis(db, subjects,
                    {HeadCountBasis::Sat,
                     {RunItem::Region, RunItem::School, RunItem::Class, RunItem::SchoolTotal, RunItem::ClassTotal,
                      RunItem::TotalBands, RunItem::TotalRank, RunItem::SubjectRank, gaokaoRunItem()}},
                    {});
    ASSERT_TRUE(s.ok()) << s.message().toStdString();
}

} // namespace tessarin::test
