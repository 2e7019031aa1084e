#include "ui/WindowPlacement.h"

#include "ui/Windows.h"

#include <QApplication>
#include <QEvent>
#include <QScreen>
#include <QStyle>
#include <QWidget>

#include <algorithm>

namespace tessarin {

namespace {

// Shrinks a window that is larger than its screen's free area to that area,
// as far as its minimum size allows; a window that scrolls its contents
// (ScrollingPanel) then shows all of them but the rows below. Its vertical
// scroll bar gets the width it takes, where the screen has that width.
void fitOnScreen(QWidget *window)
{
    const QScreen *screen = window->screen();
    if (!screen)
        return;
    // The frame is known once the system made the window; a title bar's
    // height is assumed before that.
    QSize frame = window->frameGeometry().size() - window->size();
    if (frame.isEmpty())
        frame = QSize(16, 40);
    const QSize most = screen->availableGeometry().size() - frame;
    QSize size = window->size();
    if (size.width() <= most.width() && size.height() <= most.height())
        return;
    if (size.height() > most.height())
        size.rwidth() += window->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, window);
    window->resize(size.boundedTo(most));
}

// Watches its window for the first show, centres it, and goes.
class FirstShowCentring : public QObject
{
  public:
    FirstShowCentring(QWidget *window, CentreOn where)
        : QObject(window)
        , m_window(window)
        , m_where(where)
    {
        window->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_window && event->type() == QEvent::Show) {
            centre();
            m_window->removeEventFilter(this);
            deleteLater();
        }
        return false;
    }

  private:
    void centre()
    {
        fitOnScreen(m_window);
        QRect area;
        QWidget *owner = m_where == CentreOn::MainWindowOrScreen ? windows::findOpen(QStringLiteral("form1")) : nullptr;
        if (owner)
            area = owner->frameGeometry();
        else if (const QScreen *screen = QGuiApplication::primaryScreen())
            area = screen->availableGeometry();
        if (!area.isValid())
            return;
        // The frame is centred, and its title bar never leaves the screen.
        const QSize frame = m_window->frameGeometry().size();
        QPoint topLeft = area.center() - QPoint(frame.width() / 2, frame.height() / 2);
        if (const QScreen *screen = m_window->screen()) {
            const QPoint screenTop = screen->availableGeometry().topLeft();
            topLeft = QPoint(std::max(topLeft.x(), screenTop.x()), std::max(topLeft.y(), screenTop.y()));
        }
        m_window->move(topLeft);
    }

    QWidget *m_window;
    CentreOn m_where;
};

} // namespace

void centreOnMainWindow(QWidget *window)
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w != window && w->objectName() == QLatin1String("form1") && w->isVisible()) {
            window->move(w->geometry().center() - window->rect().center());
            return;
        }
    }
}

void centreWhenFirstShown(QWidget *window, CentreOn where)
{
    new FirstShowCentring(window, where);
}

} // namespace tessarin
