/*
 * Reads the optional settings file over built-in defaults and takes the data folder option out of
 * the command line.
 */
#include "store/Settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace tessarin {

AppSettings AppSettings::load(const QString &dataDir)
{
    AppSettings settings;
    const QString file = QDir(dataDir).filePath(QString::fromLatin1(FileName));
    if (!QFileInfo(file).isFile())
        return settings;
    QSettings ini(file, QSettings::IniFormat);
    // An empty entry counts as missing, so the default stays.
    const QString key = ini.value(QStringLiteral("database/key")).toString();
    if (!key.isEmpty())
        settings.databaseKey = key.toUtf8();
    const QString password = ini.value(QStringLiteral("login/default_password")).toString();
    if (!password.isEmpty())
        settings.defaultPassword = password;
    return settings;
}

QString takeDataDirArgument(QStringList &args)
{
    static const QString option = QStringLiteral("--data-dir");
    for (int i = 0; i < args.size(); ++i) {
        // A final "--data-dir" with no value matches neither form and stays in `args`.
        if (args[i] == option && i + 1 < args.size()) {
            const QString dir = args[i + 1];
            args.remove(i, 2);
            return dir;
        }
        if (args[i].startsWith(option + QLatin1Char('='))) {
            // Skips the 10 characters of the option and the "=", so "--data-dir=x" gives "x".
            const QString dir = args[i].mid(option.size() + 1);
            args.removeAt(i);
            return dir;
        }
    }
    return {};
}

} // namespace tessarin
