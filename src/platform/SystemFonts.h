#pragma once

#include <string>
#include <vector>

namespace tessarin::platform {

// The font families that draw Chinese on this system, the preferred first:
// the windows ask for them in this order.
const std::vector<std::string> &chineseFontFamilies();

// Where this system keeps the font file the program draws its reports in,
// after the program's own fonts folder: the folders, in the order looked in.
const std::vector<std::string> &systemReportFontFolders();

// The platform plugin with its options, for the desktop program when none is
// chosen: the font engine that measures text as the batch tool does, so that a
// report printed from a window breaks its lines and pages the same. Empty: the
// system's default.
const char *desktopPlatformPlugin();

} // namespace tessarin::platform
