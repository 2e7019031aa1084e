#pragma once

#include "store/Status.h"

#include <QByteArray>
#include <QString>

namespace tessarin {

// Values that used to be built into the program. They are read from the
// optional `tessarin.ini` in the data folder; the defaults are the old values.
struct AppSettings
{
    QByteArray databaseKey = QByteArrayLiteral("quorvida");
    QString defaultPassword = QStringLiteral("tovek");

    static constexpr const char *FileName = "tessarin.ini";

    // Reads `<dataDir>/tessarin.ini` when it exists:
    //   [database] key=...      [login] default_password=...
    static AppSettings load(const QString &dataDir);
};

// The folder that holds data.dat, tessarin.ini and the help file when
// `--data-dir DIR` names none: the program's own folder when files can be
// made there (a per-user install, a portable folder), else the per-user one
// (an install for all users, under C:\Program Files).
QString defaultDataDir();
// The choice defaultDataDir() makes, for the given folders: `programDir` when
// it takes new files or there is no per-user folder.
QString chooseDataDir(const QString &programDir, const QString &perUserDir);
// "<the system's per-user data folder>/Tessarin" (%LOCALAPPDATA%\Tessarin on
// Windows, ~/.local/share/Tessarin elsewhere); empty when the system names none.
QString perUserDataDir();
// True when a file can be made in `folder` (which exists and lets this user write).
bool folderTakesNewFiles(const QString &folder);
// Returns the value of `--data-dir DIR` / `--data-dir=DIR` and removes it from `args`.
QString takeDataDirArgument(QStringList &args);

} // namespace tessarin
