#include "app/gui/Application.h"

#include "app/InstanceLock.h"
#include "app/gui/LoginWindow.h"
#include "platform/SystemFonts.h"
#include "store/Session.h"
#include "ui/ChineseFont.h"
#include "ui/DialogService.h"
#include "ui/ReportFont.h"
#include "ui/Resources.h"
#include "ui/Translations.h"

#include <QApplication>
#include <QDir>
#include <QFont>
#include <QIcon>

namespace tessarin {

int runApplication(int argc, char **argv)
{
    // Text measured as the batch tool measures it, where the system's own
    // engine would not (platform/SystemFonts.h); a platform chosen by the user
    // wins, and the programs this one starts choose their own.
    const char *plugin = platform::desktopPlatformPlugin();
    const bool choosePlugin = *plugin && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
    if (choosePlugin)
        qputenv("QT_QPA_PLATFORM", plugin);
    QApplication app(argc, argv);
    if (choosePlugin)
        qunsetenv("QT_QPA_PLATFORM");
    // Before the first window: the standard buttons and dialogs in Chinese.
    installChineseTranslations(app);
    ensureResources();
    QApplication::setApplicationName(QStringLiteral("Tessarin"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/tessarin.svg")));
    // The reports' and charts' font, registered now; a missing one is
    // reported when a report or picture is asked for.
    const bool carriedFont = useReportFont().ok();
    // The windows in the system's Chinese interface font. The carried font is
    // their last resort: on a system without any of those fonts, FreeType
    // would otherwise draw Latin text in whatever font it finds first (under
    // Wine, a TeX symbol font).
    QFont windowFont = chineseFont(QApplication::font());
    if (carriedFont)
        windowFont.setFamilies(windowFont.families() << reportFontFamily());
    QApplication::setFont(windowFont);

    QStringList args = app.arguments().mid(1);
    QString dataDir = takeDataDirArgument(args);
    if (dataDir.isEmpty())
        dataDir = defaultDataDir();

    int status = 0;
    {
        Session session(dataDir);
        WidgetDialogService dialogs;
        const AppContext ctx{&session, &dialogs};

        QDir().mkpath(dataDir); // the lock lies in it; a folder that cannot be made is reported by the load
        InstanceLock instance(dataDir);
        if (!instance.tryLock()) {
            dialogs.show(nullptr, {InstanceLock::heldMessage(), DialogService::Icon::Information,
                                   QStringLiteral("提示！"), DialogService::Buttons::Ok});
            return 1;
        }

        auto *login = new LoginWindow(ctx);
        login->setAttribute(Qt::WA_DeleteOnClose);
        // A data folder that cannot be written or a data.dat that cannot be
        // opened has been reported by the load; the program ends.
        if (!login->load()) {
            delete login;
            return 1;
        }
        login->show();
        status = app.exec();
        // Windows closed at the end are deleted before the session they use.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return status;
}

} // namespace tessarin
