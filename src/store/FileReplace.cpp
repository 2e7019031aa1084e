/*
 * Puts a new file in the place of another by way of a temporary beside the target: picking an
 * unused name, copying with a flush to disk, swapping, and deleting leftovers. The functions share
 * no state, only the name form "<target>.<random>.part", which temporarySibling makes and
 * removeStaleTemporaries recognizes. Operations that can fail return a Status whose sentence shows
 * the path with native separators.
 */
#include "store/FileReplace.h"

#include "platform/AtomicReplace.h"
#include "platform/QtPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

namespace tessarin {

namespace {

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

QString reasonOf(const platform::FileOutcome &outcome)
{
    return platform::fromUtf8(outcome.detail);
}

} // namespace

QString fileInUseMessage(const QString &path)
{
    return QStringLiteral(
               "文件“%1”正被另一个程序打开，不能替换！请先在那个程序（例如 Excel）中关闭这个文件，再试一次。")
        .arg(native(path));
}

QString saveFailureReason(const QString &path, const QString &errorString)
{
    // The file is tested now, after the failure: if the other program has let go meanwhile, the
    // caller's own error text is returned.
    return platform::heldOpenElsewhere(platform::filesystemPath(path)) ? fileInUseMessage(path) : errorString;
}

QString temporarySibling(const QString &path)
{
    for (;;) {
        // The name is only tested, not reserved. A 64-bit number takes at most 13 digits in base
        // 36, the limit the cleanup pattern relies on.
        const QString candidate = path + QLatin1Char('.') +
                                  QString::number(QRandomGenerator::global()->generate64(), 36) +
                                  QStringLiteral(".part");
        if (!QFileInfo::exists(candidate))
            return candidate;
    }
}

Status syncFile(const QString &path)
{
    if (const platform::FileOutcome flushed = platform::flushFile(platform::filesystemPath(path)); !flushed)
        return Status::failure(QStringLiteral("文件“%1”不能写入磁盘：%2").arg(native(path), reasonOf(flushed)));
    return Status::success();
}

// An existing target is refused, never overwritten. A failure after the target is created leaves
// the partial file for the caller to remove.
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
        // An empty read before the end is an error; going on would loop forever.
        if (buffer.isEmpty())
            return Status::failure(QStringLiteral("不能读取文件“%1”：%2").arg(native(from), source.errorString()));
        if (target.write(buffer) != buffer.size())
            return Status::failure(
                QStringLiteral("不能写入文件“%1”（磁盘已满或没有写入权限）：%2").arg(native(to), target.errorString()));
    }
    // Empties Qt's own buffer first, since syncFile works by path and cannot see bytes still held
    // there.
    if (!target.flush())
        return Status::failure(QStringLiteral("文件“%1”不能写入磁盘：%2").arg(native(to), target.errorString()));
    target.close();
    return syncFile(to);
}

Status replaceFile(const QString &from, const QString &to)
{
    const platform::FileOutcome replaced =
        platform::replaceFile(platform::filesystemPath(from), platform::filesystemPath(to));
    switch (replaced.kind) {
    case platform::FileOutcome::Kind::Done:
        return Status::success();
    case platform::FileOutcome::Kind::InUse:
        return Status::failure(fileInUseMessage(to));
    case platform::FileOutcome::Kind::Denied:
        return Status::failure(QStringLiteral("不能替换文件“%1”：没有写入这个文件或它所在文件夹的权限（%2）。")
                                   .arg(native(to), reasonOf(replaced)));
    case platform::FileOutcome::Kind::Failed:
        break;
    }
    return Status::failure(QStringLiteral("不能用新文件替换“%1”：%2").arg(native(to), reasonOf(replaced)));
}

// Neither age nor owner is checked, so call it only while no temporary in this folder is in use.
void removeStaleTemporaries(const QString &folder)
{
    // "<target>.<random>.part", the random part in base 36 (see temporarySibling).
    static const QRegularExpression pattern(QStringLiteral("^.+\\.[0-9a-z]{1,13}\\.part(-journal|-wal|-shm)?$"));
    const QDir dir(folder);
    // The glob only narrows the list: "a.db.k3x9.part-wal" passes both tests, while "a.part" lacks
    // the random piece and stays.
    for (const QString &name : dir.entryList({QStringLiteral("*.part*")}, QDir::Files | QDir::Hidden)) {
        if (pattern.match(name).hasMatch())
            QFile::remove(dir.filePath(name));
    }
}

// SQLite's side files go too; a missing one merely makes remove return false, which is ignored.
void removeTemporary(const QString &path)
{
    QFile::remove(path);
    QFile::remove(path + QStringLiteral("-journal"));
    QFile::remove(path + QStringLiteral("-wal"));
    QFile::remove(path + QStringLiteral("-shm"));
}

} // namespace tessarin
