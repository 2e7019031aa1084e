#include "query/ReportPagination.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

using namespace tessarin;

namespace {

using Kind = LayoutBlock::Kind;

constexpr qreal Page = 100;

LayoutBlock heading(int level, qreal height = 5)
{
    return {Kind::Heading, level, height, 0, 0, 0, 0};
}
LayoutBlock paragraph(qreal height = 5)
{
    return {Kind::Paragraph, 0, height, 0, 0, 0, 0};
}
LayoutBlock table(int rows, qreal rowHeight = 4)
{
    return {Kind::Table, 0, rowHeight, rowHeight, rows, 0, 0};
}
LayoutBlock chart(qreal height = 40, qreal least = 24)
{
    return {Kind::Chart, 0, height, 0, 0, least, 0};
}

// The shares of a table on its pages: page, first row, rows.
QList<std::tuple<int, int, int>> tablePieces(const Pagination &p, int block)
{
    QList<std::tuple<int, int, int>> pieces;
    for (const PlacedBlock &placed : p.placed) {
        if (placed.block == block)
            pieces.append({placed.page, placed.firstRow, placed.rowCount});
    }
    return pieces;
}

const PlacedBlock &placedOf(const Pagination &p, int block)
{
    for (const PlacedBlock &placed : p.placed) {
        if (placed.block == block)
            return placed;
    }
    static const PlacedBlock none{-1, -1, 0, 0, 0, 0};
    return none;
}

// What holds for every layout: each block placed, in order, nothing below the
// page, and no page but the last less than a third used.
void expectSound(const QList<LayoutBlock> &blocks, const Pagination &p, qreal firstPageUsed = 0)
{
    int expected = 0;
    for (const PlacedBlock &placed : p.placed) {
        ASSERT_LE(placed.block, expected) << "order";
        if (placed.block == expected)
            ++expected;
        EXPECT_LE(placed.y + placed.height, Page + 1e-6) << "block " << placed.block << " on page " << placed.page;
        EXPECT_GE(placed.y, placed.page == 0 ? firstPageUsed - 1e-6 : 0);
    }
    EXPECT_EQ(expected, blocks.size()) << "every block placed";
    for (int page = 0; page + 1 < p.pages.size(); ++page)
        EXPECT_GE(p.pages[page].used, Page / 3) << "page " << page;
    // Every table row exactly once.
    for (int b = 0; b < blocks.size(); ++b) {
        if (blocks[b].kind != Kind::Table)
            continue;
        int next = 0;
        for (const auto &[page, first, rows] : tablePieces(p, b)) {
            EXPECT_EQ(first, next) << "table " << b;
            next = first + rows;
        }
        EXPECT_EQ(next, blocks[b].rows) << "table " << b;
    }
}

TEST(ReportPagination, ASectionThatFitsStaysOnOnePageItsChartsShrunkOnlyAsFarAsNeeded)
{
    // Natural: 5 + 5 + 24 + 2 × 30 = 94, fits as it is.
    const QList<LayoutBlock> fits{heading(2), paragraph(), table(5), chart(30, 18), chart(30, 18)};
    Pagination p = paginate(fits, Page);
    expectSound(fits, p);
    ASSERT_EQ(p.pages.size(), 1);
    EXPECT_DOUBLE_EQ(placedOf(p, 3).height, 30);
    EXPECT_DOUBLE_EQ(p.pages[0].used, 94);

    // Natural 114, least 82: both charts give up the same share, to fill the page exactly.
    const QList<LayoutBlock> shrinks{heading(2), paragraph(), table(5), chart(), chart()};
    p = paginate(shrinks, Page);
    expectSound(shrinks, p);
    ASSERT_EQ(p.pages.size(), 1);
    EXPECT_DOUBLE_EQ(placedOf(p, 3).height, 33);
    EXPECT_DOUBLE_EQ(placedOf(p, 4).height, 33);
    EXPECT_DOUBLE_EQ(p.pages[0].used, Page);

    // Least 110: longer than a page, so it flows; the last rows of its table
    // go on with the charts, which fit the next page as they are.
    const QList<LayoutBlock> longer{heading(2), paragraph(), table(12), chart(), chart()};
    p = paginate(longer, Page);
    expectSound(longer, p);
    ASSERT_EQ(p.pages.size(), 2);
    EXPECT_EQ(tablePieces(p, 2), (QList<std::tuple<int, int, int>>{{0, 0, 10}, {1, 10, 2}}));
    EXPECT_EQ(placedOf(p, 3).page, 1);
    EXPECT_DOUBLE_EQ(placedOf(p, 3).height, 40);
    EXPECT_DOUBLE_EQ(placedOf(p, 4).height, 40);

    // The charts that end a long section share what is left of its last
    // page: 40 used by the table's last rows, each chart gives up 10.
    const QList<LayoutBlock> shared{heading(2), table(31), chart(), chart()};
    p = paginate(shared, Page, 0);
    expectSound(shared, p);
    ASSERT_EQ(p.pages.size(), 2);
    EXPECT_EQ(tablePieces(p, 1), (QList<std::tuple<int, int, int>>{{0, 0, 22}, {1, 22, 9}}));
    EXPECT_EQ(p.pages[1].blocks, QList<int>({1, 2, 3}));
    EXPECT_DOUBLE_EQ(placedOf(p, 2).height, 30);
    EXPECT_DOUBLE_EQ(placedOf(p, 3).height, 30);

    // With nothing that could go along, the first chart fills the foot of the
    // page and the second goes on.
    const QList<LayoutBlock> charts{heading(2), paragraph(60), chart(), chart()};
    p = paginate(charts, Page, 0);
    expectSound(charts, p);
    ASSERT_EQ(p.pages.size(), 2);
    EXPECT_EQ(placedOf(p, 2).page, 0);
    EXPECT_DOUBLE_EQ(placedOf(p, 2).height, 35);
    EXPECT_EQ(placedOf(p, 3).page, 1);
}

TEST(ReportPagination, ATableSplitsBetweenRowsWithItsHeaderOnEveryPage)
{
    const struct
    {
        int rows;
        QList<std::tuple<int, int, int>> pieces; // page, first row, rows
    } cases[] = {
        {20, {{0, 0, 20}}},
        // The header and 24 rows fill a page; the rest under a header again.
        {30, {{0, 0, 24}, {1, 24, 6}}},
        // Never one row alone on a page.
        {25, {{0, 0, 23}, {1, 23, 2}}},
        {60, {{0, 0, 24}, {1, 24, 24}, {2, 48, 12}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.rows);
        const QList<LayoutBlock> blocks{table(c.rows)};
        const Pagination p = paginate(blocks, Page);
        expectSound(blocks, p);
        EXPECT_EQ(tablePieces(p, 0), c.pieces);
        for (const PlacedBlock &placed : p.placed)
            EXPECT_DOUBLE_EQ(placed.height, 4 * (placed.rowCount + 1)) << "the header above the rows";
    }
}

TEST(ReportPagination, HeadingsAndIntroductionsStayWithWhatFollows)
{
    // 70 used, then a chapter's heading and introduction with a table of 10
    // rows: the page keeps more than a third, so the chapter opens the next.
    QList<LayoutBlock> blocks{heading(1), paragraph(), table(10)};
    Pagination p = paginate(blocks, Page, 70);
    expectSound(blocks, p, 70);
    EXPECT_EQ(placedOf(p, 0).page, 1);
    EXPECT_EQ(p.pages[0].blocks, QList<int>());

    // An introduction that would end a page goes on with its table.
    blocks = {heading(2), table(21), paragraph(), table(10)};
    p = paginate(blocks, Page);
    expectSound(blocks, p);
    EXPECT_EQ(placedOf(p, 2).page, 1);
    EXPECT_EQ(tablePieces(p, 3), (QList<std::tuple<int, int, int>>{{1, 0, 10}}));
}

TEST(ReportPagination, WhereANewChapterOrSectionStarts)
{
    const struct
    {
        const char *what;
        qreal used;
        QList<LayoutBlock> blocks;
        int page;
    } cases[] = {
        {"a chapter after a page a third full opens a new page", 40, {heading(1), paragraph(), table(3)}, 1},
        {"a chapter follows on a page less than a third full", 30, {heading(1), paragraph(), table(3)}, 0},
        {"a section that fits on the rest of the page follows on it", 50, {heading(2), table(5), chart(20, 12)}, 0},
        {"a section that fits only with its charts shrunk as well", 50, {heading(2), table(5), chart(30, 18)}, 0},
        {"one that does not fit opens the next page", 50, {heading(2), table(5), chart(40, 24)}, 1},
        {"one that does not fit flows on from a page less than a third full", 20, {heading(2), table(30)}, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const Pagination p = paginate(c.blocks, Page, c.used);
        expectSound(c.blocks, p, c.used);
        EXPECT_EQ(placedOf(p, 0).page, c.page);
    }
}

TEST(ReportPagination, ChartsOfASectionThatFitsAPageNeverGoOnAlone)
{
    // A long section left 20 used; this one fits a page (least 97) but not the
    // rest of this one. It flows on, and the last rows of its table go with
    // its charts.
    const QList<LayoutBlock> blocks{heading(2), table(10), chart(), chart()};
    Pagination p = paginate(blocks, Page, 20);
    expectSound(blocks, p, 20);
    ASSERT_EQ(p.pages.size(), 2);
    EXPECT_EQ(tablePieces(p, 1), (QList<std::tuple<int, int, int>>{{0, 0, 8}, {1, 8, 2}}));
    EXPECT_EQ(p.pages[1].blocks, QList<int>({1, 2, 3}));

    // Longer than a page: its charts go on alone when the rows that could
    // go with them would not fit beside them.
    const QList<LayoutBlock> longer{heading(2), table(20), chart(45, 45), chart(45, 45)};
    p = paginate(longer, Page, 0);
    expectSound(longer, p);
    EXPECT_EQ(p.pages.last().blocks, QList<int>({2, 3}));
}

// Reports of every shape: the rules hold whatever the heights.
TEST(ReportPagination, RandomReportsKeepEveryPageButTheLastAThirdFull)
{
    QRandomGenerator random(20261213);
    for (int round = 0; round < 300; ++round) {
        QList<LayoutBlock> blocks;
        const int chapters = random.bounded(1, 5);
        for (int c = 0; c < chapters; ++c) {
            blocks << heading(1, 6);
            for (int s = random.bounded(0, 5); s > 0; --s) {
                blocks << heading(2, 5) << paragraph(random.bounded(3, 10));
                for (int t = random.bounded(0, 3); t > 0; --t)
                    blocks << paragraph(3) << table(random.bounded(0, 45), 3 + random.bounded(3));
                for (int k = random.bounded(0, 4); k > 0; --k) {
                    const qreal natural = 30 + random.bounded(16);
                    blocks << chart(natural, natural * 0.6);
                }
            }
        }
        const qreal used = random.bounded(0, 60);
        SCOPED_TRACE(round);
        const Pagination p = paginate(blocks, Page, used);
        expectSound(blocks, p, used);
        if (HasFailure())
            return;
    }
}

} // namespace
