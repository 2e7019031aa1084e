#include "store/DataFolder.h"

#include "platform/UserFolders.h"
#include "store/Settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

#include <filesystem>

namespace tessarin {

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

} // namespace tessarin
