#pragma once

namespace tessarin {

// True once an .xlsx part has been deflated at the fast level (see
// ZipDeflateLevel.cpp); every program linked with the core library carries it.
bool fastZipDeflateInUse();

} // namespace tessarin
