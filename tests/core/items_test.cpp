/*
 * Runs the analysis of single exam items end to end: settings and typed answers go in as sheets,
 * are parsed and scored, land in tables per subject, and computeItems turns them into result
 * tables that charts and the report read. The fixture tests share one small hand-worked data set,
 * so numbers from one test reappear in others. The order is fixed by the data: item settings
 * first, then item scores, which are marked with the key of those settings, then computeItems,
 * then charts or report. Tests without the fixture cover the evaluation words, the reading of
 * letters, the refusal messages, a random comparison of the statistics, and exams with chosen
 * subjects.
 */
#include "SampleRegion.h"
#include "TestData.h"

#include "exchange/Workbook.h"
#include "gaokao/GaokaoSettings.h"
#include "gaokao/Selections.h"
#include "items/ItemAnalysis.h"
#include "items/ItemCharts.h"
#include "items/ItemRegistration.h"
#include "items/ItemScoreImport.h"
#include "items/ItemSettings.h"
#include "items/ItemTables.h"
#include "query/ReportPlan.h"
#include "stats/AnalysisRun.h"
#include "stats/HeadCounts.h"
#include "store/SqlIdentifier.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace tessarin;
using namespace tessarin::test;

namespace {

// A sheet from rows of texts; a text that reads as a number is stored as one,
// as a spreadsheet stores a typed number.
SheetData sheetOf(const QList<QStringList> &rows)
{
    // Row and column indexes run from 0, so rows[1] is the sheet's row 2 and column index 3 is its
    // D. The refusal messages checked further down count in the sheet's way.
    SheetData sheet;
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < rows[r].size(); ++c) {
            const QString &text = rows[r][c];
            // An empty text sets no cell at all. The tests use this for unanswered items and for a
            // missing 考号.
            if (text.isEmpty())
                continue;
            // The header text "1" becomes the number 1 here while "k01" and "B" stay text, so the
            // import has to match numeric header cells with the 题号 of the settings.
            bool number = false;
            const double value = text.toDouble(&number);
            sheet.set(r, c, number ? Cell::fromNumber(value) : Cell::fromText(text));
        }
    }
    return sheet;
}

// Every value of a table, row by row: texts as they are, numbers with the
// table's decimals as printf gives them from the stored value, NULL as "-".
QStringList dump(Database &db, const QString &table, const QString &where = {})
{
    // In SQLite a NULL joined with || makes the whole result NULL, so one NULL column would lose
    // its entire row without coalesce. An empty text is not NULL and stays empty, as in "k03|C|".
    QStringList values;
    for (const QString &column : db.columnNames(table))
        values << QStringLiteral("coalesce(%1,'-')").arg(quoteIdentifier(column));
    // The columns become a single SQL expression, so each row comes back as one text with |
    // between the values. Sorting by rowid makes the order of the stored rows part of what is
    // compared.
    return columnTexts(db, QStringLiteral("SELECT %1 FROM %2 %3 ORDER BY rowid")
                               .arg(values.join(QStringLiteral("||'|'||")), quoteIdentifier(table), where));
}

// 数学 with two objective and two subjective items, and 语文 without items.
// Every expected value below was worked out by hand from the definitions.
class ItemsFixture : public ::testing::Test
{
  protected:
    // GoogleTest builds a new fixture object for each TEST_F, so a test that replaces settings or
    // scores leaves nothing behind for the next. Settings are stored here but no item scores; a
    // test that needs them calls importScores().
    void SetUp() override
    {
        // The full mark 11 of 数学 is the sum of its items, 2 + 4 + 4 + 1, so replaceItemSettings
        // has nothing to warn about below.
        region.setSubjects({subject("数学", 11, 9, 6), subject("语文", 100, 90, 60)});
        region.addClass("一中", "1班", 60, 55, 5);
        region.addClass("一中", "2班", 60, 55, 5);
        region.addClass("二中", "1班", 60, 55, 5);
        // An empty QVariant is an absence. The scores of k01 and k03 to k06 equal the sums of
        // their item marks; k02, k07 and k08 do not fit theirs, and these are the three rows
        // expected in Xtjcb.
        const struct
        {
            const char *school, *cls, *number;
            QVariant score;
        } students[] = {
            {"一中", "1班", "k01", 11}, {"一中", "1班", "k02", 9}, {"一中", "2班", "k03", 3},
            {"一中", "2班", "k04", 4},  {"二中", "1班", "k05", 4}, {"二中", "1班", "k06", 8},
            {"一中", "1班", "k07", {}}, {"二中", "1班", "k08", 5},
        };
        // Names follow the order of the list, so k02 is 生2 and k07 is 生7 in the expected rows.
        int i = 0;
        for (const auto &s : students)
            region.addStudent(s.school, s.cls, s.number, QStringLiteral("生%1").arg(++i), {s.score, 80});
        QString warning;
        ASSERT_TRUE(replaceItemSettings(store.db(), "数学", settings(), &warning).ok());
        EXPECT_TRUE(warning.isEmpty()) << warning.toStdString();
    }

    // The columns are 题号, 满分, 题型, 答案, 漏选分 and 知识点. Item 3 names two 知识点, so its 4 marks count in
    // full for both 函数 and 方程; item 4 names none and adds to no row of Zsdfxb.
    static ItemSettingList settings()
    {
        ItemSettingList items;
        // The ASSERT_ macros need a function returning void, hence EXPECT_ here. The 2 is the
        // sheet row of the first entry, from which refusal messages count.
        EXPECT_TRUE(parseItemSettings({{"1", "2", "客观", "B", "", "集合"},
                                       {"2", "4", "客观", "ACD", "2", "函数"},
                                       {"3", "4", "主观", "", "", "函数、方程"},
                                       {"4", "1", "主观", "", "", ""}},
                                      2, &items)
                        .ok());
        return items;
    }

    // k01 … k06 sat and have items (卷面分 11, 8, 3, 4, 4, 8; k02's score
    // says 9); k07 is absent with items; k08 sat without an item row.
    Status importScores()
    {
        ItemScoreCounts counts;
        // The "b" of k02 and the "a c、d" of k06 show that lower case, spaces and separators do not
        // change an answer. The 姓名 column is accepted although it is no item.
        return importItemScoreSheet(store.db(), "数学",
                                    sheetOf({{"考号", "姓名", "1", "2", "3", "4"},
                                             {"k01", "生1", "B", "ACD", "4", "1"},
                                             {"k02", "生2", "b", "A,C", "3", "1"},
                                             {"k03", "生3", "C", "", "2", "1"},
                                             {"k04", "生4", "B", "AB", "1", "1"},
                                             {"k05", "生5", "A", "CD", "1", "1"},
                                             {"k06", "生6", "B", "a c、d", "1", "1"},
                                             {"k07", "生7", "B", "", "", ""}}),
                                    {}, &counts);
    }

    // Members are built in the order they are declared and region takes store.db() in its
    // initializer, so store has to stay first.
    TempStore store;
    SampleRegion region{store.db()};
};

} // namespace

// The key ACD of item 2 with 漏选分 2 gives each possible result: all letters earn 4 (k01, k06), some
// of them without a wrong one earn 2 (k02 with AC, k05 with CD), and a wrong letter earns 0 even
// beside a right one (k04 with AB).
TEST_F(ItemsFixture, ImportScoresLettersAndKeepsThemSorted)
{
    ASSERT_TRUE(importScores().ok());
    // Each row is the 考号 and then the marks of items 1 to 4. The empty cells of k07 are stored as
    // 0 and not as NULL.
    EXPECT_EQ(dump(store.db(), "数学小题分表"), QStringList({"k01|2|4|4|1", "k02|2|2|3|1", "k03|0|0|2|1", "k04|2|0|1|1",
                                                             "k05|0|2|1|1", "k06|2|4|1|1", "k07|2|0|0|0"}));
    // Only the objective items 1 and 2 have a column here, with the letters sorted and joined. No
    // answer is an empty text; a NULL would show as "-".
    EXPECT_EQ(dump(store.db(), "数学作答表"),
              QStringList({"k01|B|ACD", "k02|B|AC", "k03|C|", "k04|B|AB", "k05|A|CD", "k06|B|ACD", "k07|B|"}));
}

// Of the eight students six count: k07 is absent and k08 has no item row. For the 区分度 of item 1,
// the high group has the marks 2 and 2 and the low group 0 and 2, so (2 − 1) / 2 = 0.5; for item 2
// it is (3 − 0) / 4 = 0.75.
TEST_F(ItemsFixture, PaperAndItemsFollowTheDefinitions)
{
    ASSERT_TRUE(importScores().ok());
    QStringList notices;
    // The totals 11, 8, 3, 4, 4, 8 add up to 38, mean 6.33. The variance divides by n and not n −
    // 1: 49.33 / 6 = 8.22, root 2.87. 难度 is 6.33 / 11 = 0.58, and 区分度 is the group means'
    // difference over the full mark, (9.5 − 3.5) / 11 = 0.55.
    ASSERT_TRUE(computeItems(store.db(), region.subjects(), &notices).ok());
    // A subject that cannot be analysed is a notice and not a failure: the status stays ok and 数学
    // is still computed.
    EXPECT_EQ(notices, QStringList({"以下科目没有小题设置或小题分，未作试卷分析：语文"}));

    // n = 6, k = 6 × 27 % = 1.62 → 2: the high group takes k01 and, of the
    // two 8s, k02 (smaller 考号); the low group k03 and, of the two 4s, k04.
    // α = 4/3 · (1 − 176/296); 标准误 = √(408/108).
    EXPECT_EQ(dump(store.db(), "Sjfxb"), QStringList({"数学|4|11|6|6.33|2.87|0.58|0.55|0.541|1.94|55.56|60|3"}));
    // Item 4 has no variance: no 相关区分度, 区分度 0 (较差).
    EXPECT_EQ(dump(store.db(), "Xtfxb"),
              QStringList({"数学|1|1|客观|2|集合|6|1.33|66.67|0.94|66.67|33.33|0.67|0.5|0.459|0.375|优秀",
                           "数学|2|2|客观|4|函数|6|2|50|1.63|33.33|33.33|0.5|0.75|0.48|0.346|优秀",
                           "数学|3|3|主观|4|函数、方程|6|2|50|1.15|16.67|0|0.5|0.5|0.392|0.409|优秀",
                           "数学|4|4|主观|1|-|6|1|100|0|100|0|1|0|-|0.608|较差"}));
}

// The same students seen in parts: by school and class, by option and by 知识点. The last table,
// Xtjcb, is the one that also looks at students outside the six.
TEST_F(ItemsFixture, UnitsOptionsPointsAndChecks)
{
    ASSERT_TRUE(importScores().ok());
    // In Xxfxb an answer of several letters counts once under each letter. D of item 2 was chosen
    // by k01, k05 and k06: 3 of 6 is 50 %, and their mean total is (11 + 4 + 8) / 3 = 7.67. The
    // shares of one item can therefore add up to more than 100.
    ASSERT_TRUE(computeItems(store.db(), region.subjects()).ok());

    // Schools in class-record order, each before its classes.
    EXPECT_EQ(columnTexts(store.db(), "SELECT DISTINCT 学校||coalesce(班级,'') FROM Xtdwb ORDER BY rowid"),
              QStringList({"一中", "一中1班", "一中2班", "二中", "二中1班"}));
    // 一中 has the marks 4, 3, 2, 1 on item 3: mean 2.5 of 4, 62.5 %, one of four with full marks,
    // none with 0, and 12.5 above the region's 50. 二中1班 has 0 and 2 on item 1: 50 %, which is
    // 16.67 below the region's 66.67.
    EXPECT_EQ(dump(store.db(), "Xtdwb",
                   "WHERE (学校='一中' AND 班级 IS NULL AND 题号='3') OR (班级='1班' AND "
                   "学校='二中' AND 题号='1')"),
              QStringList({"数学|一中|-|3|4|2.5|62.5|25|0|12.5", "数学|二中|1班|1|2|1|50|50|50|-16.67"}));

    // A letter row up to the highest letter seen or in the key, then 未作答.
    EXPECT_EQ(
        dump(store.db(), "Xxfxb"),
        QStringList({"数学|1|B|A|1|16.67|0|0|4|-", "数学|1|B|B|4|66.67|100|50|7.75|√", "数学|1|B|C|1|16.67|0|50|3|-",
                     "数学|1|B|未作答|0|0|0|0|-|-", "数学|2|ACD|A|4|66.67|100|50|7.75|√",
                     "数学|2|ACD|B|1|16.67|0|50|4|-", "数学|2|ACD|C|4|66.67|100|0|7.75|√",
                     "数学|2|ACD|D|3|50|50|0|7.67|√", "数学|2|ACD|未作答|1|16.67|0|50|3|-"}));

    // 函数 covers items 2 and 3, 8 marks together. In 一中1班 k01 has 4 + 4 and k02 has 2 + 3: mean
    // 6.5, 81.25 %, 31.25 above the region. The region's own row has nothing to be compared with
    // and holds NULL.
    EXPECT_EQ(dump(store.db(), "Zsdfxb", "WHERE 知识点='函数'"),
              QStringList({"数学|函数|全片|-|2|8|4|50|-", "数学|函数|一中|-|2|8|4|50|0",
                           "数学|函数|一中|1班|2|8|6.5|81.25|31.25", "数学|函数|一中|2班|2|8|1.5|18.75|-31.25",
                           "数学|函数|二中|-|2|8|4|50|0", "数学|函数|二中|1班|2|8|4|50|0"}));
    // "函数、方程" is split at the 、 into two 知识点, and they are listed in the order in which the items
    // first name them.
    EXPECT_EQ(columnTexts(store.db(), "SELECT DISTINCT 知识点 FROM Zsdfxb ORDER BY rowid"),
              QStringList({"集合", "函数", "方程"}));

    // A score that differs, an absent student with items, a student without.
    EXPECT_EQ(dump(store.db(), "Xtjcb"), QStringList({"数学|一中|1班|k02|生2|9|8|-1", "数学|一中|1班|k07|生7|-|2|-",
                                                      "数学|二中|1班|k08|生8|5|-|-"}));
}

// k01 has the best total but answers B against the key A, while k03 and k04 answer A with low
// totals. The totals are 10, 1 and 3, and each group is a single student, k01 and k03: item 1 gets
// (0 − 1) / 1 = −1 and item 2 gets (10 − 0) / 10 = 1.
TEST_F(ItemsFixture, ObjectiveItemAgainstThePaperSuggestsAWrongKey)
{
    ItemSettingList items;
    ASSERT_TRUE(parseItemSettings({{"1", "1", "客观", "A", "", ""}, {"2", "10", "主观", "", "", ""}}, 2, &items).ok());
    ASSERT_TRUE(replaceItemSettings(store.db(), "数学", items).ok());
    ItemScoreCounts counts;
    // This has to follow the new settings: the letters are turned into marks during the import,
    // with the key stored at that moment.
    ASSERT_TRUE(
        importItemScoreSheet(store.db(), "数学",
                             sheetOf({{"考号", "1", "2"}, {"k01", "B", "10"}, {"k03", "A", "0"}, {"k04", "A", "2"}}),
                             {}, &counts)
            .ok());
    ASSERT_TRUE(computeItems(store.db(), region.subjects()).ok());
    // With two items each is the rest of the paper for the other; only the
    // objective one is suspected. A negative α is stored as it is.
    EXPECT_EQ(columnTexts(store.db(), "SELECT 题号||'|'||区分度||'|'||相关区分度||'|'||评价 FROM Xtfxb ORDER BY rowid"),
              QStringList({"1|-1|-0.982|答案可能有误", "2|1|-0.982|优秀"}));
    // Scaled by n², the item variances are 2 + 168 = 170 and the variance of the totals is 134, so
    // α = 2 · (1 − 170/134) = −0.537. It is negative because the two items run against each other.
    EXPECT_EQ(scalar(store.db(), "SELECT 信度 FROM Sjfxb").toString(), "-0.537");
}

// Each limit is tried from both sides: 0.40 is 优秀 and 0.39 only 良好, and likewise at 0.30 and 0.20.
// A suspected key goes before the value, so even 0.80 gives 答案可能有误.
TEST(ItemEvaluation, FollowsTheGuidelineOnTheStoredValue)
{
    const struct
    {
        // The 区分度 in whole hundredths, so it meets the limits exactly, with no binary fraction
        // falling just below 0.40.
        qint64 hundredths;
        bool suspect;
        const char *expected;
    } cases[] = {
        {40, false, "优秀"}, {39, false, "良好"}, {30, false, "良好"}, {29, false, "尚可"},
        {20, false, "尚可"}, {19, false, "较差"}, {-5, false, "较差"}, {80, true, "答案可能有误"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.hundredths);
        EXPECT_EQ(itemEvaluation(c.hundredths, c.suspect), QString::fromUtf8(c.expected));
    }
}

// Reading and scoring are separate steps: parseChoice sorts the letters or refuses the text, and
// scoreChoice compares sorted letters with the key.
TEST(ItemChoices, LettersAreReadAndScored)
{
    ItemSetting item;
    item.objective = true;
    // Marks are whole tenths, 40 for 4 marks and 20 for a 漏选分 of 2, so marks with one decimal stay
    // exact.
    item.fullTenths = 40;
    item.key = "ACD";
    item.partialTenths = 20;
    const struct
    {
        const char *typed;
        const char *letters; // null: refused
        int tenths;
    } cases[] = {
        {"ACD", "ACD", 40},  {"d c a", "ACD", 40}, {"A,C", "AC", 20}, {"c、a", "AC", 20}, {"AB", "AB", 0},
        {"ABCD", "ABCD", 0}, {"", "", 0},          {"  ", "", 0},     {"AI", nullptr, 0}, {"1", nullptr, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        QString letters;
        ASSERT_EQ(parseChoice(QString::fromUtf8(c.typed), &letters), c.letters != nullptr);
        if (!c.letters)
            continue;
        EXPECT_EQ(letters, QString::fromUtf8(c.letters));
        EXPECT_EQ(scoreChoice(item, letters), c.tenths);
    }
    item.key = "B"; // one letter: no partial score
    EXPECT_EQ(scoreChoice(item, "B"), 40);
    EXPECT_EQ(scoreChoice(item, "AB"), 0);
}

// The first entry is valid in each case and the second breaks one rule. The last case fixes the
// edge for 漏选分: it must be less than 满分, so 2 of 2 is refused.
TEST(ItemSettingsEntry, RefusalsNameRowAndColumn)
{
    const struct
    {
        ItemSettingEntry second;
        const char *message;
    } cases[] = {
        {{"1", "2", "客观", "A", "", ""}, "第3行“题号”列：题号“1”与第2行重复！"},
        {{"2", "0", "客观", "A", "", ""}, "第3行“满分”列：满分“0”应是大于0、至多一位小数的分数！"},
        {{"2", "2.25", "主观", "", "", ""}, "第3行“满分”列：满分“2.25”应是大于0、至多一位小数的分数！"},
        {{"2", "2", "填空", "", "", ""}, "第3行“题型”列：题型“填空”应是“客观”或“主观”！"},
        {{"2", "2", "客观", "AI", "", ""}, "第3行“答案”列：答案“AI”只能是A～H中不重复的字母！"},
        {{"2", "2", "主观", "A", "", ""}, "第3行“答案”列：主观题不能有答案！"},
        {{"2", "2", "客观", "A", "1", ""}, "第3行“漏选分”列：只有答案为多个字母的客观题才有漏选分！"},
        {{"2", "2", "客观", "AB", "2", ""}, "第3行“漏选分”列：漏选分“2”应是小于满分、至多一位小数的分数！"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message);
        ItemSettingList items;
        // The first entry stands for sheet row 2, so the faulty second one is row 3, as each
        // message says.
        const Status s = parseItemSettings({{"1", "2", "客观", "A", "", ""}, c.second}, 2, &items);
        EXPECT_EQ(s.message(), QString::fromUtf8(c.message));
        // A refusal hands out nothing, not even the valid first entry, so a caller cannot store
        // half a list.
        EXPECT_TRUE(items.isEmpty());
    }
}

TEST_F(ItemsFixture, SettingsSheetAndTheSumOfFullMarks)
{
    QList<ItemSettingEntry> entries;
    // Columns are found by their headings and not by position: 题型 stands before 满分 here. 答案, 漏选分
    // and 知识点 may be missing.
    ASSERT_TRUE(
        readItemSettingsSheet(sheetOf({{"题号", "题型", "满分"}, {"1", "主观", "6"}, {"2", "主观", "6"}}), &entries)
            .ok());
    ItemSettingList items;
    ASSERT_TRUE(parseItemSettings(entries, 2, &items).ok());
    ASSERT_TRUE(importScores().ok());
    QString warning;
    // 6 + 6 = 12 against the full mark 11 is no refusal: the status is ok, the text goes to
    // warning, and the query on Xtszb below finds the two new items stored.
    ASSERT_TRUE(replaceItemSettings(store.db(), "数学", items, &warning).ok());
    EXPECT_EQ(warning, "各小题满分之和 12 与科目“数学”的满分 11 不同！");
    // New settings clear the item scores that fitted the old ones.
    EXPECT_FALSE(store.db().tableExists("数学小题分表"));
    EXPECT_FALSE(store.db().tableExists("数学作答表"));
    EXPECT_EQ(columnTexts(store.db(), "SELECT 题号||满分||题型 FROM Xtszb WHERE 科目='数学' ORDER BY 序号"),
              QStringList({"16主观", "26主观"}));

    // This header has an unknown column and also lacks 题型; the unknown column is what gets
    // reported.
    EXPECT_EQ(readItemSettingsSheet(sheetOf({{"题号", "满分", "分值"}}), &entries).message(),
              "第1行第3列“分值”不是小题设置的列（题号、满分、题型、答案、漏选分、知识点）！");
    EXPECT_EQ(readItemSettingsSheet(sheetOf({{"题号", "满分"}}), &entries).message(), "小题设置表缺少“题型”列！");
    EXPECT_EQ(replaceItemSettings(store.db(), "物理", items).message(), "科目“物理”不在科目设置表中！");
}

TEST_F(ItemsFixture, ScoreSheetRefusalsWriteNothing)
{
    // The stored scores give the comparison its force. With an empty table, an import that cleared
    // it before refusing would go unnoticed.
    ASSERT_TRUE(importScores().ok());
    const QStringList before = dump(store.db(), "数学小题分表");
    // With 考号 in column A, item 3 stands in column D. Messages give both the letter and the 题号, as
    // in D列（3）.
    const QStringList header{"考号", "1", "2", "3", "4"};
    const struct
    {
        QList<QStringList> rows;
        const char *message;
    } cases[] = {
        {{header, {"k01", "B", "A", "1", "1"}, {"k01", "B", "A", "1", "1"}}, "第3行A列：考号“k01”与第2行重复！"},
        {{header, {"k01", "B", "A", "1", "1"}, {"x9", "B", "A", "1", "1"}}, "有1个考号不在分数总表中：第3行“x9”"},
        {{{"考号", "1", "2", "3", "5"}}, "第1行E列“5”：不是科目“数学”小题设置中的题号！"},
        {{{"考号", "1", "2", "3"}}, "第1行没有第4题“4”的列！"},
        {{{"姓名", "1", "2", "3", "4"}}, "第1行没有“考号”列！"},
        {{header, {"k01", "B", "A", "4.5", "1"}}, "第2行D列（3）：得分4.5超过满分4！"},
        {{header, {"k01", "B", "A", "-1", "1"}}, "第2行D列（3）：得分-1不能为负！"},
        {{header, {"k01", "B", "A", "1.25", "1"}}, "第2行D列（3）：得分1.25至多有一位小数！"},
        {{header, {"k01", "B", "A", "优", "1"}}, "第2行D列（3）：主观题的格中应是得分，不能是“优”！"},
        {{header, {"k01", "BX", "A", "1", "1"}}, "第2行B列（1）：“BX”既不是得分，也不是A～H的选项字母！"},
        {{header, {"", "B", "A", "1", "1"}}, "第2行A列：考号不能为空！"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message);
        ItemScoreCounts counts;
        EXPECT_EQ(importItemScoreSheet(store.db(), "数学", sheetOf(c.rows), {}, &counts).message(),
                  QString::fromUtf8(c.message));
        EXPECT_EQ(dump(store.db(), "数学小题分表"), before);
    }
    // More than ten unknown 考号: the first ten, and how many.
    QList<QStringList> rows{header};
    // x0 to x11 stand in sheet rows 2 to 13. The tenth is x9 in row 11, where the message breaks
    // off with 等.
    for (int i = 0; i < 12; ++i)
        rows << QStringList{QStringLiteral("x%1").arg(i), "B", "A", "1", "1"};
    ItemScoreCounts counts;
    const QString message = importItemScoreSheet(store.db(), "数学", sheetOf(rows), {}, &counts).message();
    EXPECT_TRUE(message.startsWith("有12个考号不在分数总表中：第2行“x0”")) << message.toStdString();
    EXPECT_TRUE(message.endsWith("第11行“x9”等")) << message.toStdString();
}

// A large sheet streamed from a workbook: a refusal found in its last row
// leaves the previous item scores whole; without it every row is stored and
// the progress ends with every row checked and the whole sheet read.
TEST_F(ItemsFixture, ALateRefusalInALargeStreamedSheetKeepsThePreviousScores)
{
    constexpr int kStudents = 6000;
    // Adds s1 to s6000 to the fixture's eight students in one statement. The 数学 score i % 12 stays
    // within 0 to 11, the full mark.
    ASSERT_TRUE(store.db()
                    .exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                         "INSERT INTO Fszb SELECT '二中', '1班', 's' || i, '生', i % 12, 80 FROM n")
                              .arg(kStudents))
                    .ok());
    ASSERT_TRUE(importScores().ok());
    const QStringList before = dump(store.db(), "数学小题分表");
    // The header is row 1 and the students fill rows 2 to 6001, so the extra row is 6002. s6001 is
    // unknown as well, but its mark 5 is what gets reported: a bad cell goes before the list of
    // unknown 考号. The case that stores must stay last, because it replaces the scores the others
    // compare with.
    const struct
    {
        QStringList lastRow; // none: the sheet ends with the students
        const char *message;
    } cases[] = {
        {{"s1", "B", "ACD", "4", "1"}, "第6002行A列：考号“s1”与第2行重复！"},
        {{"s6001", "B", "ACD", "5", "1"}, "第6002行D列（3）：得分5超过满分4！"},
        {{"x1", "B", "ACD", "4", "1"}, "有1个考号不在分数总表中：第6002行“x1”"},
        {{}, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message ? c.message : "stored");
        const QString path = store.dir() + "/large.xlsx";
        {
            // Each case writes the same path again. The inner block ends the writer before the
            // import opens the file.
            auto writer = createWorkbookWriter(path, WorkbookFormat::Xlsx);
            ASSERT_TRUE(writer->addSheet("小题分").ok());
            const QStringList header{"考号", "1", "2", "3", "4"};
            for (int col = 0; col < header.size(); ++col)
                ASSERT_TRUE(writer->writeText(0, col, header[col]).ok());
            // The answers depend only on the row number, so the expected marks of any student can
            // be worked out from the 考号.
            for (int r = 1; r <= kStudents; ++r) {
                ASSERT_TRUE(writer->writeText(r, 0, QStringLiteral("s%1").arg(r)).ok());
                ASSERT_TRUE(writer->writeText(r, 1, r % 3 ? "b" : "C").ok());
                ASSERT_TRUE(writer->writeText(r, 2, r % 2 ? "A,C" : "ACD").ok());
                ASSERT_TRUE(writer->writeNumber(r, 3, r % 5).ok());
                ASSERT_TRUE(writer->writeNumber(r, 4, 1).ok());
            }
            // Index kStudents + 1 counts from 0 and is sheet row 6002. Numbers are written as
            // numbers, as in sheetOf, so the import meets the 5 as a typed mark.
            for (int col = 0; col < c.lastRow.size(); ++col) {
                bool number = false;
                const double value = c.lastRow[col].toDouble(&number);
                ASSERT_TRUE((number ? writer->writeNumber(kStudents + 1, col, value)
                                    : writer->writeText(kStudents + 1, col, c.lastRow[col]))
                                .ok());
            }
            ASSERT_TRUE(writer->save().ok());
        }
        QList<QPair<int, double>> reports;
        ItemScoreCounts counts;
        // Takes the path of a workbook, where the other tests pass a filled SheetData to
        // importItemScoreSheet. The callback keeps each progress report so that the last one can
        // be checked.
        const Status s = importItemScores(
            store.db(), "数学", path, {},
            [&](int rows, double share) {
                reports.append({rows, share});
            },
            &counts);
        if (c.message) {
            EXPECT_EQ(s.message(), QString::fromUtf8(c.message));
            EXPECT_EQ(dump(store.db(), "数学小题分表"), before);
            // The answers are stored beside the marks, so a refusal must leave their seven rows,
            // k01 to k07, in place too.
            EXPECT_EQ(dump(store.db(), "数学作答表").size(), 7);
            continue;
        }
        ASSERT_TRUE(s.ok()) << s.message().toStdString();
        EXPECT_EQ(counts.students, kStudents);
        ASSERT_FALSE(reports.isEmpty());
        EXPECT_EQ(reports.last(), qMakePair(kStudents, 1.0));
        // Exactly the 6000 new rows: an import replaces the subject's earlier scores, and k01 to
        // k07 are gone.
        EXPECT_EQ(scalar(store.db(), "SELECT count(*) FROM 数学小题分表").toInt(), kStudents);
        // For s5999, 5999 % 3 = 2 writes "b", the key, for 2 marks; the odd number writes "A,C"
        // for the 漏选分 2; 5999 % 5 = 4. For s6000, "C" is wrong and earns 0, "ACD" earns 4, and
        // 6000 % 5 = 0.
        EXPECT_EQ(dump(store.db(), "数学小题分表", "WHERE 考号 IN ('s5999', 's6000')"),
                  QStringList({"s5999|2|2|4|1", "s6000|0|4|0|1"}));
        EXPECT_EQ(dump(store.db(), "数学作答表", "WHERE 考号 = 's6000'"), QStringList({"s6000|C|ACD"}));
    }
}

// The two charts of the paper analysis from the tables above: 难度 and 区分度
// of every item, and 一中1班 (k01, k02; k07 was absent) against the region.
TEST_F(ItemsFixture, ChartDataOfThePaperAndOfAClass)
{
    ASSERT_TRUE(importScores().ok());
    ASSERT_TRUE(computeItems(store.db(), region.subjects()).ok());

    Scatter scatter;
    ASSERT_TRUE(loadItemScatter(store.db(), "数学", &scatter).ok());
    EXPECT_EQ(scatter.title, "数学 各题难度与区分度");
    EXPECT_EQ(scatter.xName, "难度");
    EXPECT_EQ(scatter.yName, "区分度");
    QStringList points;
    // The points carry the rounded values of the table: item 1 stands at 0.67, where an unrounded
    // 4/6 would print as 0.666667.
    for (const ScatterPoint &p : scatter.points)
        points << QStringLiteral("%1:%2,%3").arg(p.label).arg(p.x).arg(p.y);
    EXPECT_EQ(points, QStringList({"1:0.67,0.5", "2:0.5,0.75", "3:0.5,0.5", "4:1,0"}));
    EXPECT_EQ(scatter.xGuides, QList<double>({0.3, 0.7}));
    // The same limits at which itemEvaluation changes its word, so the lines divide the points as
    // the 评价 does.
    EXPECT_EQ(scatter.yGuides, QList<double>({0.2, 0.3, 0.4}));
    // Whole tenths around the points: item 4's 0 and item 2's 0.75 inside.
    EXPECT_EQ(std::make_pair(scatter.xLow, scatter.xHigh), std::make_pair(0.0, 1.0));
    // Item 4 lies exactly at 0, so the axis goes one tenth further down to keep the point off the
    // edge; at the top, 0.75 goes up to 0.8.
    EXPECT_DOUBLE_EQ(scatter.yLow, -0.1);
    EXPECT_DOUBLE_EQ(scatter.yHigh, 0.8);
    EXPECT_TRUE(loadItemScatter(store.db(), "语文", &scatter).message().startsWith("科目“语文”还没有试卷分析结果"));

    GroupedBars bars;
    ASSERT_TRUE(loadClassItemRates(store.db(), "数学", "一中", "1班", &bars).ok());
    EXPECT_EQ(bars.title, "一中1班 数学 各题得分率");
    EXPECT_EQ(bars.categories, QStringList({"1", "2", "3", "4"}));
    ASSERT_EQ(bars.series.size(), 2);
    EXPECT_EQ(bars.series[0].name, "一中1班");
    // (2 + 2) / 2 of 2, (4 + 2) / 2 of 4, (4 + 3) / 2 of 4, 1 of 1.
    EXPECT_EQ(bars.series[0].values, QList<double>({100, 75, 87.5, 100}));
    EXPECT_EQ(bars.series[1].name, "全片");
    EXPECT_EQ(bars.series[1].values, QList<double>({66.67, 50, 50, 100}));
    // The fixture has no 3班 in 一中. A class without analysed students is refused and not drawn as
    // empty bars.
    EXPECT_EQ(loadClassItemRates(store.db(), "数学", "一中", "3班", &bars).message(),
              "一中3班 在科目“数学”中没有参加试卷分析的学生！");
}

// The chapter 五、试卷分析 of the region's report and of 一中's.
TEST_F(ItemsFixture, ReportChapterForTheRegionAndForASchool)
{
    ASSERT_TRUE(importScores().ok());
    ASSERT_TRUE(recountActualCounts(store.db()).ok());
    // The rates the report cannot do without, and the paper analysis.
    RunOptions run;
    // Here the paper analysis runs as one item of runAnalysis, where the other tests call
    // computeItems directly.
    run.items = {RunItem::Region, RunItem::School, RunItem::Class, itemsRunItem()};
    const Status ran = runAnalysis(store.db(), region.subjects(), run, {});
    ASSERT_TRUE(ran.ok()) << ran.message().toStdString();

    struct Chapter
    {
        QStringList headings;
        QList<ReportTable> tables;
        QStringList charts;
    };
    // Builds the complete report, for the region when school is empty, and keeps only the blocks
    // of the one chapter.
    auto chapterOf = [&](const QString &school) {
        ReportOptions options;
        options.school = school;
        ReportPlan plan;
        const Status s = buildReportPlan(store.db(), region.subjects(), options, &plan);
        EXPECT_TRUE(s.ok()) << s.message().toStdString();
        Chapter chapter;
        bool inside = false;
        for (const ReportBlock &block : plan.blocks) {
            // Only a level 1 heading moves the flag, so "1. 数学" leaves it set and the next chapter
            // clears it. As the flag is set before it is tested, the chapter's own heading is
            // collected too.
            if (block.kind == ReportBlock::Kind::Heading && block.level == 1)
                inside = block.text == "五、试卷分析";
            if (!inside)
                continue;
            // std::get throws if a chart in this chapter is not a Scatter, which also ends the
            // test as failed.
            if (block.kind == ReportBlock::Kind::Heading)
                chapter.headings << block.text;
            else if (block.kind == ReportBlock::Kind::Table)
                chapter.tables << block.table;
            else if (block.kind == ReportBlock::Kind::Chart)
                chapter.charts << std::get<Scatter>(block.chart).title;
        }
        return chapter;
    };

    // Only 数学 has items.
    const Chapter regionChapter = chapterOf({});
    EXPECT_EQ(regionChapter.headings, QStringList({"五、试卷分析", "1. 数学"}));
    // An index past the end of a QList is not reported as a failed check, so the count has to be
    // asserted before the tables are read.
    ASSERT_EQ(regionChapter.tables.size(), 2);
    EXPECT_EQ(regionChapter.tables[0].rows, QList<QStringList>({{"4", "11.0", "6", "6.33", "2.87", "0.58", "0.55",
                                                                 "0.541", "1.94", "55.56", "60.00", "3"}}));
    EXPECT_EQ(regionChapter.tables[1].header.last(), "评价");
    // Cells are texts with the fixed decimals of their column, 0.50 where Xtfxb gives 0.5. The
    // missing 相关区分度 of item 4 becomes an empty text.
    EXPECT_EQ(regionChapter.tables[1].rows,
              QList<QStringList>({{"1", "客观", "2.0", "1.33", "66.67", "0.67", "0.50", "0.459", "优秀"},
                                  {"2", "客观", "4.0", "2.00", "50.00", "0.50", "0.75", "0.480", "优秀"},
                                  {"3", "主观", "4.0", "2.00", "50.00", "0.50", "0.50", "0.392", "优秀"},
                                  {"4", "主观", "1.0", "1.00", "100.00", "1.00", "0.00", "", "较差"}}));
    EXPECT_EQ(regionChapter.charts, QStringList({"数学 各题难度与区分度"}));

    // Marks (满分) with their column's one decimal. 一中: k01 … k04. Its 得分率 per item 75, 37.5, 62.5, 100 against
    // the region's 66.67 (exactly 200/3), 50, 50, 100; its 知识点 weakest first.
    const Chapter school = chapterOf("一中");
    EXPECT_EQ(school.headings, QStringList({"五、试卷分析", "1. 数学"}));
    ASSERT_EQ(school.tables.size(), 3);
    EXPECT_EQ(school.tables[1].header,
              QStringList({"题号", "满分", "全片得分率(%)", "本校得分率(%)", "得分率差", "评价"}));
    EXPECT_EQ(school.tables[1].rows, QList<QStringList>({{"1", "2.0", "66.67", "75.00", "8.33", "优秀"},
                                                         {"2", "4.0", "50.00", "37.50", "-12.50", "优秀"},
                                                         {"3", "4.0", "50.00", "62.50", "12.50", "优秀"},
                                                         {"4", "1.0", "100.00", "100.00", "0.00", "较差"}}));
    EXPECT_EQ(school.tables[2].header.first(), "知识点");
    // 一中 has 6 marks on item 2 and 10 on item 3. 函数 is thus 16 of 32 marks, 50 %, and 方程, with
    // item 3 alone, 10 of 16, 62.5 %.
    EXPECT_EQ(school.tables[2].rows, QList<QStringList>({{"函数", "2", "8.0", "4.00", "50.00", "0.00"},
                                                         {"方程", "1", "4.0", "2.50", "62.50", "12.50"},
                                                         {"集合", "1", "2.0", "1.50", "75.00", "8.33"}}));
    EXPECT_EQ(school.charts, QStringList({"数学 各题难度与区分度"}));

    // A school with more than five 知识点 shows its five weakest.
    ItemSettingList items;
    QList<ItemSettingEntry> entries;
    // Seven items of one mark, each with a 知识点 of its own, so the 得分率 of a 知识点 is that of its
    // item.
    for (int i = 1; i <= 7; ++i)
        entries.append({QString::number(i), "1", "主观", "", "", QStringLiteral("点%1").arg(i)});
    ASSERT_TRUE(parseItemSettings(entries, 2, &items).ok());
    ASSERT_TRUE(replaceItemSettings(store.db(), "数学", items).ok());
    ItemScoreCounts counts;
    // 一中's students score item i of 7 … 1 with a decreasing share.
    ASSERT_TRUE(importItemScoreSheet(store.db(), "数学",
                                     sheetOf({{"考号", "1", "2", "3", "4", "5", "6", "7"},
                                              {"k01", "1", "1", "1", "1", "1", "1", "0"},
                                              {"k02", "1", "1", "1", "1", "1", "0", "0"},
                                              {"k03", "1", "1", "1", "1", "0", "0", "0"},
                                              {"k04", "1", "1", "1", "0", "0", "0", "0"},
                                              {"k05", "1", "1", "1", "1", "1", "1", "1"}}),
                                     {}, &counts)
                    .ok());
    ASSERT_TRUE(computeItems(store.db(), region.subjects()).ok());
    QStringList weakest;
    // value() gives an empty table if the chapter has fewer than three, so a missing table fails
    // the comparison below instead of reading out of range. Column 4 is the 得分率.
    for (const QStringList &row : chapterOf("一中").tables.value(2).rows)
        weakest << row.first() + "|" + row.value(4);
    // None, one, two and three of the four students in 一中 solved items 7, 6, 5 and 4: 0, 25, 50
    // and 75 %. 点1, 点2 and 点3 are level at 100, and the first of them takes the fifth place.
    EXPECT_EQ(weakest, QStringList({"点7|0.00", "点6|25.00", "点5|50.00", "点4|75.00", "点1|100.00"}));
}

// SetUp has stored settings for 数学 but no item scores, and settings alone are not enough: 数学 is
// named beside 语文.
TEST_F(ItemsFixture, WithoutItemsASubjectIsNamedAndTheTablesAreEmpty)
{
    QStringList notices;
    ASSERT_TRUE(computeItems(store.db(), region.subjects(), &notices).ok());
    EXPECT_EQ(notices, QStringList({"以下科目没有小题设置或小题分，未作试卷分析：数学、语文"}));
    for (const ItemResultTable &t : itemResultTables())
        EXPECT_EQ(scalar(store.db(), QStringLiteral("SELECT count(*) FROM %1").arg(t.name)).toInt(), 0)
            << t.name.toStdString();
}

// α and the corrected item–total correlation against the textbook two-pass
// formulas in floating point, over seeded random scores.
TEST(ItemStatistics, AgreeWithAStraightforwardComputation)
{
    TempStore store;
    SampleRegion region(store.db());
    region.setSubjects({subject("物理", 40, 30, 24)});
    region.addClass("一中", "1班", 300, 300, 300);
    // 240 students and eight items of 5 marks, which make up the full mark 40 of 物理.
    const int n = 240, m = 8;
    // The seed fixes the numbers of mt19937, but the standard leaves open how a distribution uses
    // them, so the scores may differ between libraries. No expected value is written down for that
    // reason; each is computed from x.
    std::mt19937 random(7);
    std::vector<std::vector<int>> x(n, std::vector<int>(m));
    QList<QStringList> rows{{"考号"}};
    QList<ItemSettingEntry> entries;
    for (int i = 0; i < m; ++i) {
        rows[0] << QString::number(i + 1);
        entries.append({QString::number(i + 1), "5", "主观", "", "", ""});
    }
    for (int s = 0; s < n; ++s) {
        // One ability per student steers all eight items, so their marks rise and fall together.
        // With independent items α would lie near 0 and say little.
        const double ability = std::normal_distribution<double>(0, 1)(random);
        int total = 0;
        QStringList row{QStringLiteral("s%1").arg(s, 3, 10, QLatin1Char('0'))};
        for (int i = 0; i < m; ++i) {
            // A logistic curve: for ability 0 the chance per mark is 0.77 at i = 0, 0.5 at i = 4
            // and 0.29 at i = 7, so the items grow harder.
            const double p = 1 / (1 + std::exp(-(ability - 0.3 * (i - 4))));
            x[s][i] = std::binomial_distribution<int>(5, p)(random);
            total += x[s][i];
            row << QString::number(x[s][i]);
        }
        region.addStudent("一中", "1班", row[0], "生", {total});
        rows << row;
    }
    ItemSettingList items;
    ASSERT_TRUE(parseItemSettings(entries, 2, &items).ok());
    ASSERT_TRUE(replaceItemSettings(store.db(), "物理", items).ok());
    ItemScoreCounts counts;
    ASSERT_TRUE(importItemScoreSheet(store.db(), "物理", sheetOf(rows), {}, &counts).ok());
    ASSERT_TRUE(computeItems(store.db(), region.subjects()).ok());

    // Divides by n. In α the divisor cancels, as long as items and totals use the same one.
    const auto variance = [&](const std::function<double(int)> &value) {
        double mean = 0, sum = 0;
        for (int s = 0; s < n; ++s)
            mean += value(s) / n;
        for (int s = 0; s < n; ++s)
            sum += (value(s) - mean) * (value(s) - mean);
        return sum / n;
    };
    // The total of student s without one item; −1 matches no index and gives the total of the
    // whole paper.
    const auto total = [&](int s, int without) {
        double t = 0;
        for (int i = 0; i < m; ++i)
            t += i == without ? 0 : x[s][i];
        return t;
    };
    const auto cronbach = [&](int without) {
        double items = 0;
        for (int i = 0; i < m; ++i)
            items += i == without ? 0 : variance([&](int s) { return double(x[s][i]); });
        // Leaving out an item also changes the factor: 8/7 for the whole paper, 7/6 for 删除后信度.
        const int k = without < 0 ? m : m - 1;
        return k / (k - 1.0) * (1 - items / variance([&](int s) { return total(s, without); }));
    };
    // The stored value is rounded to three decimals and may be off by 0.0005; the 1e-9 allows for
    // floating point error at that edge.
    EXPECT_NEAR(scalar(store.db(), "SELECT 信度 FROM Sjfxb").toDouble(), cronbach(-1), 0.0005 + 1e-9);
    for (int i = 0; i < m; ++i) {
        SCOPED_TRACE(i);
        // Item i is correlated with the total of the other seven items. With its own marks in the
        // total it would partly be compared with itself and come out too high.
        double mx = 0, mr = 0;
        for (int s = 0; s < n; ++s) {
            mx += x[s][i] / double(n);
            mr += total(s, i) / n;
        }
        double sxy = 0, sxx = 0, syy = 0;
        for (int s = 0; s < n; ++s) {
            sxy += (x[s][i] - mx) * (total(s, i) - mr);
            sxx += (x[s][i] - mx) * (x[s][i] - mx);
            syy += (total(s, i) - mr) * (total(s, i) - mr);
        }
        const QVariantList params{QString::number(i + 1)};
        EXPECT_NEAR(scalar(store.db(), "SELECT 相关区分度 FROM Xtfxb WHERE 题号 = ?", params).toDouble(),
                    sxy / std::sqrt(sxx * syy), 0.0005 + 1e-9);
        EXPECT_NEAR(scalar(store.db(), "SELECT 删除后信度 FROM Xtfxb WHERE 题号 = ?", params).toDouble(), cronbach(i),
                    0.0005 + 1e-9);
    }
}

// In a 新高考 exam Xtjcb leaves out the students who did not choose the
// subject: 丙 (item row, no 化学) and 丁 (a 化学 score he did not choose, which
// Xkjcb reports). A chooser absent with items, one whose score differs, and
// a student without a 选科 record stay; without 选科 settings all five show.
TEST(ItemChecks, StudentsWhoDidNotChooseTheSubjectAreNotListed)
{
    TempStore store;
    SampleRegion region(store.db());
    region.setSubjects({subject("语文", 150, 120, 90), subject("物理", 100, 80, 60), subject("历史", 100, 80, 60),
                        subject("化学", 100, 80, 60), subject("生物", 100, 80, 60), subject("地理", 100, 80, 60)});
    region.addClass("一中", "1班", 60, 55, 6);
    //                                       语文 物理 历史 化学 生物 地理
    region.addStudent("一中", "1班", "k01", "甲", {100, 90, {}, 80, 70, {}});
    region.addStudent("一中", "1班", "k02", "乙", {100, 90, {}, 70, 70, {}});
    region.addStudent("一中", "1班", "k03", "丙", {100, {}, 80, {}, 70, 60});
    region.addStudent("一中", "1班", "k04", "丁", {100, {}, 80, 50, 70, 60});
    region.addStudent("一中", "1班", "k05", "戊", {100, 90, {}, {}, 70, {}});
    region.addStudent("一中", "1班", "k06", "己", {100, 90, {}, {}, 70, {}});
    ASSERT_TRUE(setGaokaoMode(store.db(), GaokaoMode::FirstAndSecond, {}, {}, {}).ok());
    int written = 0;
    // k06 is not in this sheet and so has no 选科 record, unlike k03 and k04, whose record names
    // other subjects.
    ASSERT_TRUE(importSelectionSheet(store.db(),
                                     sheetOf({{"考号", "选科"},
                                              {"k01", "物化生"},
                                              {"k02", "物化生"},
                                              {"k03", "史生地"},
                                              {"k04", "史生地"},
                                              {"k05", "物化生"}}),
                                     &written)
                    .ok());
    ItemSettingList items;
    ASSERT_TRUE(parseItemSettings({{"1", "100", "主观", "", "", ""}}, 1, &items).ok());
    QString warning;
    ASSERT_TRUE(replaceItemSettings(store.db(), "化学", items, &warning).ok());
    ItemScoreCounts counts;
    // Against the 化学 scores, k01 agrees with 80, k02 has 60 for a score of 70, and k03, k05 and
    // k06 have marks but no score. k04 has a score of 50 but no row here.
    ASSERT_TRUE(importItemScoreSheet(store.db(), "化学",
                                     sheetOf({{"考号", "姓名", "1"},
                                              {"k01", "甲", "80"},
                                              {"k02", "乙", "60"},
                                              {"k03", "丙", "0"},
                                              {"k05", "戊", "30"},
                                              {"k06", "己", "40"}}),
                                     {}, &counts)
                    .ok());

    ASSERT_TRUE(computeItems(store.db(), region.subjects()).ok());
    EXPECT_EQ(columnTexts(store.db(), "SELECT 考号 FROM Xtjcb ORDER BY rowid"), QStringList({"k02", "k05", "k06"}));
    ASSERT_TRUE(switchGaokaoOff(store.db()).ok());
    // The second run replaces the rows of the first: the list below has five 考号, not these five
    // after the earlier three.
    ASSERT_TRUE(computeItems(store.db(), region.subjects()).ok());
    EXPECT_EQ(columnTexts(store.db(), "SELECT 考号 FROM Xtjcb ORDER BY rowid"),
              QStringList({"k02", "k03", "k04", "k05", "k06"}));
}
