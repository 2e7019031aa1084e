#pragma once

#include <QUrl>

#include <functional>

namespace tessarin {

class Session;

// Hands a file to the desktop's viewer. Tests replace it so that no viewer is
// launched; the default is QDesktopServices::openUrl.
using UrlOpener = std::function<bool(const QUrl &)>;
void setHelpOpener(UrlOpener opener);

// "使用帮助": opens help.chm from the data folder, else the guide shipped with
// the program. Nothing is reported when neither exists.
void openHelp(const Session &session);

} // namespace tessarin
