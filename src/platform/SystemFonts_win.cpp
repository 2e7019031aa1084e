#include "platform/SystemFonts.h"

namespace tessarin::platform {

const std::vector<std::string> &chineseFontFamilies()
{
    // Every Chinese Windows since Vista has Microsoft YaHei; SimSun and SimHei
    // are the older ones every Chinese Windows still carries.
    static const std::vector<std::string> families = {"Microsoft YaHei", "SimSun", "SimHei"};
    return families;
}

} // namespace tessarin::platform
