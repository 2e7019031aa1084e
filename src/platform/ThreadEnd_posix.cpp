#include "platform/ThreadEnd.h"

namespace tessarin::platform {

// The C library destroys a thread's thread_local objects before it releases
// their storage: nothing to arrange.
extern "C" const int tessarin_thread_end_anchor = 1;

} // namespace tessarin::platform
