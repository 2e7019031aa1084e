#include "platform/SystemFonts.h"

namespace tessarin::platform {

const std::vector<std::string> &chineseFontFamilies()
{
    // Debian's fonts-wqy-microhei first; the Windows families last, for a
    // system that has them installed.
    static const std::vector<std::string> families = {"WenQuanYi Micro Hei", "Noto Sans CJK SC", "Microsoft YaHei",
                                                      "SimHei"};
    return families;
}

const std::vector<std::string> &systemReportFontFolders()
{
    // Where Debian's fonts-wqy-microhei installs it.
    static const std::vector<std::string> folders = {"/usr/share/fonts/truetype/wqy"};
    return folders;
}

const char *desktopPlatformPlugin()
{
    // Every platform plugin here measures through FreeType, as the offscreen one does.
    return "";
}

} // namespace tessarin::platform
