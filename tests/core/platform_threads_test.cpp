// A thread's thread_local objects end while the thread's storage is its own,
// for the threads of Qt and of the standard library alike, and a thread that
// matched a regular expression ends cleanly (Qt keeps that match's stack in a
// thread_local object). Work moved to a helper thread with its caller's
// floating-point control computes long doubles as its caller would.
#include "platform/FloatingPointControl.h"

#include <QDeadlineTimer>
#include <QRegularExpression>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

namespace {

std::atomic<int> seenAtEnd{-1};
thread_local int markerOfThisThread = 0;

// Records, as it is destroyed, its own value and the marker its thread set:
// 4207 when both are still the thread's, something else when the storage has
// already been released (the marker then reads as a fresh 0).
struct EndProbe
{
    int value = 0;
    ~EndProbe() { seenAtEnd = value * 100 + markerOfThisThread; }
};

void touchThreadLocals()
{
    static thread_local EndProbe probe;
    probe.value = 42;
    markerOfThisThread = 7;
    const QRegularExpression code(QStringLiteral("^(\\d+)-(\\S+)$"));
    EXPECT_TRUE(code.match(QStringLiteral("2026-期末")).hasMatch());
}

TEST(ThreadEnd, ThreadLocalObjectsAreDestroyedBeforeTheirStorageIsReleased)
{
    const std::function<void(void (*)())> runners[] = {
        [](void (*work)()) {
            std::unique_ptr<QThread> thread(QThread::create(work));
            thread->start();
            ASSERT_TRUE(thread->wait());
        },
        [](void (*work)()) { std::thread(work).join(); },
    };
    int runner = 0;
    for (const auto &run : runners) {
        SCOPED_TRACE(runner++ == 0 ? "QThread" : "std::thread");
        seenAtEnd = -1;
        run(touchThreadLocals);
        // On Linux a QThread's wait() can return before the thread's
        // thread_local objects are gone: wait for the destructor to report.
        for (QDeadlineTimer deadline(10000); seenAtEnd == -1 && !deadline.hasExpired();)
            QThread::msleep(1);
        EXPECT_EQ(seenAtEnd.load(), 4207);
    }
}

// Whether 1 + 2⁻⁶⁰ is told from 1: only at the x87 unit's full precision.
bool fullPrecision()
{
    volatile long double one = 1;
    volatile long double tiny = std::ldexp(1.0L, -60);
    return one + tiny != one;
}

TEST(FloatingPointControl, AHelperThreadComputesLongDoublesAsItsCallerDoes)
{
#if defined(__i386__) || defined(__x86_64__)
    if (!fullPrecision())
        GTEST_SKIP() << "this thread does not run long doubles at full precision";
    const tessarin::platform::FloatingPointControl control = tessarin::platform::FloatingPointControl::current();
    bool atDouble = true, carried = false;
    std::thread([&] {
        // As Windows starts a thread: the x87 unit at double precision.
        std::uint16_t word = 0;
        asm volatile("fnstcw %0" : "=m"(word));
        word = std::uint16_t((word & ~0x300) | 0x200);
        asm volatile("fldcw %0" : : "m"(word));
        atDouble = !fullPrecision();
        control.apply();
        carried = fullPrecision();
    }).join();
    EXPECT_TRUE(atDouble);
    EXPECT_TRUE(carried);
#else
    GTEST_SKIP() << "long double has no precision control here";
#endif
}

} // namespace
