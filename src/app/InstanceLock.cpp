#include "app/InstanceLock.h"

#include <QCoreApplication>
#include <QDir>
#include <QLockFile>
#include <QMutex>
#include <QSet>
#include <QSysInfo>

namespace tessarin {

namespace {

// The lock files this process holds. A lock file that names this process is
// one of them, or was left by an earlier program that had the same process
// id: the system hands ids out again (after a restart, and Wine after its
// server's), and the lock would then look held by a running Tessarin.
QMutex heldHereMutex;
QSet<QString> heldHere;

} // namespace

InstanceLock::InstanceLock(const QString &dataDir)
    : m_path(QDir(dataDir).filePath(QStringLiteral("tessarin.lock")))
    , m_lock(std::make_unique<QLockFile>(m_path))
{
    // A program may run for days: only a lock whose program has ended is stale.
    m_lock->setStaleLockTime(0);
}

InstanceLock::~InstanceLock()
{
    if (m_lock->isLocked()) {
        const QMutexLocker locker(&heldHereMutex);
        heldHere.remove(m_path);
    }
}

bool InstanceLock::tryLock()
{
    if (!m_lock->tryLock(0)) {
        if (m_lock->error() != QLockFile::LockFailedError)
            return true;
        if (!leftByAnEarlierProgramWithOurId())
            return false;
        m_lock->removeStaleLockFile();
        if (!m_lock->tryLock(0))
            return m_lock->error() != QLockFile::LockFailedError;
    }
    const QMutexLocker locker(&heldHereMutex);
    heldHere.insert(m_path);
    return true;
}

bool InstanceLock::leftByAnEarlierProgramWithOurId() const
{
    qint64 pid = 0;
    QString host;
    QString program;
    if (!m_lock->getLockInfo(&pid, &host, &program))
        return false;
    // The lock names the machine as Qt does: by COMPUTERNAME on Windows, by
    // its host name elsewhere.
    const bool thisMachine =
        host.isEmpty() || host == QSysInfo::machineHostName() || host == qEnvironmentVariable("COMPUTERNAME");
    if (pid != QCoreApplication::applicationPid() || !thisMachine)
        return false;
    const QMutexLocker locker(&heldHereMutex);
    return !heldHere.contains(m_path);
}

QString InstanceLock::heldMessage()
{
    return QStringLiteral("本系统已经打开了这个数据文件夹。");
}

} // namespace tessarin
