#pragma once

#include "store/Status.h"

#include <QString>

namespace tessarin {

class Database;

// Indexes on the order key of the longest listings, so that their keys are
// read in order from a narrow index instead of from every page of the table:
// the score table (Fszb) by exam number and the total-score ranking (Zfmcb)
// by region rank. They only make reads
// faster: every listing shows the same rows in the same order without them,
// so a table rebuilt without its index is merely slower to list.
//
// Adds the index of `table` if it has one and lacks it; nothing for any
// other table. Inside the caller's transaction; for a table written whole,
// before its rows, with the page cache at listingIndexCacheKib() while they go
// in: keeping an index that stays in memory up to date row by row costs less
// than having the engine sort the finished table (at a million rows the sort
// took longer than writing the rows).
Status addListingIndex(Database &db, const QString &table);

// The page cache (KiB) that holds the listing index of a table of `rows` rows
// besides the pages the insert itself works on.
qint64 listingIndexCacheKib(qint64 rows);

} // namespace tessarin
