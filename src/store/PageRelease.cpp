/*
 * Switches a connection's secure_delete to FAST for the object's lifetime, remembering the earlier
 * setting as text so that the destructor can put it back.
 */
#include "store/PageRelease.h"

#include "store/Database.h"

namespace tessarin {

FastPageRelease::FastPageRelease(Database &db)
    : m_db(db)
{
    RecordSet setting;
    if (m_db.query(QStringLiteral("PRAGMA secure_delete"), {}, &setting).ok() && !setting.isEmpty())
        m_previous = setting.text(0, 0);
    (void)m_db.execScript(QStringLiteral("PRAGMA secure_delete = FAST"));
}

// An earlier 2 needs no statement: FAST is already set.
FastPageRelease::~FastPageRelease()
{
    // The setting reads back as 0, 1 or 2 (FAST).
    if (m_previous == QLatin1String("0") || m_previous == QLatin1String("1"))
        (void)m_db.execScript(QStringLiteral("PRAGMA secure_delete = ") + m_previous);
}

} // namespace tessarin
