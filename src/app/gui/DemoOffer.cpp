/*
 * Shows a line of text, and to permitted users a button, while the data file has no subjects.
 * refresh decides about visibility and runs at construction, when the session signals
 * databaseReplaced and when the owner calls it. loadDemo asks first, checks that the file is still
 * empty, fills it while reporting progress in the same label, and then tells the other windows
 * through the session.
 */
#include "app/gui/DemoOffer.h"

#include "app/DemoData.h"
#include "store/Session.h"
#include "ui/DialogService.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace tessarin {

DemoOffer::DemoOffer(const AppContext &ctx, bool allowed, QWidget *parent)
    : QWidget(parent)
    , m_ctx(ctx)
    , m_allowed(allowed)
{
    setObjectName(QStringLiteral("demoOffer"));
    m_text = new QLabel(QStringLiteral("这个数据文件中还没有任何科目。"), this);
    m_text->setObjectName(QStringLiteral("lblNoSubjects"));
    m_load = new QPushButton(QStringLiteral("载入演示数据"), this);
    m_load->setObjectName(QStringLiteral("cmdLoadDemo"));
    m_load->setToolTip(QStringLiteral("生成一个演示片区并完成全部分析统计，先看看本系统能做什么"));
    // Without the right only the button is hidden; the text still says that there are no subjects.
    m_load->setVisible(allowed);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_text);
    layout->addWidget(m_load);
    layout->addStretch(1);
    // The frame keeps its size whether the offer shows or not.
    QSizePolicy policy = sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    setSizePolicy(policy);
    connect(m_load, &QPushButton::clicked, this, &DemoOffer::loadDemo);
    connect(ctx.session, &Session::databaseReplaced, this, &DemoOffer::refresh);
    refresh();
}

void DemoOffer::refresh()
{
    Session &session = *m_ctx.session;
    // The tests run from left to right and stop at the first failure. A file that cannot be opened
    // or read therefore hides the offer instead of passing for an empty one.
    const bool empty = session.openConnection() && session.loadSubjects() && session.subjects().isEmpty();
    setVisible(empty);
}

void DemoOffer::loadDemo()
{
    // The same default options feed the figures in the question and the generator below, so the
    // user is told what will really be made. The number of classes is schools times
    // classesPerSchool.
    const DemoRegionOptions options;
    const QString question = DialogService::joinLines(
        {QStringLiteral("载入演示数据会在当前数据文件中生成一个演示片区：9 个科目、%1 所学校、%2 个班级、%3 "
                        "名学生的成绩和分段设置，并完成全部分析统计，供您熟悉查询、图表、报告和导出。")
             .arg(options.schools)
             .arg(options.schools * options.classesPerSchool)
             .arg(options.students),
         QStringLiteral("以后可以用“系统设置 → 初始化”清空这些数据，再录入真实的考试数据。"),
         QStringLiteral("是否载入演示数据？")});
    if (m_ctx.dialogs->show(this, {question, DialogService::Icon::Question, QStringLiteral("温馨提示"),
                                   DialogService::Buttons::YesNo}) != DialogService::Answer::Yes)
        return;

    Session &session = *m_ctx.session;
    Status status = session.openConnection();
    // Data may have been entered since the offer was last refreshed, so the file is looked at
    // again. This check covers scores as well as subjects.
    bool present = false;
    if (status)
        status = examDataPresent(session.db(), &present);
    if (status && present)
        status = Status::failure(QStringLiteral("数据文件中已经有科目或成绩，演示数据不会覆盖它们！"));
    // The cursor, the text and the button are put back whether or not the load succeeds, and open
    // windows are told in both cases.
    if (status) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_text->setText(QStringLiteral("正在生成演示数据……"));
        m_load->setEnabled(false);
        // The load blocks the event loop, so each progress text is painted by processing events
        // here. User input is excluded, so that no click can start another action in the middle of
        // the load.
        status = loadDemoData(session, options, [this](const QString &text) {
            m_text->setText(text);
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
        m_load->setEnabled(true);
        m_text->setText(QStringLiteral("这个数据文件中还没有任何科目。"));
        QApplication::restoreOverrideCursor();
        // The subject tables were made: open windows read them afresh.
        session.notifyDatabaseReplaced();
    }
    // Reached by a failed connection, by the refusal to overwrite and by a failed load; each
    // brings its own message.
    if (!status) {
        m_ctx.dialogs->show(this, {status.message(), DialogService::Icon::Information, QStringLiteral("对不起！"),
                                   DialogService::Buttons::Ok});
        refresh();
        return;
    }
    refresh();
    m_ctx.dialogs->show(this,
                        {DialogService::joinLines({QStringLiteral("演示数据已经载入，全部分析统计已经完成。"),
                                                   QStringLiteral("可以从“数据查询”“图表分析”和“数据输出”查看结果。")}),
                         DialogService::Icon::Information, QStringLiteral("提示！"), DialogService::Buttons::Ok});
}

} // namespace tessarin
