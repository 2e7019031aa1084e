// The deflate level of the .xlsx files libxlsxwriter zips, on Windows.
//
// On POSIX systems the program's own definition of minizip's
// zipOpenNewFileInZip4_64 takes libxlsxwriter's calls and lowers the level
// (ZipDeflateLevel_posix.cpp). A Windows program binds each import to the one
// library that exports it, with no place for a definition in between, so the
// parts are deflated at zlib's default level there: the workbooks are the
// same cells in a slightly smaller archive, written a little more slowly.
#include "exchange/ZipDeflateLevel.h"

namespace tessarin {

bool fastZipDeflateInUse()
{
    return false;
}

} // namespace tessarin
