#include "store/ListingIndexes.h"

#include "store/Database.h"
#include "store/SqlIdentifier.h"

#include <iterator>

namespace tessarin {

namespace {

struct ListingIndex
{
    const char *table;
    const char *column;
};

// The listings worth an index: a million rows, read in this order by default.
// The score table's index is kept up to date by the engine as scores are
// imported, added, changed and deleted; the ranking's is made with the table.
constexpr ListingIndex Indexes[] = {
    {"Fszb", "考号"},
    {"Zfmcb", "片名次"},
};

} // namespace

Status addListingIndex(Database &db, const QString &table)
{
    for (const ListingIndex &index : Indexes) {
        if (table != QString::fromUtf8(index.table))
            continue;
        const QString column = QString::fromUtf8(index.column);
        const QString name = QStringLiteral("listing_") + table + QLatin1Char('_') + column;
        return db.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (%3)")
                           .arg(quoteIdentifier(name), quoteIdentifier(table), quoteIdentifier(column)));
    }
    return Status::success();
}

} // namespace tessarin
