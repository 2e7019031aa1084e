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

} // namespace tessarin::platform
