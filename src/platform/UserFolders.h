#pragma once

#include <filesystem>

namespace tessarin::platform {

// The folder where the system keeps each user's program data on this
// computer: %LOCALAPPDATA% on Windows, $XDG_DATA_HOME (else ~/.local/share)
// elsewhere. Empty when the system names none.
std::filesystem::path perUserDataFolder();

} // namespace tessarin::platform
