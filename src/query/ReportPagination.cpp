#include "query/ReportPagination.h"

#include <algorithm>

namespace tessarin {

namespace {

constexpr qreal Slack = 1e-6; // measured heights are sums of reals

// What the flow moves as a whole: a heading, a paragraph, one table row (or
// the header of a table without rows) or a chart.
struct Piece
{
    int block = 0;
    int row = -1;        // tables: the row; -1 for the header of an empty table
    qreal height = 0;    // natural; for rows without their header
    qreal header = 0;    // rows: the header drawn above the first row on a page
    qreal minHeight = 0; // charts shrink down to this
    qreal gap = 0;       // below the piece
    bool chart = false;
    bool mayStartPage = true; // false where the piece before keeps with it, or inside a table's first or last two rows
};

struct Section
{
    int first = 0; // pieces
    int last = 0;
    bool chapter = false;
};

struct Spot
{
    int page = 0;
    qreal y = 0;
    qreal height = 0;
};

class Paginator
{
  public:
    Paginator(const QList<LayoutBlock> &blocks, qreal pageHeight, qreal firstPageUsed, qreal firstPageGap)
        : m_blocks(blocks)
        , m_pageHeight(pageHeight)
        , m_y(firstPageUsed + firstPageGap)
        , m_gap(firstPageGap)
    {
        makePieces();
        makeSections();
        m_spots.resize(m_pieces.size());
    }

    Pagination run()
    {
        m_firstPageUsed = m_y - m_gap;
        for (const Section &section : m_sections)
            layOut(section);
        return result(m_firstPageUsed);
    }

  private:
    void makePieces();
    void makeSections();
    void layOut(const Section &section);
    void place(int piece, qreal height);
    void newPage(int firstPiece);
    bool needsHeader(int piece) const;
    int breakBefore(int overflowing, const Section &section) const;
    qreal extent(int from, int to, bool least) const;
    qreal bottomBefore(int piece) const;
    qreal shrinkFor(int from, int to) const;
    Pagination result(qreal firstPageUsed) const;
    bool fits(qreal height) const { return m_y + height <= m_pageHeight + Slack; }

    const QList<LayoutBlock> &m_blocks;
    const qreal m_pageHeight;
    QList<Piece> m_pieces;
    QList<Section> m_sections;
    QList<Spot> m_spots;
    int m_page = 0;
    qreal m_y = 0;   // where the next piece goes
    qreal m_gap = 0; // between the last piece drawn and m_y
    qreal m_firstPageUsed = 0;
    int m_pageFirst = -1; // the first piece on this page; -1 while the page holds only what came before
};

void Paginator::makePieces()
{
    using Kind = LayoutBlock::Kind;
    for (int b = 0; b < m_blocks.size(); ++b) {
        const LayoutBlock &block = m_blocks[b];
        // Headings keep with what follows them, paragraphs with the table or chart they introduce.
        const bool keptWith =
            b > 0 &&
            (m_blocks[b - 1].kind == Kind::Heading ||
             (m_blocks[b - 1].kind == Kind::Paragraph && (block.kind == Kind::Table || block.kind == Kind::Chart)));
        if (block.kind != Kind::Table) {
            Piece piece{b, -1, block.height, 0, block.height, block.gap, block.kind == Kind::Chart, !keptWith};
            if (piece.chart)
                piece.minHeight = std::min(block.minHeight, block.height);
            m_pieces.append(piece);
            continue;
        }
        if (block.rows == 0) {
            m_pieces.append({b, -1, block.headerHeight, 0, block.headerHeight, block.gap, false, !keptWith});
            continue;
        }
        for (int r = 0; r < block.rows; ++r) {
            const bool mayStart = r == 0 ? !keptWith : r >= 2 && block.rows - r >= 2;
            const qreal gap = r == block.rows - 1 ? block.gap : 0;
            m_pieces.append({b, r, block.height, block.headerHeight, block.height, gap, false, mayStart});
        }
    }
}

void Paginator::makeSections()
{
    for (int i = 0; i < m_pieces.size(); ++i) {
        const LayoutBlock &block = m_blocks[m_pieces[i].block];
        const bool heading = block.kind == LayoutBlock::Kind::Heading;
        // A heading opens a section, unless it follows the heading of its chapter.
        const bool opens =
            m_sections.isEmpty() || (heading && m_blocks[m_pieces[i - 1].block].kind != LayoutBlock::Kind::Heading);
        if (opens)
            m_sections.append({i, i, false});
        Section &section = m_sections.last();
        section.last = i;
        section.chapter = section.chapter || (heading && block.level == 1);
    }
}

// The height of pieces `from` to `to` on one page, from the top of the first
// (with a table's header above it) to the bottom of the last, every chart at
// its natural or at its least height.
qreal Paginator::extent(int from, int to, bool least) const
{
    qreal height = m_pieces[from].row > 0 ? m_pieces[from].header : 0;
    for (int i = from; i <= to; ++i) {
        const Piece &piece = m_pieces[i];
        height += (piece.row == 0 ? piece.header : 0) + (least ? piece.minHeight : piece.height);
        if (i < to)
            height += piece.gap;
    }
    return height;
}

// How far the charts of pieces `from` to `to` shrink, from 0 (not at all) to 1
// (to their least height), so that all of them fit on what is left of the
// page; 0 where they fit as they are or not even shrunk. Every chart gives up
// the same share of the height it could lose.
qreal Paginator::shrinkFor(int from, int to) const
{
    const qreal room = m_pageHeight - m_y;
    const qreal natural = extent(from, to, false);
    const qreal least = extent(from, to, true);
    if (natural <= room || least > room + Slack || natural - least <= 0)
        return 0;
    return (natural - room) / (natural - least);
}

void Paginator::newPage(int firstPiece)
{
    ++m_page;
    m_y = 0;
    m_gap = 0;
    m_pageFirst = firstPiece;
}

bool Paginator::needsHeader(int piece) const
{
    const Piece &p = m_pieces[piece];
    if (p.row < 0)
        return false;
    return p.row == 0 || piece == m_pageFirst;
}

// How far this page is used above `piece`, placed on it.
qreal Paginator::bottomBefore(int piece) const
{
    if (piece > 0 && m_spots[piece - 1].page == m_page)
        return m_spots[piece - 1].y + m_spots[piece - 1].height;
    return m_page == 0 ? m_firstPageUsed : 0;
}

void Paginator::place(int piece, qreal height)
{
    m_spots[piece] = {m_page, m_y, height};
    m_gap = m_pieces[piece].gap;
    m_y += height + m_gap;
}

// Where the page should end when `overflowing` does not fit: the latest piece
// of the section that may start a page, with something left above it. The
// section's charts go on alone only when nothing before them can go along:
// the rest must fit on one page, and this page keep a third.
int Paginator::breakBefore(int overflowing, const Section &section) const
{
    if (m_y <= Slack)
        return -1;
    const int earliest = std::max(section.first, m_pageFirst + 1);
    auto allowed = [&](int b) { return b >= earliest && m_pieces[b].mayStartPage; };
    int at = overflowing;
    while (at >= earliest && !allowed(at))
        --at;
    if (at < earliest)
        return overflowing;
    auto onlyCharts = [&](int from) {
        for (int i = from; i <= section.last; ++i) {
            if (!m_pieces[i].chart)
                return false;
        }
        return true;
    };
    if (!onlyCharts(at))
        return at;
    // Some of what comes before goes along, if the page keeps a third.
    for (int b = at - 1; b >= earliest && bottomBefore(b) >= m_pageHeight * MinimumPageUse; --b) {
        if (allowed(b) && !onlyCharts(b))
            return extent(b, section.last, true) <= m_pageHeight + Slack ? b : at;
    }
    return at;
}

void Paginator::layOut(const Section &section)
{
    const qreal used = m_y - m_gap;
    if (used > Slack) {
        if (used >= m_pageHeight * MinimumPageUse &&
            (section.chapter || !fits(extent(section.first, section.last, true))))
            newPage(section.first);
    }
    // A section that fits on what is left of the page stays there whole, as
    // does its rest after a break.
    qreal shrink = shrinkFor(section.first, section.last);

    for (int i = section.first; i <= section.last;) {
        const Piece &piece = m_pieces[i];
        // The charts that end a long section share what is left of the page.
        if (piece.chart && shrink == 0)
            shrink = shrinkFor(i, section.last);
        const qreal natural = piece.height - (piece.height - piece.minHeight) * shrink;
        const qreal height = natural + (needsHeader(i) ? piece.header : 0);
        if (fits(height)) {
            place(i++, height);
            continue;
        }
        if (piece.chart && fits(piece.minHeight)) {
            place(i++, m_pageHeight - m_y); // shrunk to fill the page
            continue;
        }
        const int at = breakBefore(i, section);
        if (at < 0) { // alone at the top of a page and still too tall: drawn as it is
            place(i++, piece.chart ? m_pageHeight : height);
            continue;
        }
        newPage(at);
        i = at;
        shrink = shrinkFor(at, section.last);
    }
}

Pagination Paginator::result(qreal firstPageUsed) const
{
    Pagination pagination;
    pagination.pages.resize(m_page + 1);
    pagination.pages[0].used = firstPageUsed;
    for (int i = 0; i < m_pieces.size(); ++i) {
        const Piece &piece = m_pieces[i];
        const Spot &spot = m_spots[i];
        PageUse &page = pagination.pages[spot.page];
        page.used = std::max(page.used, spot.y + spot.height);
        if (page.blocks.isEmpty() || page.blocks.last() != piece.block)
            page.blocks.append(piece.block);
        PlacedBlock *last = pagination.placed.isEmpty() ? nullptr : &pagination.placed.last();
        if (piece.row > 0 && last && last->block == piece.block && last->page == spot.page) {
            last->height += spot.height;
            ++last->rowCount;
            continue;
        }
        pagination.placed.append(
            {piece.block, spot.page, spot.y, spot.height, std::max(piece.row, 0), piece.row >= 0 ? 1 : 0});
    }
    return pagination;
}

} // namespace

Pagination paginate(const QList<LayoutBlock> &blocks, qreal pageHeight, qreal firstPageUsed, qreal firstPageGap)
{
    return Paginator(blocks, pageHeight, firstPageUsed, firstPageGap).run();
}

} // namespace tessarin
