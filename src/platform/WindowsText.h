#pragma once

// Conversions between the UTF-8 the program keeps and the UTF-16 of the
// Windows wide-character calls, and the system's own text for an error code.
// Windows sides only.

#include <string>
#include <string_view>

namespace tessarin::platform::windows {

std::string toUtf8(std::wstring_view text);
std::wstring toWide(std::string_view utf8);
// The system's message for a GetLastError() code, in the user's language.
std::string errorText(unsigned long code);

} // namespace tessarin::platform::windows
