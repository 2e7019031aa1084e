#pragma once

#include "store/Status.h"

#include <QString>
#include <QStringList>

namespace tessarin {

class Session;

// What the login window needs from the start-up of the store.
struct StartupResult
{
    bool createdDatabase = false; // data.dat was missing and has been created
    bool addedDefaultAccount = false;
    QString hint;          // the default-account hint, empty when none is due
    QStringList userNames; // 用户名称 of every row, trimmed, in stored order
};

// First start and every start: removes the unfinished copies a killed backup,
// restore or re-initialisation left in the data folder, creates data.dat with
// the base tables when no file or folder of that name exists, opens the
// connection, adds the default account to an empty Yhb and reads the user
// names.
Status prepareStore(Session &session, StartupResult *result);

// Creates data.dat with the base tables (used by the first start and by the
// command-line `init`). The file must not exist.
Status createDataFile(Session &session);

} // namespace tessarin
