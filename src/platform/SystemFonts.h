#pragma once

#include <string>
#include <vector>

namespace tessarin::platform {

// The font families that draw Chinese on this system, the preferred first:
// windows, charts and the PDF report ask for them in this order.
const std::vector<std::string> &chineseFontFamilies();

} // namespace tessarin::platform
