#pragma once

#include <functional>

class QWidget;

namespace tessarin {

class Session;

// A result window shows what the open data file holds: `reload` runs now and
// again whenever a restore or re-initialisation replaces the file; when the
// file is closed instead, the window closes with it.
void followSession(QWidget *window, Session *session, std::function<void()> reload);

} // namespace tessarin
