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
        // A table moved aside to be replaced keeps its indexes, names and all,
        // until it is dropped: the new table takes the name over.
        RecordSet owner;
        if (Status s = db.query(QStringLiteral("SELECT tbl_name FROM sqlite_master WHERE type = 'index' AND name = ?"),
                                {name}, &owner);
            !s)
            return s;
        if (!owner.isEmpty() && owner.text(0, 0) != table) {
            if (Status s = db.exec(QStringLiteral("DROP INDEX ") + quoteIdentifier(name)); !s)
                return s;
        }
        return db.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (%3)")
                           .arg(quoteIdentifier(name), quoteIdentifier(table), quoteIdentifier(column)));
    }
    return Status::success();
}

qint64 listingIndexCacheKib(qint64 rows)
{
    // An index entry (a rank or an exam number and the rowid) takes about
    // twelve bytes of a page; room for a third more, as pages split while
    // entries arrive out of order, above the connection's usual 8 MB.
    constexpr qint64 kUsualKib = 8192;
    constexpr qint64 kBytesPerEntry = 16;
    return kUsualKib + rows * kBytesPerEntry / 1024;
}

} // namespace tessarin
