#pragma once

namespace tessarin {

// True once an .xlsx part has been deflated at the fast level (see
// ZipDeflateLevel_posix.cpp); every program linked with the core library
// carries it. Never on Windows, where the default level stays.
bool fastZipDeflateInUse();

} // namespace tessarin
