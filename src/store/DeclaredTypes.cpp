/*
 * Compiles a query on the given connection without stepping it and reads back the type its schema
 * gives for the source of each result column.
 */
#include "store/DeclaredTypes.h"

#include "store/Database.h"

#include <sqlite3.h>

#include <memory>

namespace tessarin {

Status declaredColumnTypes(Database &db, const QString &sql, QStringList *types)
{
    sqlite3_stmt *raw = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    const int rc = sqlite3_prepare_v2(db.handle(), utf8.constData(), int(utf8.size()), &raw, nullptr);
    const std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)> stmt(raw, &sqlite3_finalize);
    if (rc != SQLITE_OK)
        return Status::failure(db.errorMessage());
    QStringList declared;
    // An expression's null type becomes an empty string, so list positions still match the
    // columns.
    for (int i = 0; i < sqlite3_column_count(raw); ++i)
        declared << QString::fromUtf8(sqlite3_column_decltype(raw, i));
    *types = declared;
    return Status::success();
}

} // namespace tessarin
