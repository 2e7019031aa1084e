#include "platform/AtomicReplace.h"
#include "platform/WindowsText.h"

#include <windows.h>

namespace tessarin::platform {

namespace {

FileOutcome lastFailure()
{
    const DWORD error = GetLastError();
    FileOutcome outcome;
    switch (error) {
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_USER_MAPPED_FILE:
        outcome.kind = FileOutcome::Kind::InUse;
        break;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
        outcome.kind = FileOutcome::Kind::Denied;
        break;
    default:
        outcome.kind = FileOutcome::Kind::Failed;
    }
    outcome.detail = windows::errorText(error);
    return outcome;
}

} // namespace

// A file that another program holds open without sharing deletion cannot be
// renamed over, and Windows reports that as "access denied": the file is in
// use when it can be found but not opened for deletion.
bool heldOpenElsewhere(const std::filesystem::path &path)
{
    const HANDLE handle = CreateFileW(path.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
        CloseHandle(handle);
        return false;
    }
    return GetLastError() == ERROR_SHARING_VIOLATION;
}

FileOutcome flushFile(const std::filesystem::path &path)
{
    // FlushFileBuffers needs a handle that may write.
    const HANDLE handle =
        CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return lastFailure();
    const bool flushed = FlushFileBuffers(handle);
    FileOutcome outcome = flushed ? FileOutcome::done() : lastFailure();
    CloseHandle(handle);
    return outcome;
}

FileOutcome replaceFile(const std::filesystem::path &from, const std::filesystem::path &to)
{
    // MOVEFILE_WRITE_THROUGH returns only once the rename is on the disk: the
    // folder itself cannot be flushed on Windows.
    if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return FileOutcome::done();
    FileOutcome outcome = lastFailure();
    if (outcome.kind == FileOutcome::Kind::Denied && heldOpenElsewhere(to))
        outcome.kind = FileOutcome::Kind::InUse;
    return outcome;
}

} // namespace tessarin::platform
