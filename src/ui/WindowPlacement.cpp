#include "ui/WindowPlacement.h"

#include "ui/Windows.h"

#include <QApplication>
#include <QEvent>
#include <QScreen>
#include <QWidget>

namespace tessarin {

namespace {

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
        QRect area;
        QWidget *owner = m_where == CentreOn::MainWindowOrScreen ? windows::findOpen(QStringLiteral("form1")) : nullptr;
        if (owner)
            area = owner->frameGeometry();
        else if (const QScreen *screen = QGuiApplication::primaryScreen())
            area = screen->availableGeometry();
        if (area.isValid())
            m_window->move(area.center() - m_window->rect().center());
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
