/*
 * Runs a whole query and keeps its result in memory, either as rows paired with their rowids or as
 * the trimmed texts of one column. Both functions replace *out only after the query has succeeded.
 */
#include "store/Listing.h"

#include "store/Database.h"

namespace tessarin {

Status runListing(Database &db, const ListingQuery &query, Listing *out)
{
    Status status;
    Statement stmt = db.prepare(query.sql, &status);
    if (!status)
        return status;
    if (Status s = stmt.bind(query.params); !s)
        return s;
    const int count = stmt.columnCount();
    QStringList columns;
    // Column 0 is the rowid and goes into rowIds, so shown column 0 is statement column 1.
    for (int i = 1; i < count; ++i)
        columns << stmt.columnName(i);
    Listing listing;
    listing.rows = RecordSet(columns);
    while (stmt.next()) {
        listing.rowIds.push_back(stmt.value(0).toLongLong());
        std::vector<QVariant> row;
        row.reserve(size_t(count - 1));
        for (int i = 1; i < count; ++i)
            row.push_back(stmt.value(i));
        listing.rows.appendRow(std::move(row));
    }
    // The loop also ends on a failure; without this check a partial listing would pass as
    // complete.
    if (!stmt.status())
        return stmt.status();
    *out = std::move(listing);
    return Status::success();
}

Status trimmedTexts(Database &db, const QString &sql, const QVariantList &params, QStringList *out)
{
    RecordSet rows;
    if (Status s = db.query(sql, params, &rows); !s)
        return s;
    QStringList texts;
    for (int i = 0; i < rows.rowCount(); ++i) {
        if (!rows.value(i, 0).isNull())
            texts << rows.text(i, 0).trimmed();
    }
    *out = std::move(texts);
    return Status::success();
}

} // namespace tessarin
