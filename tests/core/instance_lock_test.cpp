// One desktop program per data folder; a lock left by a program that ended
// is taken over.
#include "app/InstanceLock.h"

#include <QCoreApplication>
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

// What a killed program leaves: its lock file, naming a process that is gone,
// or one whose id the system has since given to this very program.
TEST(InstanceLock, ALockLeftByAProgramThatEndedIsTakenOver)
{
    const struct
    {
        const char *left;
        QByteArray pid;
    } cases[] = {
        {"by a process that is gone", "999999999"},
        {"by an earlier program with this program's id", QByteArray::number(QCoreApplication::applicationPid())},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.left);
        QTemporaryDir dir;
        {
            InstanceLock crashed(dir.path());
            ASSERT_TRUE(crashed.tryLock());
            QFile copy(QDir(dir.path()).filePath("tessarin.lock"));
            ASSERT_TRUE(copy.copy(QDir(dir.path()).filePath("left.lock")));
        }
        QFile left(QDir(dir.path()).filePath("left.lock"));
        ASSERT_TRUE(left.open(QIODevice::ReadOnly));
        QList<QByteArray> lines = left.readAll().split('\n');
        left.close();
        lines[0] = c.pid;
        QFile lock(QDir(dir.path()).filePath("tessarin.lock"));
        ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
        lock.write(lines.join('\n'));
        lock.close();
        InstanceLock next(dir.path());
        EXPECT_TRUE(next.tryLock());
        // Held now: a second start is refused, though it has the same id.
        InstanceLock second(dir.path());
        EXPECT_FALSE(second.tryLock());
    }
}

} // namespace
