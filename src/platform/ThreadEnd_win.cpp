#include "platform/ThreadEnd.h"

// libstdc++'s own, from its DLL, where Qt's and every other DLL's thread_local
// destructors are queued. The mingw-w64 runtime has one of its own that a
// program may link in its place (the desktop program does, through Qt's
// entry-point library); calling that one would leave libstdc++'s key unmade.
extern "C" __declspec(dllimport) int __cxa_thread_atexit(void (*destructor)(void *), void *object, void *module);

namespace tessarin::platform {

extern "C" const int tessarin_thread_end_anchor = 1;

namespace {

void nothing(void *) {}
int queuedObject;

// Runs before every other constructor of the program, and the libraries'
// own initialisation touches no thread_local: no key exists yet. The queued
// entry belongs to the main thread and does nothing when it ends.
struct DestructorsFirst
{
    DestructorsFirst() { __cxa_thread_atexit(nothing, &queuedObject, nullptr); }
};
__attribute__((init_priority(101))) DestructorsFirst destructorsFirst;

} // namespace

} // namespace tessarin::platform
