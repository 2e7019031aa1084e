/*
 * Tries each folder in turn with a fresh translator and stops at the first file that both loads
 * and installs.
 */
#include "ui/Translations.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>

namespace tessarin {

bool installChineseTranslations(QCoreApplication &app)
{
    const QStringList folders = {QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("translations")),
                                 QLibraryInfo::path(QLibraryInfo::TranslationsPath)};
    for (const QString &folder : folders) {
        auto *translator = new QTranslator(&app);
        if (translator->load(QStringLiteral("qtbase_zh_CN"), folder) && QCoreApplication::installTranslator(translator))
            return true;
        // The application only refers to an installed translator, so `app` owns that one; a failed
        // one goes at once.
        delete translator;
    }
    return false;
}

} // namespace tessarin
