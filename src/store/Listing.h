#pragma once

#include "store/KeyedRows.h"
#include "store/RecordSet.h"
#include "store/Status.h"

#include <QString>
#include <QVariantList>

#include <vector>

namespace tessarin {

class Database;

// A listing statement of an editing window. Its first selected column is the
// stored row's rowid, which identifies the row for modify and delete and is
// not shown.
struct ListingQuery
{
    QString sql;
    QVariantList params;
};

// The rows an editing window shows, each with the rowid of its stored row.
struct Listing
{
    RecordSet rows;
    std::vector<qint64> rowIds;
};

Status runListing(Database &db, const ListingQuery &query, Listing *out);

// The listing statement of a source, rowid first: for reading all its rows at once.
inline ListingQuery listingQuery(const ListingSource &source)
{
    return {source.statement(true), source.params};
}

// The text every "all" choice of the find boxes shows.
inline QString allEntriesText()
{
    return QStringLiteral("全部");
}

// A find box restricts the listing unless it is empty or shows "全部".
inline bool restricts(const QString &boxText)
{
    return !boxText.isEmpty() && boxText != allEntriesText();
}

// The refusal of add (and of modify in the class window) when a required box is empty.
inline QString emptyFieldMessage()
{
    return QStringLiteral("有字段为空！");
}

// The first column of every row of `sql`, trimmed, missing values skipped.
Status trimmedTexts(Database &db, const QString &sql, const QVariantList &params, QStringList *out);

} // namespace tessarin
