#include "platform/ClassesRegistry.h"

namespace tessarin::platform {

std::optional<std::string> classesRootValue(std::string_view)
{
    return std::nullopt; // no registry: programs are found by other means here
}

} // namespace tessarin::platform
