#include "store/PageCache.h"

#include "store/Database.h"

namespace tessarin {

namespace {

// The cache size as set: negative for KiB, positive for pages.
qint64 cacheKib(qint64 setting, qint64 pageSize)
{
    return setting < 0 ? -setting : setting * pageSize / 1024;
}

} // namespace

LargerPageCache::LargerPageCache(Database &db, qint64 kib)
    : m_db(db)
{
    RecordSet size, pageSize;
    if (!m_db.query(QStringLiteral("PRAGMA cache_size"), {}, &size).ok() || size.isEmpty() ||
        !m_db.query(QStringLiteral("PRAGMA page_size"), {}, &pageSize).ok() || pageSize.isEmpty())
        return;
    const qint64 current = size.value(0, 0).toLongLong();
    if (cacheKib(current, pageSize.value(0, 0).toLongLong()) >= kib)
        return;
    if (m_db.execScript(QStringLiteral("PRAGMA cache_size = -%1").arg(kib)).ok())
        m_previous = current;
}

LargerPageCache::~LargerPageCache()
{
    // The pages beyond the old size are given back at once.
    if (m_previous != 0)
        (void)m_db.execScript(QStringLiteral("PRAGMA cache_size = %1").arg(m_previous));
}

} // namespace tessarin
