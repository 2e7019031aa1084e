/*
 * Reaches files whose names the ANSI code page may not hold. openFile widens the mode and calls
 * the wide-character fopen; narrowPath answers with an ASCII name, trying the short form when the
 * full path is not ASCII.
 */
#include "platform/LibraryPaths.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>

namespace tessarin::platform {

namespace {

bool isAscii(const std::wstring &text)
{
    return std::all_of(text.begin(), text.end(), [](wchar_t c) { return c > 0 && c < 0x80; });
}

std::optional<std::wstring> shortForm(const std::wstring &path)
{
    // Asked without a buffer, the call returns the size including the terminating null; the second
    // call returns the length without it, so written >= size means the path did not fit.
    const DWORD size = GetShortPathNameW(path.c_str(), nullptr, 0);
    if (size == 0)
        return std::nullopt;
    std::wstring out(size, L'\0');
    const DWORD written = GetShortPathNameW(path.c_str(), out.data(), size);
    if (written == 0 || written >= size)
        return std::nullopt;
    out.resize(written);
    return out;
}

} // namespace

std::FILE *openFile(const std::filesystem::path &path, const char *mode)
{
    std::wstring wideMode;
    for (const char *c = mode; *c; ++c)
        wideMode += wchar_t(static_cast<unsigned char>(*c));
    return _wfopen(path.c_str(), wideMode.c_str());
}

std::optional<std::string> narrowPath(const std::filesystem::path &path)
{
    const std::filesystem::path absolute = path.is_absolute() ? path : std::filesystem::absolute(path);
    std::wstring wide = absolute.native();
    if (!isAscii(wide)) {
        // Only an existing file or folder has a short form.
        const bool exists = GetFileAttributesW(wide.c_str()) != INVALID_FILE_ATTRIBUTES;
        // For a new file out.db in a Chinese folder, the folder is shortened and out.db put back
        // behind it.
        const std::filesystem::path named = exists ? absolute : absolute.parent_path();
        std::optional<std::wstring> shortened = shortForm(named.native());
        if (!shortened)
            return std::nullopt;
        wide = exists ? *shortened : (std::filesystem::path(*shortened) / absolute.filename()).native();
        if (!isAscii(wide))
            return std::nullopt;
    }
    // Every character is below 0x80 here, so cutting each wchar_t to a char loses nothing.
    return std::string(wide.begin(), wide.end());
}

} // namespace tessarin::platform
