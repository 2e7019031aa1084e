#pragma once

#include "store/Status.h"

#include <QList>
#include <QString>

#include <string_view>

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

// The rule a column's type makes it check on every value it takes (NULL
// always passes).
struct ColumnCheck
{
    enum Kind {
        None,      // text, or a type without a rule
        MaxLength, // varchar(limit): at most `limit` characters
        Scale,     // NUMERIC/decimal(p,limit): a number with at most `limit` decimals
        Integer,   // short, integer, long: a whole number stored as one
        Number,    // single, double, real: any number
    };
    Kind kind = None;
    int limit = 0;
};
ColumnCheck columnCheck(const ColumnLayout &column);

// The length a varchar check measures: the characters of UTF-8 `text` as the
// engine's length() counts them (up to a NUL byte; a stray continuation byte
// counts as a character of its own).
int sqlTextLength(std::string_view text);

// The SQL column definition of one column (quoted name, type, constraint).
QString columnDefinition(const ColumnLayout &column);

// The layout of `table` as the database declares it: its columns and the
// types they were created with.
Status readTableLayout(Database &db, const QString &table, TableLayout *out);

// Creates `layout` in `db`, dropping a table of the same name first.
Status recreateTable(Database &db, const TableLayout &layout);

// Rounds half away from zero to `scale` decimals, in decimal rather than
// binary terms: 0.125 -> 0.13, 2.675 -> 2.68 (which binary rounding gets wrong).
double roundHalfAwayFromZero(double value, int scale);

} // namespace tessarin
