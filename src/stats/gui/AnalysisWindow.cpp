#include "stats/gui/AnalysisWindow.h"

#include "stats/BandLists.h"
#include "stats/HeadCounts.h"
#include "stats/RunItemCatalogue.h"
#include "stats/gui/AnalysisRunner.h"
#include "stats/gui/BandFrames.h"
#include "stats/gui/RunProgressStrip.h"
#include "store/Session.h"
#include "ui/DialogService.h"
#include "ui/OtherWindowsDisabled.h"
#include "ui/ScrollingPanel.h"
#include "ui/WindowPlacement.h"
#include "ui/Windows.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace tessarin {

namespace {

const QString WindowTitle = QStringLiteral("数据分析设置");
const QString RunTitle = QStringLiteral("系统正在按你设置的参数进行分析统计，请稍候！");

// The item boxes from top to bottom, with their names and tooltips.
struct ItemBoxText
{
    const char *name;
    RunItem item;
    const char *tooltip;
};
const ItemBoxText ItemBoxes[] = {
    {"Check8", RunItem::SchoolTotal, ""},
    {"Check9", RunItem::ClassTotal, ""},
    {"Check10", RunItem::TotalBands, ""},
    {"Check11", RunItem::Region, ""},
    {"Check1", RunItem::School, "以学校为单位统计各科及格率，优秀率和平均分。"},
    {"Check2", RunItem::Class, "以班为单位统计各科及格率，优秀率和平均分。"},
    {"Check3", RunItem::Teacher, "以每位教师所带同科所有班为单位统计各科及格率，优秀率和平均分。"},
    {"Check5", RunItem::SubjectBands, "分段系数指的是科目满分百分比。"},
    {"Check7", RunItem::SubjectRank, "此项统计比较费时！如不需要最好不要选择！"},
    {"Check4", RunItem::TotalRank, "此项统计比较费时！如不需要最好不要选择！"},
};

// The orders in which "以上项目全选" ticks and unticks the window's own boxes;
// the added boxes follow.
const RunItem TickOrder[] = {RunItem::School,     RunItem::Class,        RunItem::Teacher,     RunItem::SubjectRank,
                             RunItem::TotalRank,  RunItem::SubjectBands, RunItem::SchoolTotal, RunItem::ClassTotal,
                             RunItem::TotalBands, RunItem::Region};
const RunItem UntickOrder[] = {RunItem::School,       RunItem::Class,       RunItem::Teacher,     RunItem::TotalRank,
                               RunItem::SubjectBands, RunItem::SubjectRank, RunItem::SchoolTotal, RunItem::ClassTotal,
                               RunItem::TotalBands,   RunItem::Region};

QRadioButton *option(QWidget *parent, const char *name, const QString &text, const QString &tooltip)
{
    auto *o = new QRadioButton(text, parent);
    o->setObjectName(QLatin1String(name));
    o->setToolTip(tooltip);
    return o;
}

QPushButton *button(QWidget *parent, const char *name, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

// The notices of a run in one message; a long list is cut so the box fits
// on the screen.
QString noticeText(const QStringList &notices)
{
    constexpr int shown = 12;
    QStringList lines = notices.mid(0, shown);
    if (notices.size() > shown)
        lines << QStringLiteral("……共有 %1 条这样的提示。").arg(notices.size());
    return DialogService::joinLines(lines);
}

} // namespace

AnalysisWindow::AnalysisWindow(const AppContext &ctx, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::CustomizeWindowHint)
    , m_ctx(ctx)
    , m_runner(new AnalysisRunner(this))
{
    setObjectName(QStringLiteral("Form8"));
    centreWhenFirstShown(this);
    setWindowTitle(WindowTitle);
    buildControls();
    // As large as its contents, not the two thirds of the screen Qt gives a
    // window that can scroll; the first show makes it fit the screen.
    resize(sizeHint());
    connect(m_runner, &AnalysisRunner::itemStarted, m_progress, &RunProgressStrip::showItem);
    connect(m_runner, &AnalysisRunner::finished, this, &AnalysisWindow::finishRun);
    connect(m_bands, &BandFrames::generated, this, &AnalysisWindow::reopen);
    connect(m_ctx.session, &Session::databaseReplaced, this, [this] {
        if (!isRunning())
            reopen();
    });
}

AnalysisWindow::~AnalysisWindow() = default;

void AnalysisWindow::buildControls()
{
    auto *optionFrame = new QGroupBox(QStringLiteral("分析选项"), this);
    optionFrame->setObjectName(QStringLiteral("Frame1"));
    m_enrolled =
        option(optionFrame, "Option3", QStringLiteral("按学生基数分析"), QStringLiteral("一般指的是入校时的学籍数。"));
    m_evaluated = option(optionFrame, "Option1", QStringLiteral("按参评人数分析"),
                         QStringLiteral("参加评比的人数，可以是学生基数按一定比例计算出来的。"));
    m_sat = option(optionFrame, "Option2", QStringLiteral("按参考人数分析"), QStringLiteral("实际参加考试的人数"));
    auto *optionLayout = new QHBoxLayout(optionFrame);
    for (QRadioButton *o : {m_enrolled, m_evaluated, m_sat})
        optionLayout->addWidget(o);
    m_optionFrame = optionFrame;

    // What this exam's kind changes (a 新高考 exam), when an added item says so.
    m_examNotice = new QLabel(this);
    m_examNotice->setObjectName(QStringLiteral("lblExamNotice"));
    m_examNotice->setWordWrap(true);
    m_examNotice->setStyleSheet(QStringLiteral("QLabel { color: #1f4e9a; }"));
    m_examNotice->hide();

    auto *itemFrame = new QGroupBox(QStringLiteral("请选择要分析的项目："), this);
    itemFrame->setObjectName(QStringLiteral("Frame2"));
    auto *itemLayout = new QVBoxLayout(itemFrame);
    for (const ItemBoxText &t : ItemBoxes) {
        auto *box = new QCheckBox(itemCaption(t.item), itemFrame);
        box->setObjectName(QLatin1String(t.name));
        box->setToolTip(QString::fromUtf8(t.tooltip));
        itemLayout->addWidget(box);
        m_items.append({t.item, box});
    }
    m_tickOrder = QList<RunItem>(std::begin(TickOrder), std::end(TickOrder));
    m_untickOrder = QList<RunItem>(std::begin(UntickOrder), std::end(UntickOrder));
    for (const AnalysisItemBox &added : registeredAnalysisItemBoxes()) {
        const std::optional<RunItem> item = findRunItem(added.runItemKey);
        if (!item)
            continue;
        auto *box = new QCheckBox(itemCaption(*item), itemFrame);
        box->setObjectName(added.objectName);
        box->setToolTip(added.toolTip);
        itemLayout->addWidget(box);
        m_items.append({*item, box});
        m_tickOrder << *item;
        m_untickOrder << *item;
        if (added.makeSettings)
            m_settings.append({*item, added.makeSettings(m_ctx, this)});
    }
    // Kept in run order, which the run and the tests rely on.
    std::sort(m_items.begin(), m_items.end(), [](const ItemBox &a, const ItemBox &b) {
        return runOrder().indexOf(a.item) < runOrder().indexOf(b.item);
    });
    m_selectAll = new QCheckBox(QStringLiteral("以上项目全选"), itemFrame);
    m_selectAll->setObjectName(QStringLiteral("Check6"));
    m_selectAll->setStyleSheet(QStringLiteral("QCheckBox { color: red; }"));
    itemLayout->addWidget(m_selectAll);
    // What an empty rank in the result tables means.
    auto *absentNote = new QLabel(QStringLiteral("名次为空表示 缺考：不排名。没有成绩（或没有总分）的学生、"
                                                 "没有任何成绩的班级和学校不占名次，查询和报表中排在最后。"),
                                  itemFrame);
    absentNote->setObjectName(QStringLiteral("lblAbsentRank"));
    absentNote->setWordWrap(true);
    itemLayout->addWidget(absentNote);
    m_itemFrame = itemFrame;

    m_bands = new BandFrames(m_ctx, this);

    m_progress = new RunProgressStrip(this);

    m_analyse = button(this, "Command4", QStringLiteral("分　析"));
    m_exit = button(this, "Command5", QStringLiteral("退　出"));

    // Items on the left; the coefficients to their right and the points in
    // the lower right; the band scores, which have a column per coefficient,
    // across the bottom. All of it scrolls on a screen too low for it (an
    // office PC at 1366×768), while the progress and the buttons stay in view.
    auto *content = new QWidget;
    auto *left = new QVBoxLayout;
    left->addWidget(optionFrame);
    left->addWidget(m_examNotice);
    left->addWidget(itemFrame);
    auto *right = new QVBoxLayout;
    right->addWidget(m_bands->coefficientFrame());
    right->addWidget(m_bands->pointFrame());
    for (const ItemSettings &added : std::as_const(m_settings))
        right->addWidget(added.settings.frame);
    // The shorter column keeps its frames at their own height.
    left->addStretch();
    right->addStretch();
    auto *top = new QHBoxLayout;
    top->addLayout(left);
    top->addLayout(right);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_analyse);
    buttons->addWidget(m_exit);
    auto *contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins({});
    contentLayout->addLayout(top);
    contentLayout->addWidget(m_bands->bandScoreFrame());
    // The grids keep their rows: what does not fit scrolls, nothing is squeezed.
    contentLayout->setSizeConstraint(QLayout::SetFixedSize);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new ScrollingPanel(content, this));
    layout->addWidget(m_progress);
    layout->addLayout(buttons);

    connect(boxOf(RunItem::SubjectBands), &QCheckBox::toggled, m_bands, &BandFrames::setSubjectBandsEnabled);
    connect(boxOf(RunItem::TotalBands), &QCheckBox::toggled, m_bands, &BandFrames::setTotalBandsEnabled);
    for (const ItemSettings &added : std::as_const(m_settings))
        connect(boxOf(added.item), &QCheckBox::toggled, added.settings.frame, &QWidget::setEnabled);
    connect(m_selectAll, &QCheckBox::toggled, this, &AnalysisWindow::selectAll);
    connect(m_analyse, &QPushButton::clicked, this, &AnalysisWindow::analyse);
    connect(m_exit, &QPushButton::clicked, this, &QWidget::close);
    connect(m_progress, &RunProgressStrip::stopClicked, this, &AnalysisWindow::requestStop);
}

bool AnalysisWindow::load()
{
    m_bands->reset();
    m_evaluated->setChecked(true);
    m_evaluated->setFocus();
    if (Status s = m_ctx.session->openConnection(); !s) {
        tell(s.message());
        return false;
    }
    Database &db = m_ctx.session->db();
    if (Status s = recountActualCounts(db); !s)
        tell(s.message());
    m_bands->showCoefficients();
    if (Status s = generateMissingBandScoreTables(db); !s)
        tell(s.message());
    m_bands->showBandScores();
    m_bands->showPoints();
    showExamNotice(db);
    for (const ItemSettings &added : std::as_const(m_settings)) {
        if (added.settings.reset)
            added.settings.reset();
    }
    return true;
}

void AnalysisWindow::showExamNotice(Database &db)
{
    QStringList texts;
    for (const AnalysisItemBox &added : registeredAnalysisItemBoxes()) {
        if (!added.examNotice)
            continue;
        if (const QString text = added.examNotice(db); !text.isEmpty())
            texts << text;
    }
    m_examNotice->setText(texts.join(QLatin1Char('\n')));
    m_examNotice->setVisible(!texts.isEmpty());
}

// What closing the window and opening it again does: boxes and options as at
// open, then the load.
void AnalysisWindow::reopen()
{
    m_selectAll->setChecked(false);
    for (const ItemBox &i : std::as_const(m_items))
        i.box->setChecked(false);
    m_progress->hide();
    setWindowTitle(WindowTitle);
    load();
}

bool AnalysisWindow::isRunning() const
{
    return m_runner->isRunning();
}

void AnalysisWindow::closeEvent(QCloseEvent *event)
{
    if (!isRunning()) {
        QWidget::closeEvent(event);
        return;
    }
    // The item being computed cannot be interrupted; the window closes when it is done.
    event->ignore();
    if (ask(DialogService::joinLines({QStringLiteral("系统正在分析统计，请等待当前项目完成！"),
                                      QStringLiteral("是否在当前项目完成后停止分析并关闭窗口？")}))) {
        if (!isRunning()) { // the run ended while the question was open
            close();
            return;
        }
        m_closeAfterRun = true;
        requestStop();
    }
}

QCheckBox *AnalysisWindow::boxOf(RunItem item) const
{
    for (const ItemBox &i : m_items) {
        if (i.item == item)
            return i.box;
    }
    return nullptr;
}

QSet<RunItem> AnalysisWindow::chosenItems() const
{
    QSet<RunItem> items;
    for (const ItemBox &i : m_items) {
        if (i.box->isChecked())
            items.insert(i.item);
    }
    return items;
}

HeadCountBasis AnalysisWindow::basis() const
{
    if (m_sat->isChecked())
        return HeadCountBasis::Sat;
    if (m_enrolled->isChecked())
        return HeadCountBasis::Enrolled;
    return HeadCountBasis::Evaluated;
}

void AnalysisWindow::selectAll(bool ticked)
{
    for (RunItem item : ticked ? m_tickOrder : m_untickOrder)
        boxOf(item)->setChecked(ticked);
}

void AnalysisWindow::tell(const QString &text)
{
    m_ctx.dialogs->show(this,
                        {text, DialogService::Icon::Information, QStringLiteral("提示！"), DialogService::Buttons::Ok});
}

bool AnalysisWindow::ask(const QString &question)
{
    return m_ctx.dialogs->show(this, {question, DialogService::Icon::Question, QStringLiteral("温馨提示"),
                                      DialogService::Buttons::YesNo}) == DialogService::Answer::Yes;
}

// ---- the run

void AnalysisWindow::analyse()
{
    if (isRunning())
        return;
    if (Status s = m_ctx.session->openConnection(); !s) {
        tell(s.message());
        return;
    }
    RunOptions options{basis(), chosenItems()};
    if (Status s = checkRun(m_ctx.session->db(), options); !s) {
        tell(s.message());
        return;
    }
    // The settings as typed (the quality parameters) are the ones the run uses.
    for (const ItemSettings &added : std::as_const(m_settings)) {
        if (options.items.contains(added.item) && added.settings.store && !added.settings.store())
            return;
    }
    if (!askBandSettings(&options))
        return;
    askSlowItems();
    options.items = chosenItems();

    m_progress->show();
    setWindowTitle(RunTitle);
    if (options.items.isEmpty()) { // every item was dropped by the answers
        m_progress->hide();
        tell(completionMessage());
        return;
    }
    startRun(options);
}

// A band item without settings: Yes stops to let the user enter them (the
// list is shown afresh), No drops the item. False when the run stops.
bool AnalysisWindow::askBandSettings(RunOptions *options)
{
    for (const SettingQuestion &q : missingBandSettings(m_ctx.session->db(), *options)) {
        if (ask(q.question)) {
            if (q.item == RunItem::SubjectBands)
                m_bands->showCoefficients();
            else
                m_bands->showPoints();
            return false;
        }
        boxOf(q.item)->setChecked(false);
        options->items.remove(q.item);
    }
    return true;
}

void AnalysisWindow::askSlowItems()
{
    const std::pair<RunItem, QString> slow[] = {{RunItem::TotalRank, slowTotalRankQuestion()},
                                                {RunItem::SubjectRank, slowSubjectRankQuestion()}};
    for (const auto &[item, question] : slow) {
        QCheckBox *box = boxOf(item);
        if (box->isChecked() && ask(question))
            box->setChecked(false);
    }
}

void AnalysisWindow::startRun(const RunOptions &options)
{
    Session &session = *m_ctx.session;
    if (Status s = session.loadSubjects(); !s) {
        m_progress->hide();
        tell(s.message());
        return;
    }
    // Items with nothing to do in this exam are left out of the run.
    int running = 0;
    for (RunItem item : options.items)
        running += runItemSkipNote(item, session.db()).isEmpty() ? 1 : 0;
    m_progress->begin(running);
    m_closeAfterRun = false;
    setRunning(true);
    m_runner->start(session.db(), session.subjects(), options);
}

void AnalysisWindow::setRunning(bool running)
{
    // Only this window takes input while the run uses the connection.
    if (running)
        m_othersDisabled = std::make_unique<OtherWindowsDisabled>(this);
    else
        m_othersDisabled.reset();
    m_optionFrame->setEnabled(!running);
    m_itemFrame->setEnabled(!running);
    m_analyse->setEnabled(!running);
    m_bands->setSubjectBandsEnabled(!running && boxOf(RunItem::SubjectBands)->isChecked());
    m_bands->setTotalBandsEnabled(!running && boxOf(RunItem::TotalBands)->isChecked());
    for (const ItemSettings &added : std::as_const(m_settings))
        added.settings.frame->setEnabled(!running && boxOf(added.item)->isChecked());
}

void AnalysisWindow::requestStop()
{
    m_runner->requestStop();
    m_progress->showStopping();
}

void AnalysisWindow::finishRun(const Status &status, const QStringList &notices)
{
    m_progress->end();
    setRunning(false);
    // Even a failed or stopped run may have replaced the tables of its first items.
    m_ctx.session->notifyResultsChanged();

    const bool stopped = !status && status.message() == runStoppedMessage();
    if (m_closeAfterRun) {
        if (!status && !stopped)
            m_ctx.dialogs->show(this, {status.message(), DialogService::Icon::Critical, QStringLiteral("对不起！"),
                                       DialogService::Buttons::Ok});
        close();
        return;
    }
    if (!notices.isEmpty())
        tell(noticeText(notices));
    if (stopped) {
        tell(status.message());
        return;
    }
    if (!status) {
        m_ctx.dialogs->show(this, {status.message(), DialogService::Icon::Critical, QStringLiteral("对不起！"),
                                   DialogService::Buttons::Ok});
        return;
    }
    // Where the user goes next: the results in the query window.
    if (ask(DialogService::joinLines({completionMessage(), QStringLiteral("是否现在打开数据查询窗口查看分析结果？")})))
        windows::openQuery(m_ctx);
}

namespace windows {

void openAnalysis(const AppContext &ctx)
{
    if (raiseOpen(QStringLiteral("Form8")))
        return;
    auto *window = new AnalysisWindow(ctx);
    if (!window->load()) {
        delete window;
        return;
    }
    showTracked(window);
}

} // namespace windows

} // namespace tessarin
