// The deflate level of the .xlsx files libxlsxwriter zips.
//
// libxlsxwriter hands every part of a workbook to minizip at zlib's default
// level (6) and offers no option for it, and deflating took 35-41 % of the
// export of all tables. At level 1 the same export takes about a quarter less
// CPU time for files about a fifth larger; the archive stays an ordinary
// deflate zip that every spreadsheet program reads.
//
// The level is set where libxlsxwriter opens each part: this program defines
// minizip's zipOpenNewFileInZip4_64, which the dynamic linker then binds
// libxlsxwriter's calls to (a program's own definitions come first), and
// passes the call on to minizip with the level changed. Should libxlsxwriter
// ever bind to minizip directly, nothing breaks: the parts are deflated at the
// default level again, which fastZipDeflateInUse() reports.
#include "exchange/ZipDeflateLevel.h"

// minizip's own declaration: the definition below must match it exactly, or
// the compiler refuses it.
#include <minizip/zip.h>

#include <dlfcn.h>

#include <atomic>

namespace {

using OpenNewFileInZip = decltype(&zipOpenNewFileInZip4_64);

constexpr int kFastLevel = Z_BEST_SPEED;

std::atomic<bool> g_called = false;

OpenNewFileInZip minizipOpen()
{
    static const auto open = reinterpret_cast<OpenNewFileInZip>(dlsym(RTLD_NEXT, "zipOpenNewFileInZip4_64"));
    return open;
}

} // namespace

extern "C" __attribute__((visibility("default"))) int
zipOpenNewFileInZip4_64(zipFile file, const char *filename, const zip_fileinfo *info, const void *extraLocal,
                        uInt extraLocalSize, const void *extraGlobal, uInt extraGlobalSize, const char *comment,
                        int method, int level, int raw, int windowBits, int memLevel, int strategy,
                        const char *password, uLong crcForCrypting, uLong versionMadeBy, uLong flagBase, int zip64)
{
    const OpenNewFileInZip open = minizipOpen();
    if (!open)
        return ZIP_INTERNALERROR; // libxlsxwriter reports the workbook as not saved
    g_called = true;
    if (method == Z_DEFLATED && !raw)
        level = kFastLevel;
    return open(file, filename, info, extraLocal, extraLocalSize, extraGlobal, extraGlobalSize, comment, method, level,
                raw, windowBits, memLevel, strategy, password, crcForCrypting, versionMadeBy, flagBase, zip64);
}

namespace tessarin {

bool fastZipDeflateInUse()
{
    return g_called;
}

} // namespace tessarin
