/*
 * Decides whether the engine may skip its column checks for an insert. Callers declare a kind per
 * column and widen its bound value by value; each declaration is then held against its column's
 * check. One unmet or unmatched column sends the whole insert back to the engine.
 */
#include "store/ProvenChecks.h"

#include "store/TableLayout.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace tessarin {

void Written::cover(std::string_view utf8)
{
    bound = std::max(bound, qint64(sqlTextLength(utf8)));
}

// Only the size counts: after 40, covering -125 raises the bound to 125.
void Written::cover(qint64 units)
{
    // The most negative count has no positive twin; it is beyond any proof anyway.
    const qint64 size =
        units == std::numeric_limits<qint64>::min() ? std::numeric_limits<qint64>::max() : std::llabs(units);
    bound = std::max(bound, size);
}

void Written::cover(const std::optional<std::string> &utf8)
{
    if (utf8)
        cover(std::string_view(*utf8));
}

void Written::cover(const std::optional<qint64> &units)
{
    if (units)
        cover(*units);
}

// Answers from kind and bound alone, so false means not shown, not that a value is wrong.
bool meetsCheck(const ColumnCheck &check, const Written &written)
{
    const bool proven = written.bound <= kProvenUnits;
    switch (check.kind) {
    case ColumnCheck::None:
        return true;
    case ColumnCheck::MaxLength:
        return written.kind == Written::Text && written.bound <= check.limit;
    case ColumnCheck::Scale:
        // Tenths are proven at one and two decimals (a tenth is the same
        // double as ten hundredths), hundredths at two.
        switch (written.kind) {
        case Written::Whole:
            return true;
        case Written::Tenths:
            // At two decimals k tenths count as 10k hundredths, so the bound shrinks tenfold:
            // 999,999 tenths are 9,999,990 hundredths, still within kProvenUnits.
            return check.limit == 1 ? proven : check.limit == 2 && written.bound <= kProvenUnits / 10;
        case Written::Hundredths:
            // Hundredths never pass a one-decimal check, even when the values at hand would, such
            // as 50 for 0.5.
            return proven && check.limit == 2;
        case Written::Text:
            return false;
        }
        return false;
    case ColumnCheck::Integer:
        return written.kind == Written::Whole;
    case ColumnCheck::Number:
        return written.kind != Written::Text;
    }
    return false;
}

RowChecks checksFor(const TableLayout &layout, const QList<Written> &written)
{
    // Fewer declarations than columns are accepted; the columns after them are not looked at.
    if (written.size() > layout.columns.size())
        return RowChecks::ByEngine;
    for (qsizetype i = 0; i < written.size(); ++i) {
        if (!meetsCheck(columnCheck(layout.columns[i]), written[i]))
            return RowChecks::ByEngine;
    }
    return RowChecks::Proven;
}

RowChecks checksFor(const TableLayout &layout, const QStringList &columns, const QList<Written> &written)
{
    if (columns.size() != written.size())
        return RowChecks::ByEngine;
    for (qsizetype i = 0; i < columns.size(); ++i) {
        const auto column = std::find_if(layout.columns.cbegin(), layout.columns.cend(),
                                         [&](const ColumnLayout &c) { return c.name == columns[i]; });
        // A name the layout lacks proves nothing, so the engine gets to judge the insert.
        if (column == layout.columns.cend() || !meetsCheck(columnCheck(*column), written[i]))
            return RowChecks::ByEngine;
    }
    return RowChecks::Proven;
}

} // namespace tessarin
