#pragma once

#include <QString>

namespace tessarin {

// Where the data folder is when `--data-dir DIR` names none (defaultDataDir()
// in Settings.h): the program's own folder when files can be made there (a
// per-user install, a portable folder), else the per-user one (an install for
// all users, under C:\Program Files).

// The choice for the given folders: `programDir` when it takes new files or
// there is no per-user folder.
QString chooseDataDir(const QString &programDir, const QString &perUserDir);

// "<the system's per-user data folder>/Tessarin" (%LOCALAPPDATA%\Tessarin on
// Windows, ~/.local/share/Tessarin elsewhere); empty when the system names none.
QString perUserDataDir();

// True when a file can be made in `folder` (which exists and lets this user write).
bool folderTakesNewFiles(const QString &folder);

} // namespace tessarin
