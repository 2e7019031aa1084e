// One desktop program per data folder; a lock left by a program that ended
// is taken over.
#include "app/InstanceLock.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace tessarin;

namespace {

TEST(InstanceLock, ASecondStartOnTheSameFolderIsRefusedUntilTheFirstEnds)
{
    QTemporaryDir dir;
    QTemporaryDir otherDir;
    auto first = std::make_unique<InstanceLock>(dir.path());
    ASSERT_TRUE(first->tryLock());
    InstanceLock second(dir.path());
    EXPECT_FALSE(second.tryLock());
    EXPECT_EQ(InstanceLock::heldMessage(), "本系统已经打开了这个数据文件夹。");
    InstanceLock elsewhere(otherDir.path());
    EXPECT_TRUE(elsewhere.tryLock()) << "another folder is another program's";
    first.reset();
    EXPECT_TRUE(second.tryLock());
}

TEST(InstanceLock, ALockLeftByAProgramThatEndedIsTakenOver)
{
    QTemporaryDir dir;
    {
        InstanceLock crashed(dir.path());
        ASSERT_TRUE(crashed.tryLock());
        // What a killed program leaves: its lock file, naming a process that is gone.
        QFile copy(QDir(dir.path()).filePath("tessarin.lock"));
        ASSERT_TRUE(copy.copy(QDir(dir.path()).filePath("left.lock")));
    }
    QFile left(QDir(dir.path()).filePath("left.lock"));
    ASSERT_TRUE(left.open(QIODevice::ReadOnly));
    QList<QByteArray> lines = left.readAll().split('\n');
    left.close();
    lines[0] = "999999999"; // no such process
    QFile lock(QDir(dir.path()).filePath("tessarin.lock"));
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    lock.write(lines.join('\n'));
    lock.close();
    InstanceLock next(dir.path());
    EXPECT_TRUE(next.tryLock());
}

} // namespace
