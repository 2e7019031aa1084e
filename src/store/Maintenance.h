#pragma once

#include "store/Status.h"

#include <QByteArray>
#include <QString>

#include <functional>

namespace tessarin {

class Database;
class Session;

// Called after each step of a whole-file operation with the step's name;
// returning false stops the operation on the spot, without any cleanup, the way
// a killed program would. Tests use it to prove that data.dat survives an
// interruption between any two steps.
using MaintenanceStepHook = std::function<bool(const QString &step)>;

// The copy of data.dat that a restore keeps beside it, in the data folder.
QString restoreSafetyCopyName();

// Opens `path` with `key` and checks that it holds this system's base tables
// with their columns. The message says why a file is not one of ours.
Status checkSystemDatabase(const QString &path, const QByteArray &key);
// The same check on a file already open (`path` names it in the message).
Status checkSystemTables(Database &db, const QString &path);

// Replaces data.dat by a new file holding only the empty base tables. The new
// file is built beside it and swapped in, so data.dat is never missing.
Status reinitializeDatabase(Session &session, const MaintenanceStepHook &hook = {});

// Whether `target` may receive a copy of the database: not the live data.dat
// itself and not a folder. Asked before the overwrite question.
Status checkCopyTarget(const Session &session, const QString &target);

// Writes a consistent copy of the open database to `target` with the same key,
// while the program keeps running; an existing `target` is replaced only when
// the copy is complete. The live data.dat itself cannot be the target.
Status backupDatabase(Session &session, const QString &target, const MaintenanceStepHook &hook = {});

// Run on a finished copy, open with the key, before it takes its name.
using CopyFinish = std::function<Status(Database &copy)>;
// A backup that `finish` completes (an archive writes its name and time into
// the copy): when it fails, nothing is left under `target`.
Status backupDatabaseWith(Session &session, const QString &target, const CopyFinish &finish,
                          const MaintenanceStepHook &hook = {});

// As a backup: the copy is written afresh, so it holds no free pages left by
// deleted rows and is as small as the data allow. data.dat is unchanged.
Status compactDatabase(Session &session, const QString &target, const MaintenanceStepHook &hook = {});

// Replaces data.dat by the database in `source` after checking that it is one
// of this system's databases with the same key; anything else is refused and
// data.dat stays as it was. The current data.dat is kept as
// restoreSafetyCopyName() beside it (its full path in `*safetyCopy`).
Status restoreDatabase(Session &session, const QString &source, QString *safetyCopy = nullptr,
                       const MaintenanceStepHook &hook = {});

} // namespace tessarin
