#include "app/InstanceLock.h"

#include <QDir>
#include <QLockFile>

namespace tessarin {

InstanceLock::InstanceLock(const QString &dataDir)
    : m_lock(std::make_unique<QLockFile>(QDir(dataDir).filePath(QStringLiteral("tessarin.lock"))))
{
    // A program may run for days: only a lock whose program has ended is stale.
    m_lock->setStaleLockTime(0);
}

InstanceLock::~InstanceLock() = default;

bool InstanceLock::tryLock()
{
    if (m_lock->tryLock(0))
        return true;
    return m_lock->error() != QLockFile::LockFailedError;
}

QString InstanceLock::heldMessage()
{
    return QStringLiteral("本系统已经打开了这个数据文件夹。");
}

} // namespace tessarin
