#pragma once

#include "platform/FileOutcome.h"

#include <filesystem>

namespace tessarin::platform {

// The two steps of a whole-file write that only the operating system can
// promise: the contents on the disk, then one rename that makes them the
// file's, so that a power cut leaves the old file or the complete new one.

// Flushes the file's contents to the disk.
FileOutcome flushFile(const std::filesystem::path &path);

// Renames `from` over `to` in one step, replacing a file of that name, and
// returns once the rename itself is on the disk as far as the system allows
// (a folder can be flushed on POSIX systems, not on Windows). Both lie in the
// same folder.
FileOutcome replaceFile(const std::filesystem::path &from, const std::filesystem::path &to);

// True when another program holds the file open in a way that keeps it from
// being replaced (Windows: opened without sharing deletion, as Excel keeps
// the workbook it shows). Never on POSIX systems, which replace such files.
bool heldOpenElsewhere(const std::filesystem::path &path);

} // namespace tessarin::platform
