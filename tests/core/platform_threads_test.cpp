// A thread's thread_local objects end while the thread's storage is its own,
// for the threads of Qt and of the standard library alike, and a thread that
// matched a regular expression ends cleanly (Qt keeps that match's stack in a
// thread_local object).
#include <QDeadlineTimer>
#include <QRegularExpression>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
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

} // namespace
