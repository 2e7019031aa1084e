#pragma once

namespace tessarin::platform {

// How a thread's thread_local objects end: their destructors run while the
// storage they live in is still the thread's, on every system.
//
// mingw-w64 keeps a thread_local in storage that libgcc hands out per thread
// and frees at the thread's end, and libstdc++ queues its destructor; both are
// winpthreads key destructors, run in the order the keys were made. The key
// made first is the one of whatever touches a thread_local first, usually
// libgcc's, and the destructors then run on freed storage. Qt keeps the stack
// of its regular expressions in such an object, so every thread that matched
// one freed a stale pointer as it ended; the crash, swallowed by the loader,
// left a lock taken, and the program hung on its way out.
//
// The Windows side queues a destructor before any other constructor of the
// program runs (tessarin_core makes every program link it), which makes
// libstdc++'s key the first. POSIX systems need nothing. The symbol only
// anchors that file.
extern "C" const int tessarin_thread_end_anchor;

} // namespace tessarin::platform
