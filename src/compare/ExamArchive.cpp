/*
 * Keeps copies of exam databases in a folder under the session's data directory and finds them
 * again. Saving checks the name, clears leftover temporaries, and has the backup routine write a
 * label table into the copy. Listing and resolving go by file name, while the label supplies the
 * stored time. Names and paths are tied together by archivePath(), so a name should pass
 * checkArchiveName() before it is turned into a path.
 */
#include "compare/ExamArchive.h"

#include "store/Database.h"
#include "store/FileReplace.h"
#include "store/Maintenance.h"
#include "store/Session.h"
#include "store/TableLayout.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace tessarin {

namespace {

const QString kFolder = QStringLiteral("历次考试");
const QString kSuffix = QStringLiteral(".dat");
const QString kTimeFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");
constexpr int kMaxNameLength = 50;

TableLayout labelLayout()
{
    return TableLayout::parse(QStringLiteral("Kscdb"), QStringLiteral("考试名称 varchar(50),存档时间 varchar(19)"));
}

Status writeLabel(Database &copy, const QString &name, const QDateTime &time)
{
    // Creating the table and inserting its row form one transaction; each early return leaves
    // before the commit. The table is recreated because the copied database may already carry a
    // label.
    Transaction tx(copy);
    if (Status s = recreateTable(copy, labelLayout()); !s)
        return s;
    if (Status s = copy.exec(QStringLiteral("INSERT INTO Kscdb (考试名称, 存档时间) VALUES (?, ?)"),
                             {name, time.toString(kTimeFormat)});
        !s)
        return s;
    return tx.commit();
}

int countRows(Database &db, const QString &table)
{
    // No table counts as 0 rows, while a failed query gives -1, so the caller can tell an empty
    // exam from an unreadable one. The table name goes into the SQL unquoted and must be a plain
    // identifier.
    if (!db.tableExists(table))
        return 0;
    RecordSet rows;
    if (!db.query(QStringLiteral("SELECT count(*) FROM ") + table, {}, &rows) || rows.isEmpty())
        return -1;
    return rows.value(0, 0).toInt();
}

bool isDeviceName(const QString &name)
{
    // Windows takes these as devices, with or without an extension.
    static const QRegularExpression device(QStringLiteral("^(CON|PRN|AUX|NUL|COM[0-9]|LPT[0-9])(\\..*)?$"),
                                           QRegularExpression::CaseInsensitiveOption);
    // "nul" and "COM1.a" match, "COM10" and "console" do not: the pattern is anchored and allows
    // only a dot after the device name.
    return device.match(name).hasMatch();
}

} // namespace

QString archiveFolder(const Session &session)
{
    return QDir(session.dataDir()).filePath(kFolder);
}

QString archivePath(const Session &session, const QString &name)
{
    return QDir(archiveFolder(session)).filePath(name + kSuffix);
}

Status checkArchiveName(const QString &name)
{
    auto refuse = [&](const QString &why) {
        return Status::failure(QStringLiteral("考试名称“%1”不能用作文件名：%2").arg(name, why));
    };
    if (name.trimmed().isEmpty())
        return Status::failure(QStringLiteral("请输入考试名称！"));
    // size() counts UTF-16 units, so a character outside the basic plane counts as two.
    if (name.size() > kMaxNameLength)
        return refuse(QStringLiteral("最多 %1 个字符。").arg(kMaxNameLength));
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\'))
            return refuse(QStringLiteral("不能含有路径分隔符 / 或 \\。"));
        if (c.unicode() < 0x20 || QStringLiteral("<>:\"|?*").contains(c))
            return refuse(QStringLiteral("不能含有控制字符或 < > : \" | ? *。"));
    }
    // Tested before the trailing dot, which both names also have, so that they get their own
    // message.
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return refuse(QStringLiteral("这是保留的名称。"));
    if (name.endsWith(QLatin1Char('.')) || name.endsWith(QLatin1Char(' ')) || name.startsWith(QLatin1Char(' ')))
        return refuse(QStringLiteral("不能以空格开头，也不能以句点或空格结尾。"));
    if (isDeviceName(name))
        return refuse(QStringLiteral("这是 Windows 保留的设备名。"));
    return Status::success();
}

QString archiveExistsMessage(const QString &name)
{
    return QStringLiteral("已经有名为“%1”的存档考试，要覆盖它吗?").arg(name);
}

Status archiveExam(Session &session, const QString &name, bool replace, const QDateTime &time)
{
    if (Status s = checkArchiveName(name); !s)
        return s;
    const QString path = archivePath(session, name);
    // The message is worded as a question, so a caller can show it and call again with `replace`
    // set.
    if (QFileInfo::exists(path) && !replace)
        return Status::failure(archiveExistsMessage(name));
    if (!QDir().mkpath(archiveFolder(session)))
        return Status::failure(
            QStringLiteral("不能建立文件夹“%1”！").arg(QDir::toNativeSeparators(archiveFolder(session))));
    // An archive that was being written when the program was killed left its
    // temporary beside the others.
    removeStaleTemporaries(archiveFolder(session));
    // The label is written through the callback into the copy, not into the session's own
    // database.
    return backupDatabaseWith(session, path, [&](Database &copy) { return writeLabel(copy, name, time); });
}

ExamLabel readExamLabel(Database &db, const QString &path)
{
    const QFileInfo file(path);
    // File name and modification time are the fallback. Name and time are then replaced
    // separately, so a label with an unreadable time still supplies its name.
    ExamLabel label{file.completeBaseName(), file.lastModified()};
    RecordSet rows;
    if (db.tableExists(QStringLiteral("Kscdb")) &&
        db.query(QStringLiteral("SELECT 考试名称, 存档时间 FROM Kscdb"), {}, &rows) && !rows.isEmpty()) {
        if (!rows.text(0, 0).isEmpty())
            label.name = rows.text(0, 0);
        const QDateTime stored = QDateTime::fromString(rows.text(0, 1), kTimeFormat);
        if (stored.isValid())
            label.time = stored;
    }
    return label;
}

QList<ArchivedExam> listArchives(const Session &session)
{
    QList<ArchivedExam> archives;
    const QFileInfoList files =
        QDir(archiveFolder(session)).entryInfoList({QStringLiteral("*") + kSuffix}, QDir::Files, QDir::Name);
    for (const QFileInfo &file : files) {
        ArchivedExam exam;
        // Taken from the file and not from the label, because archivePath() builds the path from
        // this name. A file renamed by hand can still be resolved as listed.
        exam.name = file.completeBaseName();
        exam.path = file.absoluteFilePath();
        exam.time = file.lastModified();
        Status opened;
        std::unique_ptr<Database> db =
            Database::open(exam.path, session.settings().databaseKey, &opened, Database::OpenMode::ReadOnly);
        if (!db) {
            // A file that cannot be opened stays in the list with the reason and its modification
            // time.
            exam.problem = opened.message();
        } else {
            exam.time = readExamLabel(*db, exam.path).time;
            exam.students = countRows(*db, QStringLiteral("Fszb"));
            exam.subjects = countRows(*db, QStringLiteral("Kmszb"));
        }
        archives.append(exam);
    }
    // Oldest first; archives with equal times keep the name order of the directory listing.
    std::stable_sort(archives.begin(), archives.end(),
                     [](const ArchivedExam &a, const ArchivedExam &b) { return a.time < b.time; });
    return archives;
}

Status resolveExam(const Session &session, const QString &nameOrFile, QString *path)
{
    // An existing file takes precedence over an archive of the same name; a relative path is
    // resolved against the working directory.
    if (QFileInfo(nameOrFile).isFile()) {
        *path = QFileInfo(nameOrFile).absoluteFilePath();
        return Status::success();
    }
    // The name is checked before the path is built, so text containing separators is never joined
    // to the archive folder.
    if (checkArchiveName(nameOrFile) && QFileInfo(archivePath(session, nameOrFile)).isFile()) {
        *path = archivePath(session, nameOrFile);
        return Status::success();
    }
    return Status::failure(QStringLiteral("没有名为“%1”的存档考试，也没有这个文件！").arg(nameOrFile));
}

} // namespace tessarin
