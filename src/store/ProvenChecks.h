#pragma once

#include "store/RowStream.h"
#include "store/Status.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <string>
#include <string_view>

namespace tessarin {

class Database;
struct ColumnCheck;
struct TableLayout;

// The largest count of tenths or hundredths for which the values below are
// shown to meet the engine's check of their scale: the engine itself is asked
// about every one of them (tests/core/store_proven_checks_test.cpp).
constexpr qint64 kProvenUnits = 9'999'999;

// The one way a whole count of tenths or hundredths becomes the number the
// program stores, so that the values written are the values proven.
inline double tenthsValue(qint64 tenths)
{
    return double(tenths) / 10.0;
}
inline double hundredthsValue(qint64 hundredths)
{
    return double(hundredths) / 100.0;
}

// What an insert writes into one column, as far as the column's check can
// tell; empty values (NULL) always pass and need no declaration.
struct Written
{
    enum Kind {
        Text,       // texts of at most `bound` characters, as sqlTextLength counts them
        Tenths,     // tenthsValue(k) for whole k with |k| <= bound
        Hundredths, // hundredthsValue(k) for whole k with |k| <= bound
        Whole,      // whole numbers handed over as integers: ranks, counts, numbers
    };
    Kind kind = Whole;
    qint64 bound = 0;

    static Written text(qint64 longest = 0) { return {Text, longest}; }
    static Written tenths(qint64 largest = 0) { return {Tenths, largest}; }
    static Written hundredths(qint64 largest = 0) { return {Hundredths, largest}; }
    static Written whole() { return {Whole, 0}; }

    // Widen the declaration to take one more value: a text's characters, or
    // a count of tenths or hundredths by its size.
    // An empty value (missing: NULL) takes nothing.
    void cover(std::string_view utf8);
    void cover(const std::string &utf8) { cover(std::string_view(utf8)); }
    void cover(const char *utf8) { cover(std::string_view(utf8)); }
    void cover(qint64 units);
    void cover(const std::optional<std::string> &utf8);
    void cover(const std::optional<qint64> &units);
};

// Whether every value `written` declares meets `check`.
bool meetsCheck(const ColumnCheck &check, const Written &written);

// An insert that fills the first columns of `layout` in order, one
// declaration per column: Proven when every declaration meets its column's
// check, so that the engine may skip them; ByEngine otherwise (the engine then
// checks every value and refuses the first that does not fit, naming its
// column).
RowChecks checksFor(const TableLayout &layout, const QList<Written> &written);
// The same for an insert into the named `columns` of `layout`, in any order.
RowChecks checksFor(const TableLayout &layout, const QStringList &columns, const QList<Written> &written);

} // namespace tessarin
