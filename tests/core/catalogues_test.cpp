// The seams through which a subsystem above joins the run, the export of all
// tables, the report and the demo: what the programs register keeps today's
// order, and a part registered from above (the probes here, as a new
// subsystem would) takes its place and its turn.
#include "TestData.h"

#include "app/DemoData.h"
#include "exchange/ExportAllCatalogue.h"
#include "query/ReportChapters.h"
#include "stats/DemoAdditions.h"
#include "stats/ExamImage.h"
#include "stats/RunItemCatalogue.h"
#include "store/Subjects.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tessarin;
using namespace tessarin::test;

namespace {

// What the probes saw, in order.
QStringList &events()
{
    // Shared by the probes and the tests' progress callbacks, so that one list shows how their
    // calls interleave.
    static QStringList seen;
    return seen;
}

// The refusing probe refuses only when a test asks it to: the demo runs every item.
bool &refusing()
{
    // The flag outlives a test, so whoever sets it must reset it, or the next demo loaded in this
    // process fails.
    static bool refuses = false;
    return refuses;
}

// Carries no data; its type alone lets the probe recognise the object it prepared.
class ProbeAhead : public RunItemAhead
{
};

// The values that registration handed out; the tests need them to name the probes in a set of
// items, as the probes have no enumerator of their own.
struct Probes
{
    RunItem item;
    RunItem refuser;
};

// Registers the probes once for the whole program, as a subsystem would at start.
const Probes &probes()
{
    // The lambda runs once, when the static is initialised, so the call before each test registers
    // nothing twice.
    static const Probes registered = [] {
        Probes p{};
        p.item = registerRunItem(
            {QStringLiteral("probe"), QStringLiteral("探针项目  ( 设置提示 )"), QStringLiteral("正在计算探针项目"), 55,
             [](const RunItemTurn &turn) {
                 // The cast of a null pointer is null too, so a turn without prepared work is
                 // recorded as alone.
                 events() << (dynamic_cast<ProbeAhead *>(turn.ahead) ? QStringLiteral("turn with ahead")
                                                                     : QStringLiteral("turn alone"));
                 return Status::success();
             },
             [](ExamSource &exam) -> std::unique_ptr<RunItemAhead> {
                 // Runs before the item's turn; the object returned here comes back as turn.ahead.
                 events() << QStringLiteral("ahead of %1 subjects").arg(exam.subjects().size());
                 return std::make_unique<ProbeAhead>();
             }});
        // Stands behind the programs' own items up to kLastOwnRunItemPosition, yet still ahead of
        // gaokao, as the first test expects.
        p.refuser =
            registerRunItem({QStringLiteral("probe-refuser"),
                             QStringLiteral("探针拒绝项"),
                             QStringLiteral("正在拒绝"),
                             kLastOwnRunItemPosition + 20,
                             [](const RunItemTurn &) {
                                 return refusing() ? Status::failure(QStringLiteral("探针不肯。")) : Status::success();
                             },
                             {}});
        // Position 75 puts the workbook between the subject bands and the quality analysis.
        registerExportAllWorkbook(
            {QStringLiteral("探针工作簿"),
             75,
             [](const SubjectList &) {
                 return QList<ExportSheet>{{QStringLiteral("Kmszb"), QStringLiteral("科目"), {}, false}};
             },
             {}});
        // Supplies both a chapter of its own, which lands behind the paper analysis, and a section
        // that is called for each subject and for the total.
        registerReportChapter({QStringLiteral("probe"), 45, QStringLiteral("正在整理探针……"),
                               [](ReportSection &out) {
                                   out.chapter(QStringLiteral("探针章"));
                                   out.paragraph(out.schoolReport() ? out.school() : QStringLiteral("全片"));
                                   return Status::success();
                               },
                               [](ReportSection &, const QString &subject) {
                                   events() << QStringLiteral("section of ") + subject;
                                   return Status::success();
                               }});
        registerDemoAddition({QStringLiteral("probe"), 20, [](Database &db, const DemoRegionOptions &options) {
                                  // The subjects are counted in the store, not taken from the
                                  // options, which shows that the region was already written when
                                  // the addition ran.
                                  events() << QStringLiteral("demo of %1 schools, %2 subjects")
                                                  .arg(options.schools)
                                                  .arg(scalar(db, "SELECT count(*) FROM Kmszb").toInt());
                                  return Status::success();
                              }});
        return p;
    }();
    return registered;
}

QStringList runKeys()
{
    QStringList keys;
    // Keys are compared rather than values, because a registered item's value is known only at run
    // time.
    for (RunItem item : runOrder())
        keys << itemKey(item);
    return keys;
}

class Catalogues : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // Done before each test, so the catalogues hold the probes whichever test runs first or
        // alone.
        probes();
        events().clear();
    }
};

} // namespace

TEST_F(Catalogues, RegisteredItemsStandAtTheirPositions)
{
    // The probe's position 55 falls between the school totals and the class totals.
    EXPECT_EQ(runKeys(), QStringList({"region", "school", "class", "teacher", "school-total", "probe", "class-total",
                                      "subject-bands", "total-bands", "total-rank", "subject-rank", "quality", "items",
                                      "probe-refuser", "gaokao"}));
    QSet<RunItem> parsed;
    QString error;
    ASSERT_TRUE(parseItems("probe,quality", &parsed, &error)) << error.toStdString();
    EXPECT_EQ(parsed.size(), 2);
    EXPECT_TRUE(parsed.contains(probes().item));
    // The name is the caption without its bracketed hint and the spaces before it.
    EXPECT_EQ(itemName(probes().item), "探针项目");
    // A key must match in full: "probes" is refused although "probe" exists, and the error lists
    // registered keys too.
    EXPECT_FALSE(parseItems("probes", &parsed, &error));
    EXPECT_TRUE(error.contains("probe-refuser")) << error.toStdString();
    // Registering a key again keeps the first entry.
    EXPECT_EQ(registerRunItem({QStringLiteral("probe"), "另一个", "", 1, {}, {}}), probes().item);
    // The second registration offered another caption and position 1; the old caption shows that
    // neither replaced the first entry.
    EXPECT_EQ(itemCaption(probes().item), "探针项目  ( 设置提示 )");
}

TEST_F(Catalogues, AnItemFromAboveWorksAheadAndTakesItsTurn)
{
    TempStore store;
    const Status demo = loadDemoData(store.db(), {2, 2, 80, 9});
    ASSERT_TRUE(demo.ok()) << demo.message().toStdString();
    SubjectList subjects;
    ASSERT_TRUE(loadSubjects(store.db(), &subjects).ok());
    // Loading the demo already ran the probes through its own analysis; those events must not mix
    // with the run below.
    events().clear();
    // The items are given out of order; the run must follow the catalogue, with the school totals
    // first and the class totals last.
    const RunOptions options{HeadCountBasis::Evaluated, {RunItem::ClassTotal, probes().item, RunItem::SchoolTotal}};
    const Status ran = runAnalysis(store.db(), subjects, options, [](const QString &text) { events() << text; });
    ASSERT_TRUE(ran.ok()) << ran.message().toStdString();
    // The work ahead is recorded before the first progress text, although two items are due before
    // the probe's turn is over.
    EXPECT_EQ(events(),
              QStringList({QString("ahead of %1 subjects").arg(subjects.size()), progressText(RunItem::SchoolTotal),
                           "正在计算探针项目", "turn with ahead", progressText(RunItem::ClassTotal)}));

    // A failing item stops the run, names itself, and the items before it keep their results.
    ASSERT_TRUE(store.db().exec("DELETE FROM Xzfsjfb").ok());
    // Set only after the demo was loaded, since the demo runs this item as well. The table was
    // emptied just above, so rows found in it below come from this run.
    refusing() = true;
    const Status refused =
        runAnalysis(store.db(), subjects, {HeadCountBasis::Evaluated, {RunItem::SchoolTotal, probes().refuser}}, {});
    // Reset right after the call, before anything is checked.
    refusing() = false;
    // The message joins the item's name with the reason the item itself returned.
    EXPECT_EQ(refused.message(), "“探针拒绝项”没有完成，它的结果表保持原样：探针不肯。");
    EXPECT_GT(scalar(store.db(), "SELECT count(*) FROM Xzfsjfb").toInt(), 0);
}

TEST_F(Catalogues, ExportAllWritesItsWorkbooksInOrder)
{
    TempStore store;
    const Status demo = loadDemoData(store.db(), {2, 2, 80, 9});
    ASSERT_TRUE(demo.ok()) << demo.message().toStdString();
    SubjectList subjects;
    ASSERT_TRUE(loadSubjects(store.db(), &subjects).ok());
    QTemporaryDir out;
    QStringList names;
    // Only the names and order of the jobs are compared; the test runs none of them.
    for (const WorkbookJob &job : exportAllJobs(store.db(), subjects, out.path(), ".xlsx"))
        names << job.name;
    // No comparison made: no 进退步分析表.
    EXPECT_EQ(names, QStringList({"原始数据表", "总分相关统计表", "单科校两率一分统计表", "单科班两率一分统计表",
                                  "单科教师两率一分统计表", "单科分数排名统计表", "单科分段人数统计表", "探针工作簿",
                                  "质量分析表", "试卷分析表"}));
}

TEST_F(Catalogues, ReportChaptersFromAboveAreNumberedInTheirPlace)
{
    TempStore store;
    const Status demo = loadDemoData(store.db(), {2, 2, 80, 9});
    ASSERT_TRUE(demo.ok()) << demo.message().toStdString();
    SubjectList subjects;
    ASSERT_TRUE(loadSubjects(store.db(), &subjects).ok());
    // Drops what the demo's analysis recorded, leaving the list to the section calls.
    events().clear();
    ReportPlan plan;
    QStringList steps;
    int lastOf = 0;
    const Status built = buildReportPlan(store.db(), subjects, {}, &plan, [&](int step, int of, const QString &text) {
        steps << QString("%1/%2 %3").arg(step).arg(of).arg(text);
        // Keeps the total announced by the latest step, to be compared with the number of steps
        // that really came.
        lastOf = of;
    });
    ASSERT_TRUE(built.ok()) << built.message().toStdString();
    QStringList chapters;
    for (const ReportBlock &block : plan.blocks) {
        // Only top-level headings are chapters; deeper ones would break the numbering compared
        // below.
        if (block.kind == ReportBlock::Kind::Heading && block.level == 1)
            chapters << block.text;
    }
    // The probe passed its bare title, so the number in front was added when the plan was built.
    EXPECT_EQ(chapters, QStringList({"一、全片各科两率一分", "二、各科成绩分析", "三、总分分析", "四、上线与临界生",
                                     "五、试卷分析", "六、探针章"}));
    QStringList sections;
    for (const Subject &subject : subjects)
        sections << "section of " + subject.name;
    // The total is treated like one more subject, after the real ones.
    sections << "section of 总分";
    EXPECT_EQ(events(), sections);
    // Every step is counted: the title page, each subject, the total, the lines, the probe.
    EXPECT_EQ(steps.size(), lastOf);
    // With 9 subjects, for example, there would be 13 steps.
    EXPECT_EQ(lastOf, subjects.size() + 4);
    // One arg call fills both %1, so this expects the last step's number to equal the total.
    EXPECT_EQ(steps.last(), QString("%1/%1 正在整理探针……").arg(lastOf));
}

TEST_F(Catalogues, DemoAdditionsComeAfterTheRegionAndBeforeItsAnalysis)
{
    TempStore store;
    // The summary tells how many subjects the demo made, so the expected texts need no fixed
    // number.
    DemoRegionSummary summary;
    ASSERT_TRUE(loadDemoData(store.db(), {3, 2, 90, 4}, {}, nullptr, &summary).ok());
    // The addition sees the region made, before the analysis (the probe item's work) begins.
    EXPECT_EQ(events(), QStringList({QString("demo of 3 schools, %1 subjects").arg(summary.subjects),
                                     QString("ahead of %1 subjects").arg(summary.subjects), "turn with ahead"}));
    // Quality's addition: two admission lines, which its analysis then counted.
    EXPECT_EQ(columnTexts(store.db(), "SELECT DISTINCT 名称 FROM Sxtjb ORDER BY rowid"),
              QStringList({"重点线", "本科线"}));
}
