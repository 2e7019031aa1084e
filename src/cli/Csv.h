#pragma once

#include "store/Database.h"

#include <QTextStream>

namespace tessarin::cli {

QString quoteTable(const QString &table);
// RFC 4180 field: quoted when it holds a comma, a quote or a line break.
QString csvField(const QString &text);
// A stored value as CSV text: numbers in shortest round-trip form, empty for a missing value.
QString csvValue(const QVariant &value);
// Writes the header row (column names in table order) and every row.
void writeCsv(Statement &stmt, QTextStream &out);
// The same for rows already read.
void writeCsv(const RecordSet &rows, QTextStream &out);

} // namespace tessarin::cli
