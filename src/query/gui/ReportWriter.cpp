/*
 * Turns a report plan into an A4 PDF in two passes. ReportLayout's constructor measures the
 * blocks, has paginate() assign their pages and enters the page numbers in the contents; paint()
 * then draws the title page, the contents and the body in that order. Measuring first is what lets
 * the contents, printed ahead of the body, show final numbers. writeReportPdf() loads the font
 * before anything is measured and writes through a QSaveFile, so the target is replaced at
 * commit(); generateReport() puts the reading of the plan in front.
 */
#include "query/gui/ReportWriter.h"

#include "query/gui/ChartBuilder.h"
#include "store/FileReplace.h"
#include "ui/ReportFont.h"

#include <QChart>
#include <QDir>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

#include <algorithm>
#include <memory>

namespace tessarin {

namespace {

constexpr int Resolution = 300; // dots per inch of the page coordinates
constexpr qreal MarginMm = 18;
// The width is the layout width of every chart in the body, and the ratio gives its natural height
// on the page.
const QSize ReportChartSize(900, 470);

// Converts to page dots: mm(25.4) is 300, mm(10) about 118.
qreal mm(qreal millimetres)
{
    return millimetres * Resolution / 25.4;
}

// One line of the contents. The page stays 0 until the constructor has paginated, then holds the
// number counted from the title page as 1.
struct TocEntry
{
    int level = 1;
    QString text;
    int page = 0;
};

// Measures the blocks of the plan, has paginate() decide where each goes,
// then paints them there: the text measured twice at most, every chart drawn once.
class ReportLayout
{
  public:
    ReportLayout(QPdfWriter &writer, const ReportPlan &plan);

    // The body's first page is also the last page of the contents, hence the minus 1: one contents
    // page and five body pages give 2 + 5 - 1 = 6.
    int pageCount() const { return m_bodyPage + int(m_pagination.pages.size()) - 1; }
    void paint(QPainter *painter, const ReportProgress &progress);
    ReportDrawing drawing() const;

  private:
    static constexpr int TocLinesPerPage = 34;
    static constexpr qreal ChartLeast = 0.6; // of a chart's natural height: its labels stay legible

    // Kept from measuring to drawing, so that a body table is painted with the same row height and
    // widths that pagination counted with.
    struct TableLook
    {
        QFont font;
        QFont bold;
        qreal rowHeight = 0;
        QList<qreal> widths;
    };

    LayoutBlock measure(const ReportBlock &block);
    TableLook tableLook(const ReportTable &table, qreal width) const;
    QFont headingFont(int level) const { return charts::chartFont(level == 1 ? 17 : 14, true); }
    QFont paragraphFont() const { return charts::chartFont(10.5); }
    qreal tocLineHeight() const { return mm(7); }
    qreal tocTop() const { return mm(20); }
    // The date line ends here: titlePage() starts it 20 mm above the bottom and gives it 10 mm.
    qreal titlePageUsed() const { return m_height - mm(10); }

    void titlePage();
    void tocPages();
    void drawBlock(const PlacedBlock &placed);
    void drawTable(const ReportTable &table, const TableLook &look, qreal left, qreal y, int firstRow, int rows);
    void newPage();
    void footer();
    qreal textHeight(const QFont &font, const QString &text, qreal width) const;

    // The writer and the plan are held by reference and must outlive the layout; the painter is
    // borrowed and set by paint().
    QPdfWriter &m_writer;
    const ReportPlan &m_plan;
    QPainter *m_painter = nullptr;
    QList<TocEntry> m_toc;
    QList<int> m_tocBlocks;    // the heading behind each entry
    QList<TableLook> m_tables; // by block; empty for the others
    Pagination m_pagination;
    int m_tocPages = 1;
    int m_bodyPage = 0; // where the body's first page is: the last page of the contents
    int m_page = 1;
    qreal m_width = 0;
    qreal m_height = 0;
};

ReportLayout::ReportLayout(QPdfWriter &writer, const ReportPlan &plan)
    : m_writer(writer)
    , m_plan(plan)
{
    // The area inside the margins. The painter's origin is its top left corner, so only the size
    // is kept. The writer's resolution and page layout must be set before this point.
    const QRect page = writer.pageLayout().paintRectPixels(Resolution);
    m_width = page.width();
    m_height = page.height() - mm(10); // the footer's band
    QList<LayoutBlock> blocks;
    for (int i = 0; i < plan.blocks.size(); ++i) {
        const ReportBlock &b = plan.blocks[i];
        if (b.kind == ReportBlock::Kind::Heading) {
            m_toc.append({b.level, b.text, 0});
            // Grows in step with m_toc, so an index found in one list is valid in the other.
            m_tocBlocks.append(i);
        }
        // Has to come before measure(), which takes the row height from m_tables.last(). Every
        // block gets an entry, so drawBlock() can index the list by block number.
        m_tables.append(b.kind == ReportBlock::Kind::Table ? tableLook(b.table, m_width) : TableLook());
        blocks.append(measure(b));
    }
    // Rounded up, and at least one page even without headings: 34 entries give 67 / 34 = 1, 35
    // give 68 / 34 = 2.
    m_tocPages = std::max<int>(1, int((m_toc.size() + TocLinesPerPage - 1) / TocLinesPerPage));
    m_bodyPage = 1 + m_tocPages;
    // With 40 headings on two pages, 40 - 34 = 6 lines remain for the last one and end 20 + 6 * 7
    // = 62 mm down. paginate() is given that point because the body shares this page.
    const qsizetype lastTocLines = m_toc.size() - qsizetype(m_tocPages - 1) * TocLinesPerPage;
    const qreal tocUsed = tocTop() + qreal(lastTocLines) * tocLineHeight();
    m_pagination = paginate(blocks, m_height, tocUsed, mm(6));
    for (const PlacedBlock &placed : m_pagination.placed) {
        // Blocks other than headings give -1 and are skipped. placed.page counts body pages from
        // 0, so adding m_bodyPage yields the printed number.
        const qsizetype entry = m_tocBlocks.indexOf(placed.block);
        if (entry >= 0)
            m_toc[entry].page = m_bodyPage + placed.page;
    }
}

// Produces the sizes paginate() works with. Fonts and widths here must stay those of drawBlock(),
// or the text would no longer fit its box. The millimetres added to headings and paragraphs become
// blank space below their top-aligned text.
LayoutBlock ReportLayout::measure(const ReportBlock &block)
{
    LayoutBlock measured;
    switch (block.kind) {
    case ReportBlock::Kind::Heading:
        measured.kind = LayoutBlock::Kind::Heading;
        measured.level = block.level;
        measured.height = textHeight(headingFont(block.level), block.text, m_width) + mm(4);
        measured.gap = mm(2);
        break;
    case ReportBlock::Kind::Paragraph:
        measured.kind = LayoutBlock::Kind::Paragraph;
        measured.height = textHeight(paragraphFont(), block.text, m_width) + mm(3);
        break;
    case ReportBlock::Kind::Table:
        measured.kind = LayoutBlock::Kind::Table;
        if (!block.table.header.isEmpty()) {
            // One row height serves the header and the body rows alike. The rows are passed as a
            // count and come back as a range in PlacedBlock, so a table can continue on another
            // page.
            measured.height = m_tables.last().rowHeight;
            measured.headerHeight = measured.height;
            measured.rows = int(block.table.rows.size());
            measured.gap = mm(4);
        }
        break;
    case ReportBlock::Kind::Chart:
        measured.kind = LayoutBlock::Kind::Chart;
        // Keeps the 900 by 470 shape: a text width of 174 mm gives about 91 mm, and the minimum is
        // about 55 mm.
        measured.height = m_width * ReportChartSize.height() / ReportChartSize.width();
        measured.minHeight = measured.height * ChartLeast;
        measured.gap = mm(3);
        break;
    }
    return measured;
}

qreal ReportLayout::textHeight(const QFont &font, const QString &text, qreal width) const
{
    // Metrics are bound to the PDF device, because those of the screen would measure at another
    // resolution. The huge height below leaves the wrapped text effectively unbounded.
    const QFontMetricsF metrics(font, &m_writer);
    return metrics.boundingRect(QRectF(0, 0, width, 1e6), Qt::TextWordWrap, text).height();
}

// The footer goes first: once the writer has moved on, the old page cannot be drawn on, and m_page
// must still hold its number. The last page has no newPage() after it, so paint() calls footer()
// for it.
void ReportLayout::newPage()
{
    footer();
    m_writer.newPage();
    ++m_page;
}

void ReportLayout::footer()
{
    if (m_page == 1)
        return;
    m_painter->setFont(charts::chartFont(9));
    m_painter->setPen(Qt::darkGray);
    m_painter->drawText(QRectF(0, m_height + mm(3), m_width, mm(7)), Qt::AlignCenter,
                        QStringLiteral("第 %1 页 / 共 %2 页").arg(m_page).arg(pageCount()));
    // Black is put back because the contents title and the paragraphs are drawn without setting a
    // pen of their own.
    m_painter->setPen(Qt::black);
}

void ReportLayout::paint(QPainter *painter, const ReportProgress &progress)
{
    m_painter = painter;
    m_page = 1;
    titlePage();
    newPage();
    tocPages();
    int step = 0;
    for (const PlacedBlock &placed : m_pagination.placed) {
        // After tocPages() m_page equals m_bodyPage, so blocks on body page 0 continue below the
        // contents. The loop can only move forward, so the placements have to come in page order.
        while (m_page < m_bodyPage + placed.page)
            newPage();
        const ReportBlock &block = m_plan.blocks[placed.block];
        // Steps count headings, which makes the size of the contents the total. The leading words
        // of the text are what ReportWindow::onGenerate() looks for.
        if (block.kind == ReportBlock::Kind::Heading && progress)
            progress(++step, int(m_toc.size()), QStringLiteral("正在排版：%1").arg(block.text));
        drawBlock(placed);
    }
    footer();
}

ReportDrawing ReportLayout::drawing() const
{
    ReportDrawing drawing;
    drawing.pageHeight = m_height;
    drawing.pages.append(PageUse{titlePageUsed(), {}});
    // Starts at 1 to leave out one contents page: the last one is already the first entry of
    // m_pagination.pages, together with the body blocks on it.
    for (int page = 1; page < m_tocPages; ++page)
        drawing.pages.append(PageUse{tocTop() + TocLinesPerPage * tocLineHeight(), {}});
    drawing.pages.append(m_pagination.pages);
    return drawing;
}

void ReportLayout::titlePage()
{
    QPainter &p = *m_painter;
    p.setPen(QColor(0x1f3a5f));
    p.setFont(charts::chartFont(28, true));
    p.drawText(QRectF(0, m_height * 0.22, m_width, mm(20)), Qt::AlignCenter, m_plan.title);
    p.setFont(charts::chartFont(18));
    p.drawText(QRectF(0, m_height * 0.22 + mm(24), m_width, mm(12)), Qt::AlignCenter, m_plan.subtitle);
    p.setPen(Qt::black);
    p.setFont(charts::chartFont(12));
    qreal y = m_height * 0.42;
    for (const QString &fact : m_plan.facts) {
        p.drawText(QRectF(0, y, m_width, mm(8)), Qt::AlignCenter, fact);
        y += mm(8);
    }
    if (!m_plan.subjects.header.isEmpty()) {
        // This table is not one of the plan's blocks and has no entry in m_tables, so its look is
        // worked out here. Starting at 0.2 of the width centres a table 0.6 wide.
        const TableLook look = tableLook(m_plan.subjects, m_width * 0.6);
        drawTable(m_plan.subjects, look, m_width * 0.2, y + mm(6), 0, int(m_plan.subjects.rows.size()));
    }
    p.setFont(charts::chartFont(12));
    p.drawText(QRectF(0, m_height - mm(20), m_width, mm(10)), Qt::AlignCenter,
               QStringLiteral("生成日期：%1").arg(m_plan.date));
}

void ReportLayout::tocPages()
{
    const QFont title = charts::chartFont(18, true);
    const QFont level1 = charts::chartFont(12, true);
    const QFont level2 = charts::chartFont(11);
    const qreal lineHeight = tocLineHeight();
    for (int page = 0; page < m_tocPages; ++page) {
        if (page > 0)
            newPage();
        m_painter->setFont(title);
        m_painter->drawText(QRectF(0, 0, m_width, mm(14)), Qt::AlignCenter, QStringLiteral("目　录"));
        qreal y = tocTop();
        // The range is cut off at the end of the list: with 40 entries, page index 1 covers 34 to
        // 39.
        for (int i = page * TocLinesPerPage; i < std::min<int>(int(m_toc.size()), (page + 1) * TocLinesPerPage); ++i) {
            const TocEntry &e = m_toc[i];
            const qreal indent = e.level == 1 ? 0 : mm(8);
            const QRectF row(indent, y, m_width - indent, lineHeight);
            m_painter->setFont(e.level == 1 ? level1 : level2);
            const QString pageText = QString::number(e.page);
            m_painter->drawText(row, Qt::AlignLeft | Qt::AlignVCenter, e.text);
            m_painter->drawText(row, Qt::AlignRight | Qt::AlignVCenter, pageText);
            // Taken after setFont(), since the two levels differ in font. The dotted line keeps 3
            // mm clear of the title and of the number, and is dropped when a long title leaves no
            // room.
            const QFontMetricsF metrics(m_painter->font(), &m_writer);
            const qreal from = indent + metrics.horizontalAdvance(e.text) + mm(3);
            const qreal to = m_width - metrics.horizontalAdvance(pageText) - mm(3);
            QPen dots(Qt::gray);
            dots.setStyle(Qt::DotLine);
            dots.setWidthF(mm(0.3));
            m_painter->setPen(dots);
            if (to > from)
                m_painter->drawLine(QPointF(from, y + lineHeight * 0.7), QPointF(to, y + lineHeight * 0.7));
            m_painter->setPen(Qt::black);
            y += lineHeight;
        }
    }
}

// Draws one placement, which for a table may be just some of its rows. A table without a header
// draws nothing.
void ReportLayout::drawBlock(const PlacedBlock &placed)
{
    const ReportBlock &block = m_plan.blocks[placed.block];
    const QRectF box(0, placed.y, m_width, placed.height);
    switch (block.kind) {
    case ReportBlock::Kind::Heading:
        m_painter->setFont(headingFont(block.level));
        m_painter->setPen(QColor(0x1f3a5f));
        m_painter->drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, block.text);
        m_painter->setPen(Qt::black);
        break;
    case ReportBlock::Kind::Paragraph:
        m_painter->setFont(paragraphFont());
        m_painter->drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, block.text);
        break;
    case ReportBlock::Kind::Table:
        if (!block.table.header.isEmpty())
            drawTable(block.table, m_tables[placed.block], 0, placed.y, placed.firstRow, placed.rowCount);
        break;
    case ReportBlock::Kind::Chart: {
        // Laid out at the shape of its box, so a shrunk chart keeps its text size.
        const QSize layoutSize(ReportChartSize.width(), qRound(ReportChartSize.width() * box.height() / box.width()));
        // At natural height the layout is 900 by 470, at the least height 900 by 282. The chart is
        // owned here and freed at the end of the case.
        std::unique_ptr<QChart> chart(charts::buildChart(block.chart));
        charts::renderChart(chart.get(), m_painter, box, layoutSize);
        break;
    }
    }
}

// Columns as wide as their longest text, scaled to the width.
ReportLayout::TableLook ReportLayout::tableLook(const ReportTable &table, qreal width) const
{
    TableLook look;
    const int columns = int(table.header.size());
    if (columns == 0)
        return look;
    look.font = charts::chartFont(columns > 8 ? 8.5 : 9.5);
    look.bold = charts::chartFont(columns > 8 ? 8.5 : 9.5, true);
    // Body cells are measured in bold too, although they are printed in the regular font, so one
    // set of metrics serves the whole column.
    const QFontMetricsF metrics(look.bold, &m_writer);
    look.rowHeight = metrics.height() * 1.7;
    look.widths.resize(columns);
    qreal sum = 0;
    for (int c = 0; c < columns; ++c) {
        qreal w = metrics.horizontalAdvance(table.header[c]);
        // value() yields an empty string for a row shorter than the header, where an index would
        // run past the end.
        for (const QStringList &row : table.rows)
            w = std::max(w, metrics.horizontalAdvance(row.value(c)));
        // The padding also keeps the sum above zero when every cell is empty, which the division
        // below depends on.
        look.widths[c] = w + mm(3);
        sum += look.widths[c];
    }
    // Stretches or shrinks all columns by one factor: 30 and 60 on a width of 180 become 60 and
    // 120.
    for (qreal &w : look.widths)
        w *= width / sum;
    return look;
}

// The header, then `rows` rows from `firstRow`.
void ReportLayout::drawTable(const ReportTable &table, const TableLook &look, qreal left, qreal y, int firstRow,
                             int rows)
{
    QPen grid(QColor(0x8a97a8));
    grid.setWidthF(mm(0.2));
    // Captures y by reference and moves it down one row per call, so the order of the calls is the
    // order on the page.
    auto drawRow = [&](const QStringList &cells, bool header) {
        qreal x = left;
        m_painter->setFont(header ? look.bold : look.font);
        for (int c = 0; c < look.widths.size(); ++c) {
            const QRectF box(x, y, look.widths[c], look.rowHeight);
            // The fill comes before the border and the text, which it would otherwise cover.
            if (header)
                m_painter->fillRect(box, QColor(0xdde6f0));
            m_painter->setPen(grid);
            m_painter->drawRect(box);
            m_painter->setPen(Qt::black);
            m_painter->drawText(box.adjusted(mm(0.8), 0, -mm(0.8), 0), Qt::AlignCenter, cells.value(c));
            x += look.widths[c];
        }
        y += look.rowHeight;
    };
    // Drawn for every part of a split table, so each page repeats the column titles.
    drawRow(table.header, true);
    for (int r = firstRow; r < firstRow + rows && r < table.rows.size(); ++r)
        drawRow(table.rows[r], false);
}

} // namespace

Status writeReportPdf(const ReportPlan &plan, const QString &path, const ReportProgress &progress, int *pages,
                      ReportDrawing *drawing)
{
    // Without its font every character would be printed as a box.
    if (Status s = useReportFont(); !s)
        return s;
    // Data goes to a temporary file until commit(). Any return before that discards it and leaves
    // an existing file at the path as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return Status::failure(
            QStringLiteral("报告文件“%1”不能写入：%2").arg(QDir::toNativeSeparators(path), file.errorString()));
    {
        // The inner scope destroys the painter, the layout and the writer before commit() closes
        // the file they write to.
        QPdfWriter writer(&file);
        writer.setResolution(Resolution);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                         QMarginsF(MarginMm, MarginMm, MarginMm, MarginMm), QPageLayout::Millimeter));
        writer.setTitle(plan.title);
        writer.setCreator(QStringLiteral("Tessarin V3.0"));
        // Measures at once with the writer's settings, so resolution and margins have to be in
        // place by now.
        ReportLayout layout(writer, plan);
        QPainter painter;
        if (!painter.begin(&writer))
            return Status::failure(QStringLiteral("报告文件“%1”不能写入！").arg(QDir::toNativeSeparators(path)));
        painter.setRenderHint(QPainter::Antialiasing);
        layout.paint(&painter, progress);
        painter.end();
        // Both outputs are filled before commit(), so they can be set even when the call then
        // fails.
        if (pages)
            *pages = layout.pageCount();
        if (drawing)
            *drawing = layout.drawing();
    }
    // Also reports write errors met while painting: QSaveFile remembers them and commit() then
    // returns false.
    if (!file.commit())
        return Status::failure(QStringLiteral("报告文件“%1”不能写入：%2")
                                   .arg(QDir::toNativeSeparators(path), saveFailureReason(path, file.errorString())));
    return Status::success();
}

Status generateReport(Database &db, const SubjectList &subjects, const ReportOptions &options, const QString &path,
                      const ReportProgress &progress, int *pages)
{
    if (Status s = useReportFont(); !s) // said before the results are read
        return s;
    ReportPlan plan;
    // The same callback serves reading and painting, and each phase counts its steps from its own
    // start.
    if (Status s = buildReportPlan(db, subjects, options, &plan, progress); !s)
        return s;
    return writeReportPdf(plan, path, progress, pages);
}

} // namespace tessarin
