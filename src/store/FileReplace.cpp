#include "store/FileReplace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace tessarin {

namespace {

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// A rename is only durable once the folder that records it is flushed.
void syncFolder(const QString &folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return;
    (void)::fsync(fd);
    ::close(fd);
}

} // namespace

QString temporarySibling(const QString &path)
{
    for (;;) {
        const QString candidate = path + QLatin1Char('.') +
                                  QString::number(QRandomGenerator::global()->generate64(), 36) +
                                  QStringLiteral(".part");
        if (!QFileInfo::exists(candidate))
            return candidate;
    }
}

Status syncFile(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0 || ::fsync(fd) != 0) {
        const QString reason = systemError();
        if (fd >= 0)
            ::close(fd);
        return Status::failure(QStringLiteral("文件“%1”不能写入磁盘：%2").arg(native(path), reason));
    }
    ::close(fd);
    return Status::success();
}

Status copyFileSynced(const QString &from, const QString &to)
{
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly))
        return Status::failure(QStringLiteral("不能读取文件“%1”：%2").arg(native(from), source.errorString()));
    QFile target(to);
    if (!target.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return Status::failure(QStringLiteral("不能建立文件“%1”：%2").arg(native(to), target.errorString()));
    QByteArray buffer;
    while (!source.atEnd()) {
        buffer = source.read(1 << 20);
        if (buffer.isEmpty())
            return Status::failure(QStringLiteral("不能读取文件“%1”：%2").arg(native(from), source.errorString()));
        if (target.write(buffer) != buffer.size())
            return Status::failure(
                QStringLiteral("不能写入文件“%1”（磁盘已满或没有写入权限）：%2").arg(native(to), target.errorString()));
    }
    if (!target.flush() || ::fsync(target.handle()) != 0)
        return Status::failure(QStringLiteral("文件“%1”不能写入磁盘：%2").arg(native(to), target.errorString()));
    return Status::success();
}

Status replaceFile(const QString &from, const QString &to)
{
    // QFile::rename refuses an existing target; rename(2) replaces it atomically.
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        return Status::failure(QStringLiteral("不能用新文件替换“%1”：%2").arg(native(to), systemError()));
    syncFolder(QFileInfo(to).absolutePath());
    return Status::success();
}

void removeStaleTemporaries(const QString &folder)
{
    // "<target>.<random>.part", the random part in base 36 (see temporarySibling).
    static const QRegularExpression pattern(QStringLiteral("^.+\\.[0-9a-z]{1,13}\\.part(-journal|-wal|-shm)?$"));
    const QDir dir(folder);
    for (const QString &name : dir.entryList({QStringLiteral("*.part*")}, QDir::Files | QDir::Hidden)) {
        if (pattern.match(name).hasMatch())
            QFile::remove(dir.filePath(name));
    }
}

void removeTemporary(const QString &path)
{
    QFile::remove(path);
    QFile::remove(path + QStringLiteral("-journal"));
    QFile::remove(path + QStringLiteral("-wal"));
    QFile::remove(path + QStringLiteral("-shm"));
}

} // namespace tessarin
