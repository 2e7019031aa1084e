#pragma once

#include "store/RecordSet.h"
#include "store/Status.h"

#include <QString>

namespace tessarin {

class Database;

// The users table Yhb as the user windows see it. Rows are told apart by their
// rowid: user names need not be unique and 用户ID is only a running number.
namespace users {

// The user types offered; any other text is stored as typed.
QStringList offeredTypes();

// Every row of Yhb in stored order, with its rowid in the first column "rowid".
Status loadAll(Database &db, RecordSet *rows);

// Adds a user with a hashed password. 用户ID is the number of rows counted once
// the new row has been started, plus one. A name or type longer than its
// column is refused with a message that names the column.
Status add(Database &db, const QString &name, const QString &password, const QString &type);

// Deletes exactly the row with this rowid (nothing when it is gone already).
Status remove(Database &db, qint64 rowid);

// The rows of one user name, in stored order, with their rowid first.
Status loadByName(Database &db, const QString &name, RecordSet *rows);

// Changes the password of `name`: the old password must match one of the
// user's rows exactly (letter case included), the new one must be given twice.
// Refusals carry the window's messages. The remember flag is left as it was.
Status changePassword(Database &db, const QString &name, const QString &oldPassword, const QString &newPassword,
                      const QString &confirmation);

} // namespace users
} // namespace tessarin
