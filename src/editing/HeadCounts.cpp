/*
 * Counts the score rows of Fszb per class into BBjxxb, copies those counts into Bjxxb, and
 * supplies the SQL that finds classes whose head counts are out of order. The copy reads what the
 * count wrote, so recountActualCounts runs them in that sequence and stops at the first failure.
 */
#include "editing/HeadCounts.h"

#include "store/Database.h"

namespace tessarin {

Status syncActualCounts(Database &db)
{
    Transaction tx(db);
    if (!tx.status())
        return tx.status();
    if (Status s = db.exec(QStringLiteral("DELETE FROM BBjxxb")); !s)
        return s;
    // Each class row receives the count of the score rows of its school and
    // class; two class rows of the same school and class each receive it.
    if (Status s =
            db.exec(QStringLiteral("INSERT INTO BBjxxb(序号, 学校, 班级, 参考人数) "
                                   "SELECT Bjxxb.序号, Bjxxb.学校, Bjxxb.班级, count(Fszb.姓名) "
                                   "FROM Fszb INNER JOIN Bjxxb ON Fszb.班级 = Bjxxb.班级 AND Fszb.学校 = Bjxxb.学校 "
                                   "GROUP BY Bjxxb.序号, Bjxxb.学校, Bjxxb.班级"));
        !s)
        return s;
    return tx.commit();
}

Status applyActualCounts(Database &db)
{
    // LIMIT 1 reduces the subquery to one value when BBjxxb holds several rows for one school and
    // class.
    return db.exec(QStringLiteral("UPDATE Bjxxb SET 参考人数 = (SELECT BBjxxb.参考人数 FROM BBjxxb "
                                  "WHERE BBjxxb.学校 = Bjxxb.学校 AND BBjxxb.班级 = Bjxxb.班级 LIMIT 1)"));
}

Status recountActualCounts(Database &db)
{
    Transaction tx(db);
    if (!tx.status())
        return tx.status();
    if (Status s = syncActualCounts(db); !s)
        return s;
    if (Status s = applyActualCounts(db); !s)
        return s;
    return tx.commit();
}

QString headCountBreachCondition()
{
    // The parentheses keep the OR together when a caller joins this with AND.
    return QStringLiteral("(参考人数 > 参评人数 OR 参评人数 > 学生基数)");
}

QString headCountBreachQuery()
{
    return QStringLiteral("SELECT * FROM Bjxxb WHERE ") + headCountBreachCondition() +
           QStringLiteral(" ORDER BY rowid");
}

} // namespace tessarin
