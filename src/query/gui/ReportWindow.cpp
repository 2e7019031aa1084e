/*
 * Lets the user pick a title and a scope, asks for a PDF path and runs generateReport() on the GUI
 * thread while its callback moves the progress bar. The scope list is filled when the window is
 * built and again on each databaseReplaced signal. The combo's item data, not its visible text,
 * carries the school into the options. Cancelling the file dialog ends a run before it opens the
 * connection; otherwise success and failure both end in a message box.
 */
#include "query/gui/ReportWindow.h"

#include "query/ChartData.h"
#include "query/gui/ReportWriter.h"
#include "store/Session.h"
#include "ui/DialogService.h"
#include "ui/Windows.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace tessarin {

ReportWindow::ReportWindow(const AppContext &ctx, QWidget *parent)
    : QWidget(parent)
    , m_ctx(ctx)
{
    setObjectName(QStringLiteral("frmReport"));
    setWindowTitle(QStringLiteral("生成质量分析报告"));
    m_title = new QLineEdit(defaultReportTitle(), this);
    m_title->setObjectName(QStringLiteral("txtTitle"));
    m_school = new QComboBox(this);
    m_school->setObjectName(QStringLiteral("cboReportSchool"));
    m_generate = new QPushButton(QStringLiteral("生成报告"), this);
    m_generate->setObjectName(QStringLiteral("cmdGenerate"));
    auto *close = new QPushButton(QStringLiteral("关闭"), this);
    close->setObjectName(QStringLiteral("cmdClose"));
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("prgReport"));
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("lblReportStatus"));

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("报告标题："), m_title);
    form->addRow(QStringLiteral("报告范围："), m_school);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_generate);
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_progress);
    layout->addWidget(m_status);
    layout->addLayout(buttons);

    connect(m_generate, &QPushButton::clicked, this, &ReportWindow::onGenerate);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    // With this window as the context object the connection ends with it, so the lambda cannot run
    // on a destroyed window.
    connect(ctx.session, &Session::databaseReplaced, this, [this] { reloadSchools(); });
    reloadSchools();
    resize(460, sizeHint().height());
}

void ReportWindow::reloadSchools()
{
    QStringList schools;
    if (m_ctx.session->openConnection())
        (void)loadChartSchools(m_ctx.session->db(), &schools);
    m_school->clear();
    // Empty item data marks the whole region and reaches onGenerate() as an empty options.school.
    // As the first item added after clear() it also becomes the selection, so a reload drops the
    // school chosen before.
    m_school->addItem(QStringLiteral("全片（各校对比）"), QString());
    for (const QString &school : schools)
        m_school->addItem(school + QStringLiteral("（本校报告）"), school);
}

void ReportWindow::onGenerate()
{
    ReportOptions options;
    options.title = m_title->text();
    options.school = m_school->currentData().toString();
    // A blank title falls back to the default for the file name; options.title itself is passed on
    // as typed. Title "A" with school "B" suggests "A-B.pdf".
    const QString suggested = (options.title.trimmed().isEmpty() ? defaultReportTitle() : options.title.trimmed()) +
                              (options.school.isEmpty() ? QString() : QStringLiteral("-") + options.school) +
                              QStringLiteral(".pdf");
    const QString path = m_ctx.dialogs->saveFile(
        this, {QStringLiteral("保存质量分析报告"), suggested, QStringLiteral("(PDF 文件)*.pdf|*.pdf")});
    if (path.isEmpty())
        return;

    Status status = m_ctx.session->openConnection();
    int pages = 0;
    if (status) {
        (void)m_ctx.session->loadSubjects();
        m_generate->setEnabled(false);
        // The plan is read first, then every heading is laid out: each phase
        // reports its own steps, shown as one bar.
        bool painting = false;
        status = generateReport(
            m_ctx.session->db(), m_ctx.session->subjects(), options, path,
            [&](int step, int steps, const QString &text) {
                // The phase is recognised by this prefix, so it must match the text
                // ReportLayout::paint() sends.
                if (text.startsWith(QStringLiteral("正在排版")))
                    painting = true;
                const int share = steps > 0 ? 100 * step / steps : 0;
                // Reading fills 0 to 30 and painting 30 to 100, in whole numbers: step 1 of 3 is
                // share 33, shown as 9 while reading and as 30 + 23 = 53 while painting.
                m_progress->setValue(painting ? 30 + share * 70 / 100 : share * 30 / 100);
                m_status->setText(text);
                // The work occupies this thread, so the bar and label repaint during it through
                // this call. Clicks and keys are held back until later, which keeps the user from
                // closing the window in the middle of a report.
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            },
            &pages);
        m_generate->setEnabled(true);
    }
    if (!status) {
        m_progress->setValue(0);
        m_status->clear();
        m_ctx.dialogs->show(this, {status.message(), DialogService::Icon::Information, QStringLiteral("提示！"),
                                   DialogService::Buttons::Ok});
        return;
    }
    m_progress->setValue(100);
    m_status->setText(QStringLiteral("已完成：%1 页。").arg(pages));
    m_ctx.dialogs->show(
        this, {DialogService::joinLines({QStringLiteral("质量分析报告已生成：%1").arg(QDir::toNativeSeparators(path)),
                                         QStringLiteral("共 %1 页。").arg(pages)}),
               DialogService::Icon::Information, QStringLiteral("提示！"), DialogService::Buttons::Ok});
}

void windows::openReport(const AppContext &ctx)
{
    if (!raiseOpen(QStringLiteral("frmReport")))
        showTracked(new ReportWindow(ctx));
}

} // namespace tessarin
