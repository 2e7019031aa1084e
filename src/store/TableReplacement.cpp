#include "store/TableReplacement.h"

#include "store/Database.h"
#include "store/SqlIdentifier.h"
#include "store/TableLayout.h"

namespace tessarin {

namespace {

// A table of at most this many rows lies on a few pages: copying them to the
// journal when they are written again costs less than renaming the table,
// for which the engine reads the whole schema again (some 5 ms in a run's file).
constexpr qint64 kSmallTableRows = 8192;

// Whether `table` is that small (its rows were written in one go, so its
// largest row id counts them; the engine finds it on the b-tree's edge).
Status isSmallTable(Database &db, const QString &table, bool *small)
{
    RecordSet last;
    if (Status s =
            db.query(QStringLiteral("SELECT coalesce(max(rowid), 0) FROM %1").arg(quoteIdentifier(table)), {}, &last);
        !s)
        return s;
    *small = !last.isEmpty() && last.value(0, 0).toLongLong() <= kSmallTableRows;
    return Status::success();
}

} // namespace

Status TableReplacement::create(const TableLayout &layout)
{
    if (m_db.tableExists(layout.name)) {
        bool small = false;
        if (Status s = isSmallTable(m_db, layout.name, &small); !s)
            return s;
        if (Status s = small ? m_db.exec(QStringLiteral("DROP TABLE ") + quoteIdentifier(layout.name))
                             : moveAside(layout.name);
            !s)
            return s;
    }
    return m_db.exec(layout.createSql());
}

Status TableReplacement::moveAside(const QString &table)
{
    QString aside;
    for (int n = int(m_aside.size());; ++n) {
        aside = QStringLiteral("tessarin_replaced_%1").arg(n);
        if (!m_db.tableExists(aside))
            break;
    }
    if (Status s = m_db.exec(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(quoteIdentifier(table), aside)); !s)
        return s;
    m_aside << aside;
    return Status::success();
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
