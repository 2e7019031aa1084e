#include "platform/UserFolders.h"

#include <cstdlib>

namespace tessarin::platform {

std::filesystem::path perUserDataFolder()
{
    // Only an absolute XDG_DATA_HOME counts; a relative one is to be ignored.
    if (const char *data = std::getenv("XDG_DATA_HOME"); data && *data == '/')
        return data;
    if (const char *home = std::getenv("HOME"); home && *home == '/')
        return std::filesystem::path(home) / ".local" / "share";
    return {};
}

} // namespace tessarin::platform
