#include "platform/SystemFonts.h"

namespace tessarin::platform {

const std::vector<std::string> &chineseFontFamilies()
{
    // Every Chinese Windows since Vista has Microsoft YaHei; SimSun and SimHei
    // are the older ones every Chinese Windows still carries.
    static const std::vector<std::string> families = {"Microsoft YaHei", "SimSun", "SimHei"};
    return families;
}

const std::vector<std::string> &systemReportFontFolders()
{
    // Windows has no WenQuanYi Micro Hei: the program carries its own.
    static const std::vector<std::string> folders;
    return folders;
}

const char *desktopPlatformPlugin()
{
    // GDI rounds every glyph's advance to whole device pixels, FreeType does
    // not: through GDI a report printed from the window would break lines
    // where the batch tool's does not. The windows keep the system's fonts,
    // drawn through FreeType as well.
    return "windows:fontengine=freetype";
}

} // namespace tessarin::platform
