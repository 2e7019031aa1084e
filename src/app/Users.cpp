/*
 * Reads and changes the rows of Yhb for the user windows. The two load functions put rowid in
 * front of the other columns, and that number is what remove and changePassword use to hit one
 * exact row. Passwords pass through hashPassword before they are stored and are compared with
 * verifyPassword.
 */
#include "app/Users.h"

#include "store/Database.h"
#include "store/PasswordHash.h"

namespace tessarin::users {

QStringList offeredTypes()
{
    return {QStringLiteral("sys"), QStringLiteral("admin"), QStringLiteral("user")};
}

Status loadAll(Database &db, RecordSet *rows)
{
    // SQLite leaves the implicit rowid out of *, so it is asked for by name.
    return db.query(QStringLiteral("SELECT rowid AS rowid, * FROM Yhb ORDER BY rowid"), {}, rows);
}

Status loadByName(Database &db, const QString &name, RecordSet *rows)
{
    return db.query(QStringLiteral("SELECT rowid AS rowid, * FROM Yhb WHERE 用户名称 = ? ORDER BY rowid"), {name},
                    rows);
}

Status add(Database &db, const QString &name, const QString &password, const QString &type)
{
    // The count and the insert share one transaction, so the number is worked out from the same
    // state the row is added to.
    Transaction tx(db);
    if (!tx.status())
        return tx.status();
    RecordSet count;
    if (Status s = db.query(QStringLiteral("SELECT count(*) FROM Yhb"), {}, &count); !s)
        return s;
    // The count is taken with the new row already started (+1), then one is added.
    const qlonglong id = count.value(0, 0).toLongLong() + 2;
    // With only the default account stored, whose 用户ID is 1, the next user gets 1 + 2 = 3.
    // Deleting rows lowers the count, so a number can come up again.
    if (Status s = db.exec(QStringLiteral("INSERT INTO Yhb(用户ID, 用户名称, 用户密码, 用户类型) VALUES (?, ?, ?, ?)"),
                           {QString::number(id), name, hashPassword(password), type});
        !s)
        return s;
    return tx.commit();
}

Status remove(Database &db, qint64 rowid)
{
    return db.exec(QStringLiteral("DELETE FROM Yhb WHERE rowid = ?"), {rowid});
}

Status changePassword(Database &db, const QString &name, const QString &oldPassword, const QString &newPassword,
                      const QString &confirmation)
{
    RecordSet rows;
    if (Status s = loadByName(db, name, &rows); !s)
        return s;
    // Names need not be unique: the row whose password the user knows is the
    // row they logged in with, as the login takes the first row that matches.
    int match = -1;
    // An empty old password skips the loop and leaves match at -1. A name without rows ends the
    // same way, so both get the message for a wrong password.
    for (int i = 0; i < rows.rowCount() && match < 0 && !oldPassword.isEmpty(); ++i) {
        if (verifyPassword(oldPassword, rows.text(i, QStringLiteral("用户密码"))))
            match = i;
    }
    if (match < 0)
        return Status::failure(QStringLiteral("旧密码为空或不正确！"));
    if (newPassword.isEmpty() || confirmation.isEmpty())
        return Status::failure(QStringLiteral("新密码不能为空或两次输入的不一致！"));
    if (newPassword != confirmation)
        return Status::failure(QStringLiteral("两次输入的新密码不一致！"));
    // Column 0 of loadByName is the rowid, so only the matched row changes even when several rows
    // share the name.
    return db.exec(QStringLiteral("UPDATE Yhb SET 用户密码 = ? WHERE rowid = ?"),
                   {hashPassword(newPassword), rows.value(match, 0)});
}

} // namespace tessarin::users
