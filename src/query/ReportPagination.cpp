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
    qreal natural = 0; // from its top to the bottom of its last piece
    qreal least = 0;   // the same with every chart at its least height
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
    Paginator(const QList<LayoutBlock> &blocks, qreal pageHeight, qreal firstPageUsed)
        : m_blocks(blocks)
        , m_pageHeight(pageHeight)
        , m_y(firstPageUsed)
    {
        makePieces();
        makeSections();
        m_spots.resize(m_pieces.size());
    }

    Pagination run()
    {
        const qreal firstPageUsed = m_y;
        for (const Section &section : m_sections)
            layOut(section);
        return result(firstPageUsed);
    }

  private:
    void makePieces();
    void makeSections();
    void layOut(const Section &section);
    void place(int piece, qreal height);
    void newPage(int firstPiece);
    bool needsHeader(int piece) const;
    int breakBefore(int overflowing, const Section &section) const;
    Pagination result(qreal firstPageUsed) const;
    bool fits(qreal height) const { return m_y + height <= m_pageHeight + Slack; }

    const QList<LayoutBlock> &m_blocks;
    const qreal m_pageHeight;
    QList<Piece> m_pieces;
    QList<Section> m_sections;
    QList<Spot> m_spots;
    int m_page = 0;
    qreal m_y = 0;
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
            m_sections.append({i, i, false, 0, 0});
        Section &section = m_sections.last();
        section.last = i;
        section.chapter = section.chapter || (heading && block.level == 1);
        const Piece &piece = m_pieces[i];
        const qreal header = piece.row == 0 ? piece.header : 0;
        section.natural += header + piece.height + piece.gap;
        section.least += header + piece.minHeight + piece.gap;
    }
    for (Section &section : m_sections) {
        section.natural -= m_pieces[section.last].gap;
        section.least -= m_pieces[section.last].gap;
    }
}

void Paginator::newPage(int firstPiece)
{
    ++m_page;
    m_y = 0;
    m_pageFirst = firstPiece;
}

bool Paginator::needsHeader(int piece) const
{
    const Piece &p = m_pieces[piece];
    if (p.row < 0)
        return false;
    return p.row == 0 || piece == m_pageFirst;
}

void Paginator::place(int piece, qreal height)
{
    m_spots[piece] = {m_page, m_y, height};
    m_y += height + m_pieces[piece].gap;
}

// Where the page should end when `overflowing` does not fit: the latest piece
// of the section that may start a page, with something left above it. Only
// charts of a section that fits on a page may not follow alone.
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
    if (section.least > m_pageHeight + Slack)
        return at; // longer than a page: its charts may go on alone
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
    for (int b = at - 1; b >= earliest && m_spots[b].y >= m_pageHeight * MinimumPageUse; --b) {
        if (allowed(b) && !onlyCharts(b))
            return b;
    }
    return at;
}

void Paginator::layOut(const Section &section)
{
    const qreal third = m_pageHeight * MinimumPageUse;
    if (m_y > Slack) {
        if (m_y >= third && (section.chapter || !fits(section.least)))
            newPage(section.first);
    }
    // A section that fits on what is left of the page stays there whole:
    // its charts give up the same share of the height they could lose.
    qreal shrink = 0;
    const qreal room = m_pageHeight - m_y;
    if (section.least <= room + Slack && section.natural > room)
        shrink = section.natural - section.least > 0 ? (section.natural - room) / (section.natural - section.least) : 0;

    for (int i = section.first; i <= section.last;) {
        const Piece &piece = m_pieces[i];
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
            place(i++, piece.chart ? std::max(piece.minHeight, m_pageHeight) : height);
            continue;
        }
        newPage(at);
        i = at;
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

Pagination paginate(const QList<LayoutBlock> &blocks, qreal pageHeight, qreal firstPageUsed)
{
    return Paginator(blocks, pageHeight, firstPageUsed).run();
}

} // namespace tessarin
