/*
 * Ties a window's contents to the session's data file through one signal connection, which Qt
 * drops when the window is destroyed.
 */
#include "ui/FollowSession.h"

#include "store/Session.h"

#include <QWidget>

namespace tessarin {

void followSession(QWidget *window, Session *session, std::function<void()> reload)
{
    QObject::connect(session, &Session::databaseReplaced, window, [window, session, reload] {
        if (!session->isOpen()) {
            window->close();
            return;
        }
        reload();
    });
    reload();
}

} // namespace tessarin
