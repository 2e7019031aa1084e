/*
 * Gets the store ready before anyone logs in and collects what the login has to show. prepareStore
 * clears leftovers, has createDataFile make the file if it is missing, opens the connection and
 * then works on Yhb through the session's database. A failed Status ends the run at once, so a
 * later step can count on the earlier ones, and *result may then be only partly filled.
 */
#include "app/Startup.h"

#include "store/BaseSchema.h"
#include "store/FileReplace.h"
#include "store/PasswordHash.h"
#include "store/Session.h"

#include <QFileInfo>

namespace tessarin {

Status createDataFile(Session &session)
{
    // The file is created by path and key, not through the session, so the session lets go of its
    // connection first and opens a new one on the finished file.
    session.closeConnection();
    if (Status s = createDatabase(session.databasePath(), session.settings().databaseKey); !s)
        return s;
    if (Status s = session.openConnection(); !s)
        return s;
    return createBaseTables(session.db());
}

Status prepareStore(Session &session, StartupResult *result)
{
    *result = {};
    // A backup, restore or re-initialisation killed midway leaves its
    // unfinished copy beside data.dat.
    removeStaleTemporaries(session.dataDir());
    if (!QFileInfo::exists(session.databasePath())) {
        if (Status s = createDataFile(session); !s)
            return s;
        result->createdDatabase = true;
    }
    if (Status s = session.openConnection(); !s)
        return s;
    Database &db = session.db();

    RecordSet users;
    if (Status s = db.query(QStringLiteral("SELECT * FROM Yhb ORDER BY rowid"), {}, &users); !s)
        return s;
    const QString defaultPassword = session.settings().defaultPassword;
    if (users.isEmpty()) {
        result->hint = QStringLiteral("默认用户：admin  密码：") + defaultPassword;
        if (Status s = db.exec(
                QStringLiteral("INSERT INTO Yhb(用户ID, 用户名称, 用户密码, 用户类型) VALUES (?, ?, ?, ?)"),
                {QStringLiteral("1"), QStringLiteral("admin"), hashPassword(defaultPassword), QStringLiteral("sys")});
            !s)
            return s;
        result->addedDefaultAccount = true;
        // Read again so that the new account is in the checks and the name list below.
        if (Status s = db.query(QStringLiteral("SELECT * FROM Yhb ORDER BY rowid"), {}, &users); !s)
            return s;
    }
    // Also holds for an account kept from earlier starts: the hint comes back while admin is the
    // sole row and its stored hash still matches the default password. Right after the insert it
    // replaces the shorter hint set above.
    if (users.rowCount() == 1 && users.text(0, QStringLiteral("用户名称")) == QLatin1String("admin") &&
        verifyPassword(defaultPassword, users.text(0, QStringLiteral("用户密码"))))
        result->hint =
            QStringLiteral("默认用户名：admin  密码：") + defaultPassword + QStringLiteral(" 你应该修改默认密码。");

    for (int i = 0; i < users.rowCount(); ++i)
        result->userNames << users.text(i, QStringLiteral("用户名称")).trimmed();
    return Status::success();
}

} // namespace tessarin
