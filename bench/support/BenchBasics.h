// What every benchmark program shares, with the core alone: stopping on the
// first failure, a stopwatch, the process's own cpu time and its peak memory.
#pragma once

#include "store/Status.h"

#include <QElapsedTimer>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>

namespace tessarin::bench {

// A benchmark has nothing to measure after a failure: it says what failed and ends.
inline void check(const Status &s, const char *what)
{
    if (!s) {
        std::fprintf(stderr, "%s: %s\n", what, qPrintable(s.message()));
        std::exit(1);
    }
}

// The wall time of `work`, in seconds.
inline double timed(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e9;
}

// The cpu time of the whole process so far (every thread), in seconds; unlike
// wall time it does not count waiting for a busy machine.
inline double cpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// The process's peak resident memory so far, in MB.
inline double peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

} // namespace tessarin::bench
