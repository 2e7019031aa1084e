#pragma once

#include "store/Status.h"

#include <QString>
#include <QStringList>

namespace tessarin {

class Database;

// The types the result columns of `sql` are declared with in their tables
// ("NUMERIC(5,2)", "short"), in statement order; empty for a column that is an
// expression. A compound statement takes its first part's. The statement is
// prepared only, never run, so it needs no parameters.
Status declaredColumnTypes(Database &db, const QString &sql, QStringList *types);

} // namespace tessarin
