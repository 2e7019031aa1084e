/*
 * Disables the other visible top-level windows on construction and remembers exactly those, for
 * the destructor to enable again.
 */
#include "ui/OtherWindowsDisabled.h"

#include <QApplication>

namespace tessarin {

OtherWindowsDisabled::OtherWindowsDisabled(QWidget *owner)
{
    const QWidget *ownerWindow = owner->window();
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *w : windows) {
        if (w == ownerWindow || !w->isVisible() || !w->isEnabled())
            continue;
        w->setEnabled(false);
        m_disabled.append(w);
    }
}

OtherWindowsDisabled::~OtherWindowsDisabled()
{
    for (const QPointer<QWidget> &w : std::as_const(m_disabled)) {
        // The QPointer is null when its window was destroyed in the meantime.
        if (w)
            w->setEnabled(true);
    }
}

} // namespace tessarin
