#pragma once

#include "store/Status.h"
#include "store/TableLayout.h"

#include <QByteArray>
#include <QList>

namespace tessarin {

class Database;

// The fifteen tables whose columns do not follow the subject list, in the order
// in which they are created.
const QList<TableLayout> &baseTableLayouts();
QStringList baseTableNames();

// Creates a new, empty encrypted database file at `path`. The file must not exist.
Status createDatabase(const QString &path, const QByteArray &key);

// Drops and creates the fifteen base tables, all empty, in one transaction.
Status createBaseTables(Database &db);

} // namespace tessarin
