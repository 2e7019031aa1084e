#include "platform/ThreadPriority.h"

#include <sys/resource.h>

#ifdef __linux__
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace tessarin::platform {

void giveWayToOtherThreads()
{
#ifdef __linux__
    // Linux gives every thread a niceness of its own, addressed by its id.
    (void)setpriority(PRIO_PROCESS, id_t(syscall(SYS_gettid)), 10);
#endif
}

} // namespace tessarin::platform
