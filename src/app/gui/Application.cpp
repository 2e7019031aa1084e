#include "app/gui/Application.h"

#include "store/Session.h"
#include "ui/DialogService.h"

#include <QApplication>
#include <QDir>
#include <QIcon>

namespace tessarin {

int runApplication(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tessarin"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/tessarin.svg")));

    QStringList args = app.arguments().mid(1);
    QString dataDir = takeDataDirArgument(args);
    if (dataDir.isEmpty())
        dataDir = defaultDataDir();

    Session session(dataDir);
    WidgetDialogService dialogs;
    // The login window takes over from here.
    return 0;
}

} // namespace tessarin
