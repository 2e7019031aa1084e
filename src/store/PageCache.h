#pragma once

#include <QtGlobal>

namespace tessarin {

class Database;

// While alive, the connection's page cache holds at least `kib` KiB; the
// previous size returns with the object. For an index kept up to date while
// a whole table is written: its entries arrive in no order, and an index that
// no longer fits in the cache has its pages read back and written again for
// nearly every row.
class LargerPageCache
{
  public:
    LargerPageCache(Database &db, qint64 kib);
    ~LargerPageCache();
    LargerPageCache(const LargerPageCache &) = delete;
    LargerPageCache &operator=(const LargerPageCache &) = delete;

  private:
    Database &m_db;
    qint64 m_previous = 0; // as the engine reports it: negative KiB or positive pages; 0 when unchanged
};

} // namespace tessarin
