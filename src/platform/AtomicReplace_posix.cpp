#include "platform/AtomicReplace.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace tessarin::platform {

namespace {

FileOutcome systemFailure(int error)
{
    FileOutcome outcome;
    switch (error) {
    case EACCES:
    case EPERM:
    case EROFS:
        outcome.kind = FileOutcome::Kind::Denied;
        break;
    case EBUSY:
    case ETXTBSY:
        outcome.kind = FileOutcome::Kind::InUse;
        break;
    default:
        outcome.kind = FileOutcome::Kind::Failed;
    }
    outcome.detail = std::strerror(error);
    return outcome;
}

FileOutcome flush(const std::filesystem::path &path, int flags)
{
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
    if (fd < 0)
        return systemFailure(errno);
    const int synced = ::fsync(fd);
    const int error = errno;
    ::close(fd);
    return synced == 0 ? FileOutcome::done() : systemFailure(error);
}

} // namespace

FileOutcome flushFile(const std::filesystem::path &path)
{
    return flush(path, O_RDONLY);
}

FileOutcome replaceFile(const std::filesystem::path &from, const std::filesystem::path &to)
{
    // rename(2) replaces an existing target atomically.
    if (std::rename(from.c_str(), to.c_str()) != 0)
        return systemFailure(errno);
    // The rename is only durable once the folder that records it is flushed;
    // a folder that cannot be opened for that still holds the new file.
    (void)flush(to.parent_path().empty() ? std::filesystem::path(".") : to.parent_path(), O_RDONLY | O_DIRECTORY);
    return FileOutcome::done();
}

bool heldOpenElsewhere(const std::filesystem::path &)
{
    return false;
}

} // namespace tessarin::platform
