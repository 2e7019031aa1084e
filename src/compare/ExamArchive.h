#pragma once

#include "store/Status.h"

#include <QDateTime>
#include <QList>
#include <QString>

namespace tessarin {

class Database;
class Session;

// Past exams kept beside data.dat: each archive is a consistent copy of the
// database (same key) in the folder "历次考试", named after the exam, with the
// exam's name and the time of archiving stored in the copy itself (Kscdb).

// The folder of archived exams in the data folder (it may not exist yet).
QString archiveFolder(const Session &session);
// Where the archive `name` lies (whether or not it exists).
QString archivePath(const Session &session, const QString &name);

// Refuses a name that cannot be a file name everywhere: empty, a path
// separator or a character Windows does not allow, a device name (CON, NUL,
// COM1 …), "." and "..", a name ending in a dot or a blank, or too long.
Status checkArchiveName(const QString &name);

// Writes the archive `name` from the open database. An existing archive of
// that name is replaced only with `replace`; otherwise the refusal says so
// (archiveExistsMessage). The copy is complete before it takes the name.
Status archiveExam(Session &session, const QString &name, bool replace,
                   const QDateTime &time = QDateTime::currentDateTime());
QString archiveExistsMessage(const QString &name);

// The name and time stored in an archive; a plain backup has neither, and
// its file name and modification time stand in for them.
struct ExamLabel
{
    QString name;
    QDateTime time;
};
ExamLabel readExamLabel(Database &db, const QString &path);

struct ArchivedExam
{
    QString name;
    QString path;
    QDateTime time;
    int students = -1; // rows of Fszb; -1 when the file could not be read
    int subjects = -1; // rows of Kmszb
    QString problem;   // why the file could not be read
};
// Every archive in the folder, oldest first. Each file is opened read-only.
QList<ArchivedExam> listArchives(const Session &session);

// The exam a command line names: an existing file path, or else an archive
// name. The refusal says that neither exists.
Status resolveExam(const Session &session, const QString &nameOrFile, QString *path);

} // namespace tessarin
