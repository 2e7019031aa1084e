/*
 * Keeps one list of guarded pointers to the windows passed to showTracked, which findOpen,
 * raiseOpen and closeAllTracked then search or walk. A tracked window deletes itself on closing
 * and its pointer turns null, so nobody has to sign it off; null entries are dropped at the next
 * show.
 */
#include "ui/Windows.h"

#include "ui/DialogService.h"

#include <QList>
#include <QPointer>
#include <QWidget>

namespace tessarin::windows {

namespace {

QList<QPointer<QWidget>> &tracked()
{
    static QList<QPointer<QWidget>> list;
    return list;
}

} // namespace

void askOpenSubjectSetup(const AppContext &ctx, QWidget *parent)
{
    const QString text = DialogService::joinLines(
        {QStringLiteral("你还没有设置科目！"), QStringLiteral("是否打开科目设置窗口进一步查看并确定？")});
    if (ctx.dialogs->show(parent, {text, DialogService::Icon::Question, QStringLiteral("提示！"),
                                   DialogService::Buttons::YesNo}) == DialogService::Answer::Yes)
        openSubjectSetup(ctx, false);
}

void showTracked(QWidget *window, bool modal)
{
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowModality(modal ? Qt::ApplicationModal : Qt::NonModal);
    tracked().removeAll(nullptr);
    tracked().append(window);
    window->show();
    window->raise();
    window->activateWindow();
}

void closeAllTracked()
{
    // Walks a copy, because closing a window may run handlers that change the tracked list. The
    // copied pointers still turn null if a window is deleted meanwhile.
    const QList<QPointer<QWidget>> open = tracked();
    for (const QPointer<QWidget> &w : open) {
        if (w)
            w->close();
    }
    tracked().removeAll(nullptr);
}

QWidget *findOpen(const QString &objectName)
{
    for (const QPointer<QWidget> &w : tracked()) {
        // A window just closed can stay in the list, hidden, until its deferred deletion.
        if (w && w->objectName() == objectName && w->isVisible())
            return w;
    }
    return nullptr;
}

bool raiseOpen(const QString &objectName)
{
    QWidget *open = findOpen(objectName);
    if (!open)
        return false;
    open->raise();
    open->activateWindow();
    return true;
}

} // namespace tessarin::windows
