/*
 * Both functions hand the path's own bytes on, so narrowPath never comes back empty here.
 */
#include "platform/LibraryPaths.h"

namespace tessarin::platform {

std::FILE *openFile(const std::filesystem::path &path, const char *mode)
{
    return std::fopen(path.c_str(), mode);
}

std::optional<std::string> narrowPath(const std::filesystem::path &path)
{
    return path.native();
}

} // namespace tessarin::platform
