/*
 * Turns names into quoted SQL identifiers, singly or as a list.
 */
#include "store/SqlIdentifier.h"

namespace tessarin {

QString quoteIdentifier(const QString &name)
{
    // Inner quotes are doubled before the outer ones are added: a"b becomes "a""b".
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QStringList quoteIdentifiers(const QStringList &names)
{
    QStringList quoted;
    quoted.reserve(names.size());
    for (const QString &name : names)
        quoted << quoteIdentifier(name);
    return quoted;
}

} // namespace tessarin
