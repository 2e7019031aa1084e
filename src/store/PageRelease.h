#pragma once

#include <QString>

namespace tessarin {

class Database;

// While alive, pages freed by dropping or emptying tables are not overwritten
// with zeros unless that costs no extra write (secure_delete FAST instead of
// the library's ON). For rebuilding tables of derived results, whose pages the
// new rows take over at once: zeroing them first would double the writes. The
// previous setting returns with the object.
class FastPageRelease
{
  public:
    explicit FastPageRelease(Database &db);
    ~FastPageRelease();
    FastPageRelease(const FastPageRelease &) = delete;
    FastPageRelease &operator=(const FastPageRelease &) = delete;

  private:
    Database &m_db;
    QString m_previous;
};

} // namespace tessarin
