/*
 * Asks the shell for the local application data folder, creating it if needed, and returns an
 * empty path on failure.
 */
#include "platform/UserFolders.h"

#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>

namespace tessarin::platform {

std::filesystem::path perUserDataFolder()
{
    wchar_t *folder = nullptr;
    std::filesystem::path out;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_CREATE, nullptr, &folder)))
        out = folder;
    // Freed on failure too; a null pointer is allowed.
    CoTaskMemFree(folder);
    return out;
}

} // namespace tessarin::platform
