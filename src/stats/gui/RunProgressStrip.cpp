/*
 * Shows how a run is getting on: a text, a bar of finished items, a clock and a stop button. The
 * owner calls begin, then showItem as items proceed, and end; a timer refreshes the clock in
 * between. The stop button only emits stopClicked, and the owner answers with showStopping.
 */
#include "stats/gui/RunProgressStrip.h"

#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

namespace tessarin {

namespace {

const QString WaitText = QStringLiteral("系统正在统计分析，请稍候......");

// Part seconds are dropped and minutes do not roll over into hours: 125900 ms gives 02:05, 3725000
// ms gives 62:05.
QString clockText(qint64 ms)
{
    const qint64 seconds = ms / 1000;
    return QStringLiteral("已用时间：%1:%2")
        .arg(seconds / 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

RunProgressStrip::RunProgressStrip(QWidget *parent)
    : QFrame(parent)
    , m_clock(new QTimer(this))
{
    setObjectName(QStringLiteral("Picture1"));
    setFrameShape(QFrame::StyledPanel);
    m_text = new QLabel(WaitText, this);
    m_text->setObjectName(QStringLiteral("Label3"));
    QFont bold = m_text->font();
    bold.setBold(true);
    m_text->setFont(bold);
    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("ProgressBar1"));
    m_bar->setFormat(QStringLiteral("%v / %m"));
    m_elapsedText = new QLabel(this);
    m_elapsedText->setObjectName(QStringLiteral("LabelElapsed"));
    m_stop = new QPushButton(QStringLiteral("停　止"), this);
    m_stop->setObjectName(QStringLiteral("CommandStop"));
    m_stop->setAutoDefault(false);
    m_stop->setToolTip(QStringLiteral("当前项目完成后停止，已经完成的项目保留结果。"));
    auto *layout = new QGridLayout(this);
    layout->addWidget(m_text, 0, 0, 1, 3);
    layout->addWidget(m_bar, 1, 0);
    layout->addWidget(m_elapsedText, 1, 1);
    layout->addWidget(m_stop, 1, 2);
    // An explicit hide keeps the strip out of sight when the parent is shown, until begin.
    hide();

    // Several ticks a second keep the displayed seconds from visibly skipping when a tick is late.
    m_clock->setInterval(250);
    connect(m_clock, &QTimer::timeout, this, &RunProgressStrip::showElapsed);
    connect(m_stop, &QPushButton::clicked, this, &RunProgressStrip::stopClicked);
}

void RunProgressStrip::begin(int items)
{
    m_text->setText(WaitText);
    m_bar->setRange(0, items);
    m_bar->setValue(0);
    m_stop->setEnabled(true);
    // Must precede showElapsed, which reads this timer.
    m_elapsed.start();
    showElapsed();
    m_clock->start();
    show();
}

void RunProgressStrip::showItem(const QString &text, int done)
{
    m_text->setText(text);
    m_bar->setValue(done);
}

void RunProgressStrip::showStopping()
{
    // Blocks a second click, which would append the notice again; begin enables the button for the
    // next run.
    m_stop->setEnabled(false);
    m_text->setText(m_text->text() + QStringLiteral("（当前项目完成后停止）"));
}

void RunProgressStrip::end()
{
    m_clock->stop();
    showElapsed();
    hide();
}

void RunProgressStrip::showElapsed()
{
    m_elapsedText->setText(clockText(m_elapsed.elapsed()));
}

} // namespace tessarin
