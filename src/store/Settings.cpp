#include "store/Settings.h"

#include "platform/UserFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryFile>

#include <filesystem>

namespace tessarin {

AppSettings AppSettings::load(const QString &dataDir)
{
    AppSettings settings;
    const QString file = QDir(dataDir).filePath(QString::fromLatin1(FileName));
    if (!QFileInfo(file).isFile())
        return settings;
    QSettings ini(file, QSettings::IniFormat);
    const QString key = ini.value(QStringLiteral("database/key")).toString();
    if (!key.isEmpty())
        settings.databaseKey = key.toUtf8();
    const QString password = ini.value(QStringLiteral("login/default_password")).toString();
    if (!password.isEmpty())
        settings.defaultPassword = password;
    return settings;
}

bool folderTakesNewFiles(const QString &folder)
{
    // Asking the system by creating a file is the only answer that holds on
    // every system: Windows decides by access lists that a look at the
    // folder's attributes does not show.
    if (!QFileInfo(folder).isDir())
        return false;
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".tessarin-write-probe-XXXXXX")));
    return probe.open();
}

QString perUserDataDir()
{
    const std::filesystem::path base = platform::perUserDataFolder();
    if (base.empty())
        return {};
    return QDir(QString::fromStdU16String(base.u16string())).filePath(QStringLiteral("Tessarin"));
}

QString chooseDataDir(const QString &programDir, const QString &perUserDir)
{
    if (folderTakesNewFiles(programDir) || perUserDir.isEmpty())
        return programDir;
    return perUserDir;
}

QString defaultDataDir()
{
    return chooseDataDir(QCoreApplication::applicationDirPath(), perUserDataDir());
}

QString takeDataDirArgument(QStringList &args)
{
    static const QString option = QStringLiteral("--data-dir");
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == option && i + 1 < args.size()) {
            const QString dir = args[i + 1];
            args.remove(i, 2);
            return dir;
        }
        if (args[i].startsWith(option + QLatin1Char('='))) {
            const QString dir = args[i].mid(option.size() + 1);
            args.removeAt(i);
            return dir;
        }
    }
    return {};
}

} // namespace tessarin
