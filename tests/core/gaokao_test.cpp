/*
 * Checks 新高考 scoring from the bare conversion arithmetic up to whole analysis runs and workbook
 * imports. The first tests need no student data: they feed raw scores or settings straight to the
 * library and compare results or the exact refusal text. The others share a fixture of six
 * students in a temporary database, where scores and settings go in first, then selections (Xkb),
 * and a computation or run fills the result tables. Those tables are read back as joined text rows
 * in rowid order, so both values and listing order are tested. Expected numbers follow from the
 * fixture's scores, so changing one student shifts many of them.
 */
#include "SampleRegion.h"
#include "TestData.h"

#include "exchange/Workbook.h"
#include "exchange/WorkbookImport.h"
#include "gaokao/GaokaoAnalysis.h"
#include "gaokao/GaokaoRegistration.h"
#include "gaokao/GaokaoSettings.h"
#include "gaokao/GradeConversion.h"
#include "gaokao/Selections.h"
#include "stats/AnalysisRun.h"
#include "stats/BandSettings.h"
#include "stats/RunItemCatalogue.h"
#include "store/SqlIdentifier.h"

#include <gtest/gtest.h>

#include <QDir>

using namespace tessarin;
using namespace tessarin::test;

namespace {

// The name must be a known preset: the optional is dereferenced unchecked, and gradePreset returns
// an empty one for a name it does not know.
QList<GradeRule> preset(const QString &name)
{
    return *gradePreset(name);
}

// Raw scores in whole marks to tenths.
std::vector<qint32> tenths(std::initializer_list<int> marks)
{
    // Scores are held in tenths, so 73 marks becomes 730. The case below that needs far larger
    // values writes its tenths out directly instead of coming through here.
    std::vector<qint32> out;
    for (int m : marks)
        out.push_back(m * 10);
    return out;
}

// Builds an in-memory sheet whose row 0 is the header. Messages count rows from 1, so the second
// student row of such a sheet is reported as 第3行.
SheetData sheetOf(const QList<QStringList> &rows)
{
    SheetData sheet;
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < rows[r].size(); ++c) {
            // An empty string leaves the cell unset instead of storing an empty text.
            if (!rows[r][c].isEmpty())
                sheet.set(r, c, Cell::fromText(rows[r][c]));
        }
    }
    return sheet;
}

// Turns a whole table into one string per row: the columns in table order joined by '|', NULL
// written as '-'. Without the coalesce a single NULL would make the entire concatenation NULL in
// SQLite. Ordering by rowid makes the order in which rows were written part of what is compared.
QStringList dump(Database &db, const QString &table)
{
    QStringList values;
    for (const QString &column : db.columnNames(table))
        values << QStringLiteral("coalesce(%1,'-')").arg(quoteIdentifier(column));
    return columnTexts(db, QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid")
                               .arg(values.join(QStringLiteral("||'|'||")), quoteIdentifier(table)));
}

} // namespace

// Every case worked out by hand from the grade rule: positions, bounds
// N_g = n·C_g/100 halves up, and the linear 赋分 within a grade.
TEST(GradeConversion, HandComputedCases)
{
    const struct
    {
        const char *what;
        // Percentages are in hundredths, so 10000 is 100 %; the two numbers after it are the upper
        // and lower 赋分 in whole marks.
        QList<GradeRule> grades;
        std::vector<qint32> raw;
        // One entry per raw score, in input order: grade is the index into the rules, 0 for the
        // first, and converted is the 赋分 in whole marks.
        std::vector<int> grade, converted;
    } cases[] = {
        // N = 2, 5, 9, 10, 10: the three 90s share position 2 and all go to A
        // across the 15 % border; E stays empty.
        {"ties across a border, an empty grade",
         preset("3+1+2"),
         tenths({95, 90, 90, 90, 80, 70, 60, 50, 40, 30}),
         {0, 0, 0, 0, 1, 2, 2, 2, 2, 3},
         {100, 86, 86, 86, 85, 70, 65, 61, 56, 55}},
        // The same scores a thousand times apart: the same grades and 赋分.
        {"scores far more spread than many",
         preset("3+1+2"),
         {950000, 900000, 900000, 900000, 800000, 700000, 600000, 500000, 400000, 300000},
         {0, 0, 0, 0, 1, 2, 2, 2, 2, 3},
         {100, 86, 86, 86, 85, 70, 65, 61, 56, 55}},
        // N_A = round(0.15) = 0, N_B = round(0.5) = 1.
        {"one taker", preset("3+1+2"), tenths({73}), {1}, {85}},
        // Everyone at position 1: A, and Y₁ = Y₂ gives T₂.
        {"every taker on one score", preset("3+1+2"), tenths({60, 60, 60, 60}), {0, 0, 0, 0}, {100, 100, 100, 100}},
        // 71 + 14 × 1 / 28 = 71.5 → 72.
        {"half up", {{"B", 10000, 85, 71}}, tenths({88, 61, 60}), {0, 0, 0}, {85, 72, 71}},
        {"a fixed value",
         {{"A", 5000, 90, 90}, {"B", 5000, 80, 60}},
         tenths({100, 90, 80, 70}),
         {0, 0, 1, 1},
         {90, 90, 80, 60}},
    };
    // In the first case C runs from 70 down to 40 raw, mapped to 70 … 56: 60 gives 56 + 14 × 20 /
    // 30 = 65.33 → 65, and 50 gives 60.67 → 61. B and D hold one score each, which takes the
    // grade's upper value, 85 and 55.
    for (const auto &c : cases) {
        const SubjectConversion out = convertScores(c.raw, c.grades);
        EXPECT_EQ(out.grade, c.grade) << c.what;
        EXPECT_EQ(out.converted, c.converted) << c.what;
    }
    const SubjectConversion ties = convertScores(cases[0].raw, cases[0].grades);
    // The checks below index up to bands[4], so a wrong size has to end the test here. There is a
    // band for each rule, even for E, which nobody reached.
    ASSERT_EQ(ties.bands.size(), 5u);
    EXPECT_EQ(ties.bands[0].count, 4);
    // Band limits are raw scores in tenths, 95 and 90 marks, not 赋分.
    EXPECT_EQ(ties.bands[0].highest, 950);
    EXPECT_EQ(ties.bands[0].lowest, 900);
    EXPECT_EQ(ties.bands[4].count, 0);
}

TEST(GaokaoSettings, PresetsAndRefusals)
{
    // Each preset offered by name must exist and also pass the check applied to grade rules
    // entered by hand.
    for (const QString &name : gradePresetNames()) {
        const std::optional<QList<GradeRule>> grades = gradePreset(name);
        ASSERT_TRUE(grades.has_value()) << name.toStdString();
        EXPECT_TRUE(checkGradeRules(*grades).ok()) << name.toStdString();
    }
    EXPECT_EQ(gradePreset("浙江")->size(), 21);
    EXPECT_EQ(gradePreset("浙江")->last().lower, 40);
    EXPECT_EQ(gradePreset("上海")->first().upper, 70);
    EXPECT_FALSE(gradePreset("火星").has_value());

    QList<GradeRule> grades;
    EXPECT_TRUE(parseGradeRules({"A:15:100:86", "B:35:85:71", "C:35:70:56", "D:13:55:41", "E:2:40:30"}, &grades).ok());
    EXPECT_EQ(grades.size(), 5);
    // 35 % is kept as 3500. Two decimals are the finest share this can hold, which is why 100.001
    // is refused below rather than rounded.
    EXPECT_EQ(grades[1].percentHundredths, 3500);
    // Each row breaks one rule: shares adding up to 50, a repeated name although the shares do add
    // up to 100, an upper value of 80 under a lower one of 90, and a third decimal.
    const struct
    {
        QStringList args;
        const char *message;
    } refused[] = {
        {{"A:15:100:86", "B:35:85:71"}, "各等级的比例之和应恰好为 100，现在是 50.00！"},
        {{"A:50:100:86", "A:50:85:71"}, "第2个等级“A”重复了！"},
        {{"A:100:80:90"}, "第1个等级“A”的赋分上限应不小于赋分下限，且在 0 到 1000 之间！"},
        {{"A:100.001:100:90"}, "“A:100.001:100:90”写法不对：应写成 等级:比例:赋分上限:赋分下限，如 A:15:100:86"},
    };
    for (const auto &r : refused)
        EXPECT_EQ(parseGradeRules(r.args, &grades).message(), QString::fromUtf8(r.message));

    // The three numbers are full marks, the 优秀 mark and the 及格 mark; the rate tests further down
    // count against the last two.
    const SubjectList subjects{subject("语文", 150, 120, 90), subject("物理", 100, 80, 60),
                               subject("历史", 100, 80, 60), subject("化学", 100, 80, 60),
                               subject("生物", 100, 80, 60)};
    // The kinds match the subjects by position, so the first entry is always 语文's. An empty
    // message means the combination is accepted.
    const struct
    {
        QStringList kinds;
        const char *message;
    } kinds[] = {
        {{"必考", "首选", "首选", "再选", "再选"}, ""},
        {{"必考", "选考", "选考", "选考", "必考"}, ""},
        {{"必考", "首选", "首选", "再选", "选考"}, "首选、再选（3+1+2）不能与选考（3+3）混用！"},
        {{"必考", "首选", "再选", "再选", "再选"}, "3+1+2 模式必须恰好有两个首选科目（物理、历史），现在有1个！"},
        {{"必考", "首选", "首选", "再选", "必考"}, "3+1+2 模式至少要有两个再选科目，现在只有1个！"},
        {{"必考", "选考", "选考", "必考", "必考"}, "3+3 模式至少要有三个选考科目，现在只有2个！"},
        {{"必考", "首选", "首选", "再选", "任选"}, "科目“生物”的类别“任选”不对：只能是必考、首选、再选或选考！"},
    };
    for (const auto &k : kinds)
        EXPECT_EQ(checkSubjectKinds(subjects, k.kinds).message(), QString::fromUtf8(k.message));

    TempStore store;
    SampleRegion region(store.db());
    region.setSubjects(subjects);
    // 地理 is missing from this region's five subjects. The refusal must come before anything is
    // created, hence the check that Xkszb does not exist yet.
    EXPECT_EQ(setGaokaoMode(store.db(), GaokaoMode::FirstAndSecond, {}, {"化学", "地理"}, {}).message(),
              "科目“地理”不在科目设置中！");
    EXPECT_FALSE(store.db().tableExists("Xkszb"));
    // Category lines depend on the mode, since it decides which categories exist; 4300 is 430
    // marks in tenths.
    EXPECT_EQ(setCategoryLine(store.db(), "物理类", "本科线", 4300).message(),
              "本次考试还没有选科设置（不分科），不能设置类别分数线！");
    // With the lists left empty the mode is set up from defaults, including the five grades A to E
    // read back below.
    ASSERT_TRUE(setGaokaoMode(store.db(), GaokaoMode::FirstAndSecond, {}, {}, {}).ok());
    EXPECT_TRUE(isGaokaoExam(store.db()));
    EXPECT_EQ(columnTexts(store.db(), "SELECT 等级 FROM Ffszb ORDER BY 序号"), QStringList({"A", "B", "C", "D", "E"}));
    EXPECT_EQ(setCategoryLine(store.db(), "综合", "本科线", 4300).message(),
              "类别“综合”不对：本次考试的类别是物理类、历史类！");
    EXPECT_TRUE(setCategoryLine(store.db(), "历史类", "本科线", 4500).ok());
    // Setting the same line of the same category again overwrites it: one row is left, with 455
    // rather than 450.
    EXPECT_TRUE(setCategoryLine(store.db(), "历史类", "本科线", 4550).ok());
    EXPECT_EQ(columnTexts(store.db(), "SELECT 类别||线名||分数 FROM Lbfsxb"), QStringList({"历史类本科线455"}));
    ASSERT_TRUE(switchGaokaoOff(store.db()).ok());
    EXPECT_FALSE(isGaokaoExam(store.db()));
}

// Six students in three classes under 3+1+2, five of them with a selection. Three are irregular on
// purpose: 乙 lacks a score in 生物, which he chose, 丙 has one in 化学, which he did not choose, and 戊
// has scores but no selection. Tests add students or sheets to this base.
class GaokaoRegion : public ::testing::Test
{
  protected:
    // The order matters: the mode refers to the subjects, a selection is parsed by the mode's
    // settings, and a 考号 is accepted only if its score row exists.
    void SetUp() override
    {
        region.setSubjects({subject("语文", 150, 120, 90), subject("物理", 100, 80, 60), subject("历史", 100, 80, 60),
                            subject("化学", 100, 80, 60), subject("生物", 100, 80, 60), subject("政治", 100, 80, 60),
                            subject("地理", 100, 80, 60)});
        // 60 and 55 come back in the result tables as 学生基数 and 参评人数. They are far above the few
        // score rows, so a figure divided by the wrong count is easy to tell apart.
        region.addClass("一中", "1班", 60, 55, 2);
        region.addClass("一中", "2班", 60, 55, 1);
        region.addClass("二中", "1班", 60, 55, 3);
        //                                   语文  物理  历史  化学  生物  政治  地理
        region.addStudent("一中", "1班", "k01", "甲", {120, 90, {}, 80, 70, {}, {}});
        region.addStudent("一中", "1班", "k02", "乙", {110, 80, {}, 60, {}, {}, {}});
        region.addStudent("一中", "2班", "k03", "丙", {130, {}, 85, 50, {}, 70, 75});
        region.addStudent("二中", "1班", "k04", "丁", {120, 90, {}, 80, 70, {}, {}});
        region.addStudent("二中", "1班", "k05", "戊", {100, 50, {}, 50, 50, {}, {}});
        region.addStudent("二中", "1班", "k06", "己", {100, {}, 60, 70, {}, {}, 65});
        ASSERT_TRUE(setGaokaoMode(db(), GaokaoMode::FirstAndSecond, {}, {}, {}).ok());
        // One grade over every taker: 赋分 40 … 100 straight from raw.
        ASSERT_TRUE(replaceGradeRules(db(), {{"A", 10000, 100, 40}}).ok());
        // 4000 is 400 marks, between 乙's total of 230 and the 410 of 甲 and 丁.
        ASSERT_TRUE(setCategoryLine(db(), "物理类", "本科线", 4000).ok());
        int written = 0;
        // k05 is left out deliberately, so five rows are written for six students. The spellings
        // vary, yet they must end up as the same stored combinations.
        ASSERT_TRUE(importSelectionSheet(db(),
                                         sheetOf({{"考号", "选科"},
                                                  {"k01", "物化生"},
                                                  {"k02", "物理、化学、生物"},
                                                  {"k03", "史政地"},
                                                  {"k04", "物理+生物+化学"},
                                                  {"k06", "历史 化学 地理"}}),
                                         &written)
                        .ok());
        EXPECT_EQ(written, 5);
    }
    Database &db() { return store.db(); }

    // A score sheet of the fixture's subjects ending in a 选科组合 column.
    void writeScoreSheet(const QList<QStringList> &students)
    {
        // Each call writes to the same path that importScores reads, so a test can write a sheet,
        // import it and then write the next one.
        auto writer = createWorkbookWriter(scoreSheet(), WorkbookFormat::Xlsx);
        ASSERT_TRUE(writer->addSheet("分数").ok());
        const QList<QStringList> rows = QList<QStringList>{{"学校", "班级", "考号", "姓名", "语文", "物理", "历史",
                                                            "化学", "生物", "政治", "地理", "选科组合"}} +
                                        students;
        for (int r = 0; r < rows.size(); ++r) {
            for (int c = 0; c < rows[r].size(); ++c) {
                bool number = false;
                const double value = rows[r][c].toDouble(&number);
                // Blank cells are not written at all, which leaves a subject without a score
                // instead of giving it 0.
                if (rows[r][c].isEmpty())
                    continue;
                // Numeric text below the header becomes a real number cell, as in a normal score
                // workbook; the header and texts such as k01 stay text.
                ASSERT_TRUE(
                    (number && r > 0 ? writer->writeNumber(r, c, value) : writer->writeText(r, c, rows[r][c])).ok());
            }
        }
        ASSERT_TRUE(writer->save().ok());
    }
    // Runs the import with the replace-or-keep question answered in advance, so that no user is
    // needed.
    ImportResult importScores(ReplaceAnswer answer)
    {
        ImportRequest request;
        request.workbookPath = scoreSheet();
        request.sheetName = "分数";
        request.absentAsEmpty = true;
        request.askReplace = [answer] { return answer; };
        return importWorksheet(store.session(), request);
    }
    QString scoreSheet() const { return QDir(store.dir()).filePath("成绩.xlsx"); }

    // store has to be declared before region: members are initialised in declaration order and
    // region takes the database from store. They are destroyed in reverse, so the database also
    // outlives region.
    TempStore store;
    SampleRegion region{store.db()};
};

TEST_F(GaokaoRegion, SpellingsAndRefusals)
{
    GaokaoSettings settings;
    ASSERT_TRUE(loadGaokaoSettings(db(), &settings).ok());
    // Full and one-character names, several separators or none, and any order must give one stored
    // form. The combination is rebuilt in a fixed order, so 生化物 is also kept as 物化生, and the
    // first-choice subject decides the category.
    for (const char *text : {"物化生", "物理化学生物", "物理、化学、生物", "物理+化学+生物", "物/化/生",
                             "物理 化学 生物", "生化物", "生物，物理，化"}) {
        Selection s;
        ASSERT_TRUE(parseSelection(settings, QString::fromUtf8(text), &s).ok()) << text;
        EXPECT_EQ(s.combination, "物化生") << text;
        EXPECT_EQ(s.category, "物理类") << text;
    }
    Selection s;
    ASSERT_TRUE(parseSelection(settings, "历史政治地理", &s).ok());
    EXPECT_EQ(s.combination, "史政地");
    EXPECT_EQ(s.category, "历史类");

    // Each refusal names row and column, and Xkb stays as it was.
    const QStringList before = dump(db(), "Xkb");
    // The valid k01 row always comes first, so the faulty one is row 3. k01 already has a row in
    // Xkb and is still accepted there; 出现了两次 refers only to repeats within the sheet.
    const struct
    {
        const char *number, *text, *message;
    } refused[] = {
        {"k05", "物化音", "第3行“选科”列：“物化音”中有不认识的科目“音”！"},
        {"k05", "物理历史化学", "第3行“选科”列：“物理历史化学”不是有效的选科：3+1+2 应选一门首选科目和两门再选科目！"},
        {"k05", "物化", "第3行“选科”列：“物化”不是有效的选科：3+1+2 应选一门首选科目和两门再选科目！"},
        {"k05", "语物化", "第3行“选科”列：“语文”是必考科目，不应写在选科中！"},
        {"k05", "物化化", "第3行“选科”列：“物化化”中科目“化学”写了两次！"},
        {"k01", "物化生", "第3行“考号”列：考号“k01”出现了两次！"},
        {"k99", "物化生", "第3行“考号”列：考号“k99”不在分数总表中！"},
    };
    for (const auto &r : refused) {
        int written = 0;
        EXPECT_EQ(
            importSelectionSheet(db(), sheetOf({{"考号", "选科"}, {"k01", "物化生"}, {r.number, r.text}}), &written)
                .message(),
            QString::fromUtf8(r.message));
    }
    // Covers the contents and the row order after all the refusals together, so a sheet that
    // failed halfway but left its first row behind would show up here.
    EXPECT_EQ(dump(db(), "Xkb"), before);
}

TEST_F(GaokaoRegion, TotalsRanksAndChecks)
{
    QStringList notices;
    // Only 再选 subjects are converted; 语文 and the 首选 subject count raw. k01 has 120 + 90 + 100 +
    // 100 = 410. k02 missed 生物, which adds nothing: 110 + 80 + 40 = 230. k03 is the only 政治 taker
    // and so gets 100 there: 130 + 85 + 100 + 100 = 415.
    ASSERT_TRUE(computeGaokao(db(), &notices).ok());
    // 化学 takers 80, 60, 80, 70 (丙's 50 is not chosen): 60 → 40, 70 → 70,
    // 80 → 100. 生物 70, 70: Y₁ = Y₂ → 100. 地理 75 → 100, 65 → 40.
    EXPECT_EQ(columnTexts(
                  db(), "SELECT 考号||'|'||类别||'|'||组合||'|'||coalesce(化学赋分,'-')||'|'||coalesce(生物赋分,'-')"
                        "||'|'||原始总分||'|'||总分||'|'||片名次||'|'||校名次||'|'||班名次 FROM Xkcjb ORDER BY rowid"),
              QStringList({"k01|物理类|物化生|100|100|360|410|1|1|1", "k04|物理类|物化生|100|100|360|410|1|1|1",
                           "k02|物理类|物化生|40|-|250|230|3|2|2", "k03|历史类|史政地|-|-|360|415|1|1|1",
                           "k06|历史类|史化地|70|-|295|270|2|1|1"}));
    // 丙's unchosen 化学 shows nowhere.
    EXPECT_EQ(columnTexts(db(), "SELECT coalesce(化学,'-') FROM Xkcjb WHERE 考号 = 'k03'"), QStringList({"-"}));
    // One row for each kind of mismatch between scores and selections. These are reported for
    // checking and do not stop the computation, which has already succeeded above.
    EXPECT_EQ(dump(db(), "Xkjcb"),
              QStringList({"k02|乙|一中|1班|已选科目缺考：生物", "k03|丙|一中|2班|未选科目有成绩：化学",
                           "k05|戊|二中|1班|没有选科记录"}));
    // 物理类: 410, 410, 230 → 350.00, σ = √7200 = 84.85; 一中 320, 二中 410.
    EXPECT_EQ(dump(db(), "Lbtjb").mid(0, 4),
              QStringList({"物理类|全片|-|3|350|410|230|84.85|-", "物理类|一中|-|2|320|410|230|90|2",
                           "物理类|一中|1班|2|320|410|230|90|2", "物理类|二中|-|1|410|410|410|0|1"}));
    // Two of the three 物理类 students reach 400, which gives 66.67 %.
    EXPECT_EQ(dump(db(), "Lbsxb").first(), "物理类|本科线|400|全片|-|3|2|66.67");
    // The share is taken over the five students with a selection, not over all six: 3 / 5 = 60 %.
    EXPECT_EQ(columnTexts(db(), "SELECT 组合||'|'||人数||'|'||占比||'|'||总分平均分 FROM Zhtjb WHERE 学校 = '全片'"),
              QStringList({"物化生|3|60|350", "史化地|1|20|270", "史政地|1|20|415"}));
    // The raw mean is (80 + 60 + 80 + 70) / 4 = 72.5 and the converted mean (100 + 40 + 100 + 70)
    // / 4 = 77.5; the last two figures are the highest and lowest 赋分.
    EXPECT_EQ(dump(db(), "Ffkmtjb").first(), "化学|全片|-|4|4|72.5|77.5|100|40");
    EXPECT_EQ(dump(db(), "Ffqjb").first(), "化学|1|A|100|4|100|80|60|100|40");
    // 乙 chose 生物 without having a score, so he counts among the choosers but not among those who
    // sat.
    EXPECT_EQ(columnTexts(db(), "SELECT 选考人数||'|'||实考人数 FROM Ffkmtjb WHERE 科目 = '生物' AND 学校 = '全片'"),
              QStringList({"3|2"}));
    EXPECT_EQ(notices, QStringList({"选科核对表（Xkjcb）中有3条需要核对的记录。"}));

    // A run writes Xkcjb's rows on another core from its start: the same table.
    const QStringList direct = dump(db(), "Xkcjb");
    SubjectList subjects;
    ASSERT_TRUE(loadSubjects(db(), &subjects).ok());
    // The table already holds the rows of the direct call, so equality also shows that a run
    // replaces them and does not append.
    ASSERT_TRUE(runAnalysis(db(), subjects, {HeadCountBasis::Evaluated, {gaokaoRunItem()}}, {}).ok());
    EXPECT_EQ(dump(db(), "Xkcjb"), direct);
}

// Equal totals are listed by 考号 whatever the order of the score rows: k00
// comes last in the score table and ties with k01 and k04. 化学 now runs
// 50 … 80 (40 … 100): k02's 60 → 60, k05's 50 → 40, k06's 70 → 80.
TEST_F(GaokaoRegion, EqualTotalsListedBy考号OutOfScoreTableOrder)
{
    // 庚 repeats 甲's scores. With 戊 now selected too, 生物 has 70, 70, 70 and 50, so the 70s stay at
    // 100 and 戊 gets 40: his total is 100 + 50 + 40 + 40 = 230.
    region.addStudent("二中", "1班", "k00", "庚", {120, 90, {}, 80, 70, {}, {}});
    int written = 0;
    ASSERT_TRUE(importSelectionSheet(db(),
                                     sheetOf({{"考号", "选科"},
                                              {"k04", "物化生"},
                                              {"k00", "物化生"},
                                              {"k06", "史化地"},
                                              {"k02", "物化生"},
                                              {"k03", "史政地"},
                                              {"k05", "物化生"},
                                              {"k01", "物化生"}}),
                                     &written)
                    .ok());
    ASSERT_TRUE(computeGaokao(db()).ok());
    // Three students share first place, so the next is fourth: a rank is one more than the number
    // of better totals. The school and class ranks follow the same rule, as k05's third place in
    // 二中 behind two ties shows.
    EXPECT_EQ(
        columnTexts(db(), "SELECT 考号||'|'||总分||'|'||片名次||'|'||校名次||'|'||班名次 FROM Xkcjb ORDER BY rowid"),
        QStringList({"k00|410|1|1|1", "k01|410|1|1|1", "k04|410|1|1|1", "k02|250|4|2|2", "k05|230|5|3|3",
                     "k03|415|1|1|1", "k06|280|2|1|1"}));
}

// Totals far apart (a 语文 of 900 points) are listed and ranked as close
// ones are: the same order, found another way.
TEST_F(GaokaoRegion, TotalsFarApartListedAlike)
{
    // k07 has no 化学 or 生物 score, so he takes no part in either conversion and the other totals
    // stay as in the fixture. His own is 900 + 90 = 990.
    region.addStudent("二中", "1班", "k07", "辛", {900, 90, {}, {}, {}, {}, {}});
    int written = 0;
    ASSERT_TRUE(importSelectionSheet(db(),
                                     sheetOf({{"考号", "选科"},
                                              {"k01", "物化生"},
                                              {"k02", "物化生"},
                                              {"k03", "史政地"},
                                              {"k04", "物化生"},
                                              {"k06", "史化地"},
                                              {"k07", "物化生"}}),
                                     &written)
                    .ok());
    ASSERT_TRUE(computeGaokao(db()).ok());
    EXPECT_EQ(columnTexts(db(), "SELECT 考号||'|'||总分||'|'||片名次 FROM Xkcjb ORDER BY rowid"),
              QStringList({"k07|990|1", "k01|410|2", "k04|410|2", "k02|230|4", "k03|415|1", "k06|270|2"}));
}

TEST_F(GaokaoRegion, InferAndTheRunItem)
{
    QString message;
    // Students who already have a selection keep it, and only 戊 is filled in. He has scores in
    // exactly one 首选 and two 再选 subjects, which leaves a single possible combination.
    ASSERT_TRUE(inferSelections(db(), &message).ok());
    // 戊 has 物理, 化学, 生物: placed.
    EXPECT_TRUE(message.startsWith("已按有成绩的科目为1名学生推定了选科，0名学生无法推定")) << message.toStdString();
    EXPECT_EQ(columnTexts(db(), "SELECT 组合 FROM Xkb WHERE 考号 = 'k05'"), QStringList({"物化生"}));

    // The item must be reachable by its id, carry a caption and come last in the run order.
    const RunItem item = gaokaoRunItem();
    EXPECT_EQ(findRunItem("gaokao"), item);
    EXPECT_EQ(runOrder().last(), item);
    EXPECT_EQ(itemCaption(item), "新高考赋分与类别排名");
    SubjectList subjects;
    ASSERT_TRUE(loadSubjects(db(), &subjects).ok());
    ASSERT_TRUE(runAnalysis(db(), subjects, {HeadCountBasis::Evaluated, {item}}, {}).ok());
    // Six rows instead of five, because 戊's inferred selection now puts him in the ranking.
    EXPECT_EQ(scalar(db(), "SELECT count(*) FROM Xkcjb").toInt(), 6);

    // Without 选科 settings the item is left out: nothing made, nothing said.
    ASSERT_TRUE(switchGaokaoOff(db()).ok());
    EXPECT_EQ(runItemSkipNote(item, db()), gaokaoSkippedNotice());
    // Collects both the progress texts and the run's notices, so a word through either channel
    // fails the test.
    QStringList said;
    ASSERT_TRUE(runAnalysis(
                    db(), subjects, {HeadCountBasis::Evaluated, {item}}, [&](const QString &t) { said << t; }, &said)
                    .ok());
    EXPECT_TRUE(said.isEmpty()) << said.join(",").toStdString();
    // The run above had created Xkcjb, so this also shows that no old ranking remains once the
    // settings are gone.
    EXPECT_FALSE(db().tableExists("Xkcjb"));
}

// A chosen subject's rate rows count its choosers only, and only their
// scores: 化学 has four choosers (丙's and 戊's 化学 count nowhere), 生物
// three of whom two sat. 语文 keeps the class records' counts.
TEST_F(GaokaoRegion, SubjectRatesAmongChoosers)
{
    SubjectList subjects;
    ASSERT_TRUE(loadSubjects(db(), &subjects).ok());
    ASSERT_TRUE(runAnalysis(db(), subjects, {HeadCountBasis::Evaluated, {RunItem::Region, RunItem::School}}, {}).ok());
    // Averages and rates are divided by 参评人数. 生物 has 140 marks over three choosers, 46.67, so the
    // absent one lowers the mean. 语文 has 680 / 165 = 4.12, with three of the 165 at 120 or more
    // (1.82 %) and six at 90 or more (3.64 %).
    EXPECT_EQ(columnTexts(db(),
                          "SELECT 科目||'|'||学生基数||'|'||参评人数||'|'||参考人数||'|'||平均分||'|'||优秀率||'|'||"
                          "及格率 FROM Pllyfb WHERE 科目 IN ('语文', '化学', '生物') ORDER BY rowid"),
              QStringList({"化学|4|4|4|72.5|50|100", "生物|3|3|2|46.67|0|66.67", "语文|180|165|6|4.12|1.82|3.64"}));
    // 一中 has 80 and 60, 二中 has 80 and 70; 丙's 50 would pull 一中 down to 63.33 and 戊's 50 would pull
    // 二中 down to 66.67.
    EXPECT_EQ(
        columnTexts(db(), "SELECT 学校||'|'||参评人数||'|'||平均分 FROM Xllyfb WHERE 科目 = '化学' ORDER BY rowid"),
        QStringList({"一中|2|70", "二中|2|75"}));

    // With the ranking in the run the totals come first, and the choosers
    // are taken from their pass over Xkb: the same tables.
    const QStringList region = dump(db(), "Pllyfb"), schools = dump(db(), "Xllyfb");
    // Adding the ranking changes where the choosers come from, not the results, so both tables
    // must match the earlier dumps row for row.
    ASSERT_TRUE(runAnalysis(db(), subjects,
                            {HeadCountBasis::Evaluated, {RunItem::Region, RunItem::School, RunItem::TotalRank}}, {})
                    .ok());
    EXPECT_EQ(dump(db(), "Pllyfb"), region);
    EXPECT_EQ(dump(db(), "Xllyfb"), schools);
}

// A chosen subject's band table counts its choosers' scores only, under
// their head counts: 丙's 化学 50 (he chose 史政地) and 戊's (no 选科 row)
// are in no band, and 一中 2班 has no 化学 chooser at all. 乙 chose 生物 and
// was absent. 语文 keeps the class records' counts and every score.
TEST_F(GaokaoRegion, SubjectBandsAmongChoosers)
{
    // The coefficients are percentages of full marks, which is why the same four values give
    // different limits for 语文 and 化学. They are set before the tables are generated, and the run
    // then fills those tables.
    ASSERT_TRUE(replaceBandCoefficients(db(), {"100", "80", "60", "0"}).ok());
    ASSERT_TRUE(generateSubjectBandTables(db()).ok());
    SubjectList subjects;
    ASSERT_TRUE(loadSubjects(db(), &subjects).ok());
    ASSERT_TRUE(runAnalysis(db(), subjects, {HeadCountBasis::Evaluated, {RunItem::SubjectBands}}, {}).ok());
    //                                  学校|班级|教师|学生基数|参评|参考| 80–100 | 60–80 | 0–60
    EXPECT_EQ(dump(db(), "化学单科分段人数表"),
              QStringList({"一中|1班|-|2|2|2|1|1|0", "一中|2班|-|0|0|0|0|0|0", "二中|1班|-|2|2|2|1|1|0"}));
    // 一中 1班 has two choosers but only one score: 乙 is in the head counts and in no band.
    EXPECT_EQ(dump(db(), "生物单科分段人数表"),
              QStringList({"一中|1班|-|2|2|1|0|1|0", "一中|2班|-|0|0|0|0|0|0", "二中|1班|-|1|1|1|0|1|0"}));
    // 语文 full marks 150: bands 150–120, 120–90, 90–0.
    EXPECT_EQ(dump(db(), "语文单科分段人数表"),
              QStringList({"一中|1班|-|60|55|2|1|1|0", "一中|2班|-|60|55|1|1|0|0", "二中|1班|-|60|55|3|1|2|0"}));
    // The same exam without 选科 settings counts every score row again.
    ASSERT_TRUE(switchGaokaoOff(db()).ok());
    ASSERT_TRUE(runAnalysis(db(), subjects, {HeadCountBasis::Evaluated, {RunItem::SubjectBands}}, {}).ok());
    // The tables are not generated again, only refilled. 丙's and 戊's 50 now appear in the lowest
    // band, and the head counts are the class records' 60 and 55 again. A score on a limit belongs
    // to the band above it: 80 is in 80–100 and 60 in 60–80.
    EXPECT_EQ(dump(db(), "化学单科分段人数表"),
              QStringList({"一中|1班|-|60|55|2|1|1|0", "一中|2班|-|60|55|1|0|0|1", "二中|1班|-|60|55|3|1|1|1"}));
}

// A score sheet ending in a 选科 column fills Xkb with the scores, in one
// transaction: a bad 组合 leaves the scores and Xkb as they were.
TEST_F(GaokaoRegion, ScoreSheetWithSelections)
{
    writeScoreSheet({{"一中", "1班", "k01", "甲", "120", "90", "", "80", "70", "", "", "物化生"},
                     {"一中", "1班", "k02", "乙", "110", "", "80", "", "", "60", "70", "史政地"}});
    const ImportResult done = importScores(ReplaceAnswer::Replace);
    ASSERT_EQ(done.outcome, ImportResult::Outcome::Imported) << done.messages.value(0).text.toStdString();
    // k03, k04 and k06 had selections before; replacing the scores leaves only those named in the
    // sheet.
    EXPECT_EQ(columnTexts(db(), "SELECT 考号||组合 FROM Xkb ORDER BY rowid"), QStringList({"k01物化生", "k02史政地"}));

    // 史物地 names two 首选 subjects. The row before it is valid, and the scores would be replaced if
    // the selections were not checked in the same transaction.
    writeScoreSheet({{"一中", "1班", "k01", "甲", "120", "90", "", "80", "70", "", "", "物化生"},
                     {"一中", "1班", "k02", "乙", "110", "", "80", "", "", "60", "70", "史物地"}});
    const ImportResult refused = importScores(ReplaceAnswer::Replace);
    EXPECT_EQ(refused.outcome, ImportResult::Outcome::Refused);
    EXPECT_TRUE(refused.messages.value(0).text.contains(
        "第3行“选科组合”列：“史物地”不是有效的选科：3+1+2 应选一门首选科目和两门再选科目！"))
        << refused.messages.value(0).text.toStdString();
    // Still the two rows of the first import: neither emptied nor filled a second time.
    EXPECT_EQ(scalar(db(), "SELECT count(*) FROM Fszb").toInt(), 2);
    EXPECT_EQ(columnTexts(db(), "SELECT 考号||组合 FROM Xkb ORDER BY rowid"), QStringList({"k01物化生", "k02史政地"}));
}

// An import that keeps the scores (保留原数据) adds the sheet's 选科 to Xkb:
// the students imported before keep theirs, a student named again with the
// same 组合 (or none) keeps his row, and another 组合 for him is refused with
// nothing written.
TEST_F(GaokaoRegion, ScoreSheetKeepingTheScoresMergesSelections)
{
    const QStringList before = columnTexts(db(), "SELECT 考号||组合 FROM Xkb ORDER BY rowid");
    ASSERT_EQ(before, QStringList({"k01物化生", "k02物化生", "k03史政地", "k04物化生", "k06史化地"}));
    // Mixes the cases that must pass: two new students, one of them with full subject names, k01
    // with the combination he already has, and k02 with a blank that must not erase his.
    writeScoreSheet({{"三中", "1班", "k07", "庚", "120", "", "70", "", "", "80", "75", "史政地"},
                     {"三中", "1班", "k08", "辛", "120", "70", "", "", "60", "", "75", "物理、生物、地理"},
                     {"一中", "1班", "k01", "甲", "120", "90", "", "80", "70", "", "", "物化生"},
                     {"一中", "1班", "k02", "乙", "110", "80", "", "60", "", "", "", ""}});
    const ImportResult kept = importScores(ReplaceAnswer::Keep);
    ASSERT_EQ(kept.outcome, ImportResult::Outcome::Imported) << kept.messages.value(0).text.toStdString();
    // Keeping adds all four sheet rows to the existing six, so k01 and k02 now have two score rows
    // each, while Xkb still has one row for each of them.
    EXPECT_EQ(scalar(db(), "SELECT count(*) FROM Fszb").toInt(), 10);
    EXPECT_EQ(columnTexts(db(), "SELECT 考号||组合 FROM Xkb ORDER BY rowid"),
              before + QStringList({"k07史政地", "k08物生地"}));

    // The new student k09 stands before the conflicting k03, so a write made row by row would
    // leave k09 behind; the counts below rule that out.
    writeScoreSheet({{"三中", "1班", "k09", "壬", "120", "70", "", "", "60", "", "75", "物生地"},
                     {"一中", "2班", "k03", "丙", "130", "90", "", "50", "70", "", "", "物化生"}});
    const ImportResult refused = importScores(ReplaceAnswer::Keep);
    EXPECT_EQ(refused.outcome, ImportResult::Outcome::Refused);
    EXPECT_TRUE(
        refused.messages.value(0).text.contains("第3行“选科组合”列：考号“k03”已有选科“史政地”，与本行的“物化生”不同！"))
        << refused.messages.value(0).text.toStdString();
    EXPECT_EQ(scalar(db(), "SELECT count(*) FROM Fszb").toInt(), 10);
    EXPECT_EQ(columnTexts(db(), "SELECT 考号||组合 FROM Xkb ORDER BY rowid"),
              before + QStringList({"k07史政地", "k08物生地"}));

    // Replacing the scores replaces the 选科 with the sheet's.
    writeScoreSheet({{"三中", "1班", "k09", "壬", "120", "70", "", "", "60", "", "75", "物生地"}});
    // No conflict check is made against the old selections here: they go together with the old
    // scores, and only k09 remains.
    ASSERT_EQ(importScores(ReplaceAnswer::Replace).outcome, ImportResult::Outcome::Imported);
    EXPECT_EQ(columnTexts(db(), "SELECT 考号||组合 FROM Xkb ORDER BY rowid"), QStringList({"k09物生地"}));
}
