#include "platform/ThreadEnd.h"

#include <cxxabi.h>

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
    DestructorsFirst() { __cxxabiv1::__cxa_thread_atexit(nothing, &queuedObject, nullptr); }
};
__attribute__((init_priority(101))) DestructorsFirst destructorsFirst;

} // namespace

} // namespace tessarin::platform
