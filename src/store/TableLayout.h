#pragma once

#include "store/Status.h"

#include <QList>
#include <QString>

namespace tessarin {

class Database;

// One column of a stored table, with the type as the layout writes it:
// varchar(n), short, integer, single, double, NUMERIC(p,s), decimal(p,s), text.
struct ColumnLayout
{
    QString name;
    QString type;
};

// A table layout: the stored format (names, order, widths) of one table.
struct TableLayout
{
    QString name;
    QList<ColumnLayout> columns;

    // Parses "学校 varchar(10),班级 varchar(5),平均分 NUMERIC(5,2)" (commas inside
    // parentheses belong to the type). Names are taken verbatim.
    static TableLayout parse(const QString &table, const QString &columnList);

    // The SQLite statement that creates the table. Every width binds: a text
    // longer than varchar(n) is refused, integer columns hold integers, and
    // decimal columns hold values at their scale. Constraints carry names the
    // store turns into messages (see describeStoreError).
    QString createSql() const;
    QStringList columnNames() const;
};

// The SQL column definition of one column (quoted name, type, constraint).
QString columnDefinition(const ColumnLayout &column);

// Creates `layout` in `db`, dropping a table of the same name first.
Status recreateTable(Database &db, const TableLayout &layout);

// Rounds half away from zero to `scale` decimals, in decimal rather than
// binary terms: 0.125 -> 0.13, 2.675 -> 2.68 (which binary rounding gets wrong).
double roundHalfAwayFromZero(double value, int scale);

} // namespace tessarin
