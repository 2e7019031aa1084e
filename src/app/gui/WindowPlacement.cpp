/*
 * Centres a window over the main one, which it finds by object name among the application's
 * visible top-level widgets.
 */
#include "app/gui/WindowPlacement.h"

#include <QApplication>
#include <QWidget>

namespace tessarin {

void centreOnMainWindow(QWidget *window)
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w != window && w->objectName() == QLatin1String("form1") && w->isVisible()) {
            window->move(w->geometry().center() - window->rect().center());
            return;
        }
    }
}

} // namespace tessarin
