#include "platform/Console.h"

namespace tessarin::platform {

std::vector<std::string> utf8Arguments(int argc, char **argv)
{
    return std::vector<std::string>(argv, argv + argc);
}

void useUtf8Console()
{
    // A POSIX terminal takes the bytes as they are; the locale says UTF-8.
}

} // namespace tessarin::platform
