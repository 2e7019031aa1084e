/*
 * Reads a registry default value in two calls, one for the size and one for the text, and treats
 * an empty value like a missing one.
 */
#include "platform/ClassesRegistry.h"
#include "platform/WindowsText.h"

#include <windows.h>

namespace tessarin::platform {

std::optional<std::string> classesRootValue(std::string_view subkey)
{
    const std::wstring key = windows::toWide(subkey);
    DWORD bytes = 0;
    if (RegGetValueW(HKEY_CLASSES_ROOT, key.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, nullptr, &bytes) != ERROR_SUCCESS)
        return std::nullopt;
    std::wstring value(bytes / sizeof(wchar_t) + 1, L'\0');
    bytes = DWORD(value.size() * sizeof(wchar_t));
    if (RegGetValueW(HKEY_CLASSES_ROOT, key.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, value.data(), &bytes) !=
        ERROR_SUCCESS)
        return std::nullopt;
    // The size counts the terminator: "Excel" comes back as 12 bytes, 6 characters, and the loop
    // drops the final zero.
    value.resize(bytes / sizeof(wchar_t));
    while (!value.empty() && value.back() == L'\0')
        value.pop_back();
    if (value.empty())
        return std::nullopt;
    return windows::toUtf8(value);
}

} // namespace tessarin::platform
