#pragma once

#include <QList>
#include <QtGlobal>

namespace tessarin {

// Where the blocks of a report go on its pages, computed from their measured
// heights alone, so the rules can be tested without drawing:
// - a page is never left less than a third full while more follows: below
//   that, what comes next starts on it;
// - a section (a heading and the blocks up to the next heading) that fits on
//   the rest of the page stays there whole, its charts shrunk towards their
//   least height where that makes it fit; one that fits nowhere flows on,
//   and the charts that end it share what is left of its last page;
// - a chapter opens a new page, unless the page is less than a third full;
// - headings and introducing paragraphs stay with what they introduce;
// - a table splits between rows, at least two rows on each side, and its
//   header row is repeated on every page it spans;
// - a break never leaves only charts of a section on a page unless the
//   section is longer than a page.

struct LayoutBlock
{
    enum class Kind { Heading, Paragraph, Table, Chart };
    Kind kind = Kind::Paragraph;
    int level = 0;          // headings: 1 opens a chapter, 2 a section within it
    qreal height = 0;       // headings, paragraphs: all of it; tables: one row; charts: natural height
    qreal headerHeight = 0; // tables: the header row
    int rows = 0;           // tables: the rows under the header
    qreal minHeight = 0;    // charts: the least height at which they stay legible
    qreal gap = 0;          // space after the block
};

// One block, or one page's share of a table, on its page.
struct PlacedBlock
{
    int block = 0;
    int page = 0; // counted from the page the layout starts on
    qreal y = 0;
    qreal height = 0; // as drawn: a shrunk chart is lower than its natural height
    int firstRow = 0; // tables: the rows on this page, under their header
    int rowCount = 0;
};

// What went on one page: the lowest point drawn and the blocks, by index.
struct PageUse
{
    qreal used = 0;
    QList<int> blocks;
};

struct Pagination
{
    QList<PlacedBlock> placed; // in reading order
    QList<PageUse> pages;
};

// Lays `blocks` out on pages `pageHeight` high, starting on a page already
// used down to `firstPageUsed`, with `firstPageGap` kept below that.
Pagination paginate(const QList<LayoutBlock> &blocks, qreal pageHeight, qreal firstPageUsed = 0,
                    qreal firstPageGap = 0);

// The least share of a page that may be left used before a new page.
constexpr qreal MinimumPageUse = 1.0 / 3.0;

} // namespace tessarin
