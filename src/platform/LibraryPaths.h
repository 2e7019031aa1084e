#pragma once

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

namespace tessarin::platform {

// Paths for the C libraries that open files themselves. On POSIX systems a
// path is bytes and every library opens every path. On Windows a library
// that calls fopen or CreateFileA sees the path through the ANSI code page,
// which cannot hold every name (a Chinese folder on a PC set to another
// language, or a character outside GBK on a Chinese one).

// Opens the file through the wide-character calls where the system has them;
// the same modes as std::fopen. Null when it cannot be opened (errno says why).
std::FILE *openFile(const std::filesystem::path &path, const char *mode);

// A narrow name of `path` that a library opening files by `char *` names
// reaches the same file with: the path itself on POSIX systems; on Windows the
// path when it is plain ASCII, else its short (8.3) form when the volume keeps
// those and it is ASCII; nullopt when there is none. A file that does not
// exist yet is named through its folder's short form, so its own name must be
// ASCII.
std::optional<std::string> narrowPath(const std::filesystem::path &path);

} // namespace tessarin::platform
