/*
 * Sets the calling thread's priority below normal; a refusal is ignored.
 */
#include "platform/ThreadPriority.h"

#include <windows.h>

namespace tessarin::platform {

void giveWayToOtherThreads()
{
    (void)SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL);
}

} // namespace tessarin::platform
