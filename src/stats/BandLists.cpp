/*
 * Reads the band settings for display in stored order and fills in the subject band tables when
 * they are absent. The three list functions only query, while generateMissingBandScoreTables hands
 * the building to generateSubjectBandTables.
 */
#include "stats/BandLists.h"

#include "stats/BandSettings.h"
#include "store/Database.h"

namespace tessarin {

Status listBandCoefficients(Database &db, RecordSet *rows)
{
    return db.query(QStringLiteral("SELECT * FROM Fdxsb ORDER BY 分段号 ASC, rowid"), {}, rows);
}

Status listTotalBandPoints(Database &db, RecordSet *rows)
{
    return db.query(QStringLiteral("SELECT * FROM Zffdfsb ORDER BY 分段号 ASC, rowid"), {}, rows);
}

Status listBandScores(Database &db, RecordSet *rows)
{
    // Fdb is a generated table, so its absence is a normal state and gives an empty record set
    // instead of a failed query.
    if (!db.tableExists(QStringLiteral("Fdb"))) {
        *rows = RecordSet();
        return Status::success();
    }
    return db.query(QStringLiteral("SELECT * FROM Fdb ORDER BY rowid"), {}, rows);
}

Status generateMissingBandScoreTables(Database &db, bool *generated)
{
    if (generated)
        *generated = false;
    // Only absence triggers generation: an existing Fdb is kept even when the coefficients have
    // changed since.
    if (db.tableExists(QStringLiteral("Fdb")))
        return Status::success();
    QStringList coefficients;
    if (Status s = loadBandCoefficients(db, &coefficients); !s)
        return s;
    if (coefficients.size() < 2)
        return Status::success();
    if (Status s = generateSubjectBandTables(db); !s)
        return s;
    if (generated)
        *generated = true;
    return Status::success();
}

} // namespace tessarin
