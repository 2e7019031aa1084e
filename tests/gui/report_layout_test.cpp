#include "TestData.h"

#include "query/gui/ReportWriter.h"
#include "store/Session.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tessarin;
using namespace tessarin::test;

namespace {

// The demo region's reports, checked page by page through what the writer
// recorded of where it drew.
class ReportLayoutTest : public ::testing::Test
{
  protected:
    static void SetUpTestSuite()
    {
        dir = new QTemporaryDir;
        earlier = new QTemporaryDir;
        const CliRun demo = runCli(dir->path(), {"demo", "--schools", "3", "--classes", "2", "--students", "180"});
        ASSERT_EQ(demo.exitCode, 0) << demo.err.toStdString();
    }
    static void TearDownTestSuite()
    {
        delete dir;
        delete earlier;
        dir = earlier = nullptr;
    }
    void SetUp() override
    {
        session = std::make_unique<Session>(dir->path());
        ASSERT_TRUE(session->openConnection().ok());
        ASSERT_TRUE(session->loadSubjects().ok());
    }

    // An earlier exam of the same region, compared with this one.
    void compareWithAnEarlierExam()
    {
        const CliRun demo =
            runCli(earlier->path(), {"demo", "--schools", "3", "--classes", "2", "--students", "180", "--seed", "7"});
        ASSERT_EQ(demo.exitCode, 0) << demo.err.toStdString();
        session.reset(); // the batch tool writes the comparison tables
        const CliRun compare = runCli(dir->path(), {"compare", QDir(earlier->path()).filePath("data.dat")});
        ASSERT_EQ(compare.exitCode, 0) << compare.err.toStdString();
        SetUp();
    }

    void write(const QString &school, ReportPlan *plan, ReportDrawing *drawing)
    {
        ReportOptions options;
        options.school = school;
        const Status built = buildReportPlan(session->db(), session->subjects(), options, plan);
        ASSERT_TRUE(built.ok()) << built.message().toStdString();
        int pages = 0;
        const Status written = writeReportPdf(*plan, dir->filePath("report.pdf"), {}, &pages, drawing);
        ASSERT_TRUE(written.ok()) << written.message().toStdString();
        ASSERT_EQ(drawing->pages.size(), pages);
    }

    static QTemporaryDir *dir;
    static QTemporaryDir *earlier;
    std::unique_ptr<Session> session;
};

QTemporaryDir *ReportLayoutTest::dir = nullptr;
QTemporaryDir *ReportLayoutTest::earlier = nullptr;

bool isHeading(const ReportPlan &plan, int block)
{
    return plan.blocks[block].kind == ReportBlock::Kind::Heading;
}

// What every report keeps to, whatever it holds.
void expectWellLaidOut(const ReportPlan &plan, const ReportDrawing &drawing)
{
    ASSERT_GT(drawing.pageHeight, 0);
    // No page but the last less than a third used; nothing below the footer's band.
    for (int page = 0; page < drawing.pages.size(); ++page) {
        const qreal used = drawing.pages[page].used / drawing.pageHeight;
        if (page + 1 < drawing.pages.size()) {
            EXPECT_GE(used, 1.0 / 3) << "page " << page + 1;
        }
        EXPECT_LE(used, 1.0 + 1e-9) << "page " << page + 1;
    }
    // Every block once and in the plan's order; a table split over pages is
    // on each of them.
    QList<int> order;
    for (const PageUse &page : drawing.pages) {
        for (int block : page.blocks) {
            if (order.isEmpty() || order.last() != block)
                order.append(block);
        }
    }
    ASSERT_EQ(order.size(), plan.blocks.size());
    for (int i = 0; i < order.size(); ++i)
        ASSERT_EQ(order[i], i);
    // No page of charts alone, and no page ending on a heading.
    for (int page = 0; page < drawing.pages.size(); ++page) {
        const QList<int> &blocks = drawing.pages[page].blocks;
        if (blocks.isEmpty())
            continue;
        const bool onlyCharts = std::all_of(blocks.begin(), blocks.end(),
                                            [&](int b) { return plan.blocks[b].kind == ReportBlock::Kind::Chart; });
        EXPECT_FALSE(onlyCharts) << "page " << page + 1;
        EXPECT_FALSE(isHeading(plan, blocks.last()) && page + 1 < drawing.pages.size()) << "page " << page + 1;
    }
}

// The page each block of the plan starts on.
QList<int> pageOfBlocks(const ReportPlan &plan, const ReportDrawing &drawing)
{
    QList<int> pages(plan.blocks.size(), -1);
    for (int page = 0; page < drawing.pages.size(); ++page) {
        for (int block : drawing.pages[page].blocks) {
            if (pages[block] < 0)
                pages[block] = page;
        }
    }
    return pages;
}

QList<int> chapterHeadings(const ReportPlan &plan)
{
    QList<int> chapters;
    for (int b = 0; b < plan.blocks.size(); ++b) {
        if (isHeading(plan, b) && plan.blocks[b].level == 1)
            chapters.append(b);
    }
    return chapters;
}

TEST_F(ReportLayoutTest, RegionReportPutsEachSubjectOnAPageOfItsOwn)
{
    ReportPlan plan;
    ReportDrawing drawing;
    ASSERT_NO_FATAL_FAILURE(write({}, &plan, &drawing));
    expectWellLaidOut(plan, drawing);

    // Three schools: each subject's section, its table and two charts, fits
    // one page. Started on a page of its own it stays there and fills it; the
    // next subject starts the next page. (One that follows on a page less
    // than a third used runs on.)
    const QList<int> pages = pageOfBlocks(plan, drawing);
    // The subjects' chapter (二) only: chapters added from above have sections
    // of their own.
    const QList<int> chapters = chapterHeadings(plan);
    ASSERT_GE(chapters.size(), 3);
    int sections = 0;
    int whole = 0;
    for (int b = chapters[1]; b < chapters[2]; ++b) {
        if (!isHeading(plan, b) || plan.blocks[b].level != 2)
            continue;
        ++sections;
        const QList<int> &onPage = drawing.pages[pages[b]].blocks;
        const int opening = isHeading(plan, b - 1) ? b - 1 : b;
        if (onPage.first() != opening)
            continue;
        ++whole;
        SCOPED_TRACE(plan.blocks[b].text.toStdString());
        int charts = 0;
        int end = b + 1;
        for (; end < plan.blocks.size() && !isHeading(plan, end); ++end) {
            EXPECT_EQ(pages[end], pages[b]) << "block " << end;
            charts += plan.blocks[end].kind == ReportBlock::Kind::Chart;
        }
        EXPECT_EQ(charts, 2);
        EXPECT_GT(drawing.pages[pages[b]].used / drawing.pageHeight, 0.9);
        if (end < plan.blocks.size()) {
            EXPECT_EQ(pages[end], pages[b] + 1);
        }
    }
    EXPECT_GE(whole, sections - 1);
    EXPECT_EQ(sections, session->subjects().size());
}

TEST_F(ReportLayoutTest, SchoolReportAndComparisonKeepTheirChaptersInOrder)
{
    const QStringList schools = columnTexts(session->db(), "SELECT 学校 FROM Bjxxb GROUP BY 学校 ORDER BY min(rowid)");
    ASSERT_EQ(schools.size(), 3);
    // The demo evaluates its value added: that chapter comes last.
    const QStringList before{"一、本校各科两率一分与全片对比",
                             "二、各科成绩分析",
                             "三、总分分析",
                             "四、上线与临界生",
                             "五、试卷分析",
                             "六、增值评价"};
    {
        SCOPED_TRACE("school report");
        ReportPlan plan;
        ReportDrawing drawing;
        ASSERT_NO_FATAL_FAILURE(write(schools[1], &plan, &drawing));
        expectWellLaidOut(plan, drawing);
        QStringList chapters;
        for (int b : chapterHeadings(plan))
            chapters << plan.blocks[b].text;
        EXPECT_EQ(chapters, before);
    }

    ASSERT_NO_FATAL_FAILURE(compareWithAnEarlierExam());
    for (const QString &school : {QString(), schools[1]}) {
        SCOPED_TRACE(school.isEmpty() ? "region report compared" : "school report compared");
        ReportPlan plan;
        ReportDrawing drawing;
        ASSERT_NO_FATAL_FAILURE(write(school, &plan, &drawing));
        expectWellLaidOut(plan, drawing);
        const QList<int> chapters = chapterHeadings(plan);
        ASSERT_EQ(chapters.size(), 7);
        EXPECT_EQ(plan.blocks[chapters[3]].text, "四、上线与临界生");
        EXPECT_EQ(plan.blocks[chapters[4]].text, "五、试卷分析");
        EXPECT_EQ(plan.blocks[chapters[5]].text, "六、与上次考试比较");
        EXPECT_EQ(plan.blocks[chapters[6]].text, "七、增值评价");
    }
}

} // namespace
