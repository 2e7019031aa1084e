/*
 * The list of aside names links the two steps. create() adds a name only after its rename has
 * succeeded, and finish() removes it only after its drop has succeeded, so the list holds just the
 * tables still to be dropped.
 */
#include "store/TableReplacement.h"

#include "store/Database.h"
#include "store/SqlIdentifier.h"
#include "store/TableLayout.h"

namespace tessarin {

Status TableReplacement::create(const TableLayout &layout)
{
    if (m_db.tableExists(layout.name)) {
        QString aside;
        // Starts at the count of names held and passes over taken ones: with two tables aside, the
        // search begins at tessarin_replaced_2.
        for (int n = int(m_aside.size());; ++n) {
            aside = QStringLiteral("tessarin_replaced_%1").arg(n);
            if (!m_db.tableExists(aside))
                break;
        }
        if (Status s =
                m_db.exec(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(quoteIdentifier(layout.name), aside));
            !s)
            return s;
        m_aside << aside;
    }
    return m_db.exec(layout.createSql());
}

Status TableReplacement::finish()
{
    while (!m_aside.isEmpty()) {
        if (Status s = m_db.exec(QStringLiteral("DROP TABLE ") + m_aside.constLast()); !s)
            return s;
        m_aside.removeLast();
    }
    return Status::success();
}

} // namespace tessarin
