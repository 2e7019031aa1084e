#include "query/gui/ReportWriter.h"

#include "query/gui/ChartBuilder.h"

#include <QChart>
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
const QSize ReportChartSize(900, 470);

qreal mm(qreal millimetres)
{
    return millimetres * Resolution / 25.4;
}

struct TocEntry
{
    int level = 1;
    QString text;
    int page = 0;
};

// Lays the plan out on pages. Run once without a painter to learn the page of
// every heading and the page count, then again to paint.
class ReportLayout
{
  public:
    ReportLayout(QPdfWriter &writer, const ReportPlan &plan)
        : m_writer(writer)
        , m_plan(plan)
    {
        const QRect page = writer.pageLayout().paintRectPixels(Resolution);
        m_width = page.width();
        m_height = page.height() - mm(10); // the footer's band
        for (const ReportBlock &b : plan.blocks) {
            if (b.kind == ReportBlock::Kind::Heading)
                m_toc.append({b.level, b.text, 0});
        }
        m_tocPages = std::max<int>(1, int((m_toc.size() + TocLinesPerPage - 1) / TocLinesPerPage));
    }

    int measure()
    {
        m_painter = nullptr;
        run({});
        m_pageCount = m_page;
        return m_pageCount;
    }

    void paint(QPainter *painter, const ReportProgress &progress)
    {
        m_painter = painter;
        run(progress);
    }

  private:
    static constexpr int TocLinesPerPage = 34;

    void run(const ReportProgress &progress);
    void titlePage();
    void tocPages();
    void heading(const ReportBlock &block, bool newPage);
    void paragraph(const QString &text);
    void table(const ReportTable &table, qreal left, qreal width);
    void chart(const ReportChart &chart);
    void newPage();
    void footer();
    qreal textHeight(const QFont &font, const QString &text, qreal width) const;

    QPdfWriter &m_writer;
    const ReportPlan &m_plan;
    QPainter *m_painter = nullptr;
    QList<TocEntry> m_toc;
    int m_tocPages = 1;
    int m_pageCount = 0;
    int m_page = 1;
    int m_tocIndex = 0;
    qreal m_width = 0;
    qreal m_height = 0;
    qreal m_y = 0;
};

qreal ReportLayout::textHeight(const QFont &font, const QString &text, qreal width) const
{
    const QFontMetricsF metrics(font, &m_writer);
    return metrics.boundingRect(QRectF(0, 0, width, 1e6), Qt::TextWordWrap, text).height();
}

void ReportLayout::newPage()
{
    footer();
    if (m_painter)
        m_writer.newPage();
    ++m_page;
    m_y = 0;
}

void ReportLayout::footer()
{
    if (!m_painter || m_page == 1)
        return;
    m_painter->setFont(charts::chartFont(9));
    m_painter->setPen(Qt::darkGray);
    m_painter->drawText(QRectF(0, m_height + mm(3), m_width, mm(7)), Qt::AlignCenter,
                        QStringLiteral("第 %1 页 / 共 %2 页").arg(m_page).arg(m_pageCount));
    m_painter->setPen(Qt::black);
}

void ReportLayout::run(const ReportProgress &progress)
{
    m_page = 1;
    m_y = 0;
    m_tocIndex = 0;
    titlePage();
    newPage();
    tocPages();
    bool afterChapter = false;
    int step = 0;
    for (const ReportBlock &b : m_plan.blocks) {
        switch (b.kind) {
        case ReportBlock::Kind::Heading:
            if (progress)
                progress(++step, int(m_toc.size()), QStringLiteral("正在排版：%1").arg(b.text));
            // A chapter opens a page; its first section stays under it.
            heading(b, !(b.level == 2 && afterChapter));
            afterChapter = b.level == 1;
            continue;
        case ReportBlock::Kind::Paragraph:
            paragraph(b.text);
            break;
        case ReportBlock::Kind::Table:
            table(b.table, 0, m_width);
            break;
        case ReportBlock::Kind::Chart:
            chart(b.chart);
            break;
        }
        afterChapter = false;
    }
    footer();
}

void ReportLayout::titlePage()
{
    if (!m_painter)
        return;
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
    m_y = y + mm(6);
    table(m_plan.subjects, m_width * 0.2, m_width * 0.6);
    p.setFont(charts::chartFont(12));
    p.drawText(QRectF(0, m_height - mm(20), m_width, mm(10)), Qt::AlignCenter,
               QStringLiteral("生成日期：%1").arg(m_plan.date));
}

void ReportLayout::tocPages()
{
    const QFont title = charts::chartFont(18, true);
    const QFont level1 = charts::chartFont(12, true);
    const QFont level2 = charts::chartFont(11);
    const qreal lineHeight = mm(7);
    for (int page = 0; page < m_tocPages; ++page) {
        if (m_painter) {
            m_painter->setFont(title);
            m_painter->drawText(QRectF(0, 0, m_width, mm(14)), Qt::AlignCenter, QStringLiteral("目　录"));
        }
        qreal y = mm(20);
        for (int i = page * TocLinesPerPage; i < std::min<int>(int(m_toc.size()), (page + 1) * TocLinesPerPage); ++i) {
            const TocEntry &e = m_toc[i];
            if (m_painter) {
                const qreal indent = e.level == 1 ? 0 : mm(8);
                const QRectF row(indent, y, m_width - indent, lineHeight);
                m_painter->setFont(e.level == 1 ? level1 : level2);
                const QString pageText = QString::number(e.page);
                m_painter->drawText(row, Qt::AlignLeft | Qt::AlignVCenter, e.text);
                m_painter->drawText(row, Qt::AlignRight | Qt::AlignVCenter, pageText);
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
            }
            y += lineHeight;
        }
        newPage();
    }
}

void ReportLayout::heading(const ReportBlock &block, bool startPage)
{
    if (startPage && m_y > 0)
        newPage();
    const QFont font = charts::chartFont(block.level == 1 ? 17 : 14, true);
    const qreal height = textHeight(font, block.text, m_width) + mm(4);
    if (m_y + height + mm(40) > m_height)
        newPage();
    if (m_painter) {
        m_painter->setFont(font);
        m_painter->setPen(QColor(0x1f3a5f));
        m_painter->drawText(QRectF(0, m_y, m_width, height), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                            block.text);
        m_painter->setPen(Qt::black);
    } else {
        m_toc[m_tocIndex].page = m_page;
    }
    ++m_tocIndex;
    m_y += height + mm(2);
}

void ReportLayout::paragraph(const QString &text)
{
    const QFont font = charts::chartFont(10.5);
    const qreal height = textHeight(font, text, m_width) + mm(3);
    if (m_y + height > m_height)
        newPage();
    if (m_painter) {
        m_painter->setFont(font);
        m_painter->drawText(QRectF(0, m_y, m_width, height), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
    }
    m_y += height;
}

void ReportLayout::table(const ReportTable &table, qreal left, qreal width)
{
    if (table.header.isEmpty())
        return;
    const int columns = int(table.header.size());
    const QFont font = charts::chartFont(columns > 8 ? 8.5 : 9.5);
    const QFont bold = charts::chartFont(columns > 8 ? 8.5 : 9.5, true);
    const QFontMetricsF metrics(bold, &m_writer);
    const qreal rowHeight = metrics.height() * 1.7;
    // Columns as wide as their longest text, scaled to the width.
    QList<qreal> widths(columns, 0);
    for (int c = 0; c < columns; ++c) {
        widths[c] = metrics.horizontalAdvance(table.header[c]);
        for (const QStringList &row : table.rows)
            widths[c] = std::max(widths[c], metrics.horizontalAdvance(row.value(c)));
        widths[c] += mm(3);
    }
    qreal sum = 0;
    for (qreal w : widths)
        sum += w;
    for (qreal &w : widths)
        w *= width / sum;

    auto drawRow = [&](const QStringList &cells, bool header) {
        if (!m_painter)
            return;
        qreal x = left;
        m_painter->setFont(header ? bold : font);
        for (int c = 0; c < columns; ++c) {
            const QRectF box(x, m_y, widths[c], rowHeight);
            if (header)
                m_painter->fillRect(box, QColor(0xdde6f0));
            QPen grid(QColor(0x8a97a8));
            grid.setWidthF(mm(0.2));
            m_painter->setPen(grid);
            m_painter->drawRect(box);
            m_painter->setPen(Qt::black);
            m_painter->drawText(box.adjusted(mm(0.8), 0, -mm(0.8), 0), Qt::AlignCenter, cells.value(c));
            x += widths[c];
        }
    };
    if (m_y + rowHeight * 2 > m_height)
        newPage();
    drawRow(table.header, true);
    m_y += rowHeight;
    for (const QStringList &row : table.rows) {
        if (m_y + rowHeight > m_height) {
            newPage();
            drawRow(table.header, true); // the header again on every page
            m_y += rowHeight;
        }
        drawRow(row, false);
        m_y += rowHeight;
    }
    m_y += mm(4);
}

void ReportLayout::chart(const ReportChart &data)
{
    const qreal height = m_width * ReportChartSize.height() / ReportChartSize.width();
    if (m_y + height > m_height)
        newPage();
    if (m_painter) {
        std::unique_ptr<QChart> chart(charts::buildChart(data));
        charts::renderChart(chart.get(), m_painter, QRectF(0, m_y, m_width, height), ReportChartSize);
    }
    m_y += height + mm(3);
}

} // namespace

Status writeReportPdf(const ReportPlan &plan, const QString &path, const ReportProgress &progress, int *pages)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return Status::failure(QStringLiteral("报告文件“%1”不能写入：%2").arg(path, file.errorString()));
    {
        QPdfWriter writer(&file);
        writer.setResolution(Resolution);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                         QMarginsF(MarginMm, MarginMm, MarginMm, MarginMm), QPageLayout::Millimeter));
        writer.setTitle(plan.title);
        writer.setCreator(QStringLiteral("Tessarin V3.0"));
        ReportLayout layout(writer, plan);
        const int count = layout.measure();
        QPainter painter;
        if (!painter.begin(&writer))
            return Status::failure(QStringLiteral("报告文件“%1”不能写入！").arg(path));
        painter.setRenderHint(QPainter::Antialiasing);
        layout.paint(&painter, progress);
        painter.end();
        if (pages)
            *pages = count;
    }
    if (!file.commit())
        return Status::failure(QStringLiteral("报告文件“%1”不能写入：%2").arg(path, file.errorString()));
    return Status::success();
}

Status generateReport(Database &db, const SubjectList &subjects, const ReportOptions &options, const QString &path,
                      const ReportProgress &progress, int *pages)
{
    ReportPlan plan;
    if (Status s = buildReportPlan(db, subjects, options, &plan, progress); !s)
        return s;
    return writeReportPdf(plan, path, progress, pages);
}

} // namespace tessarin
