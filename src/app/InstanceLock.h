#pragma once

#include <QString>

#include <memory>

class QLockFile;

namespace tessarin {

// One desktop program per data folder: a second start on the same folder
// would open a second window on the same file. Held while the program runs;
// a lock left by a program that ended without removing it (a crash) is taken
// over, also when that program had the process id this one has now. The
// batch tool takes no lock and keeps working beside the window.
class InstanceLock
{
  public:
    explicit InstanceLock(const QString &dataDir);
    ~InstanceLock();
    InstanceLock(const InstanceLock &) = delete;
    InstanceLock &operator=(const InstanceLock &) = delete;

    // False only when another running program holds the folder. A folder
    // without a lock file of its own (not writable) is left to the start-up,
    // which reports it.
    bool tryLock();

    // "本系统已经打开了这个数据文件夹。"
    static QString heldMessage();

  private:
    bool leftByAnEarlierProgramWithOurId() const;

    QString m_path;
    std::unique_ptr<QLockFile> m_lock;
};

} // namespace tessarin
