/*
 * Looks for a help file with the data folder and the program's folder, and passes it as a local
 * URL to one replaceable opener.
 */
#include "ui/HelpViewer.h"

#include "store/HelpFile.h"
#include "store/Session.h"

#include <QCoreApplication>
#include <QDesktopServices>

namespace tessarin {

namespace {

UrlOpener &helpOpener()
{
    // Made on first use, so setHelpOpener works at any time.
    static UrlOpener opener = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
    return opener;
}

} // namespace

void setHelpOpener(UrlOpener opener)
{
    helpOpener() = std::move(opener);
}

void openHelp(const Session &session)
{
    const QString path = helpFileToOpen(session.dataDir(), QCoreApplication::applicationDirPath());
    if (!path.isEmpty())
        helpOpener()(QUrl::fromLocalFile(path));
}

} // namespace tessarin
