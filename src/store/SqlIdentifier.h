#pragma once

#include <QString>
#include <QStringList>

namespace tessarin {

// The one way a name that is not a fixed fragment (a subject name, a column or
// table derived from one) enters SQL text: double quotes, inner quotes doubled.
// Nothing a user types can then change what a statement does.
QString quoteIdentifier(const QString &name);
// Each of `names` quoted, in order.
QStringList quoteIdentifiers(const QStringList &names);

} // namespace tessarin
