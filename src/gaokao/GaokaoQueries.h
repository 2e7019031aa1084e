#pragma once

#include "store/KeyedRows.h"
#include "store/Status.h"

#include <QString>
#include <QVariantList>

namespace tessarin {

class Database;

// The filters of a 新高考 table's view; empty means all. A filter applies to
// the table's column of that name (类别, 学校, 班级, 科目).
struct GaokaoFilter
{
    QString category;
    QString school;
    QString cls;
    QString subject;
};

// The statement that lists the table of `view` (成绩, 区间, 类别, 上线, 组合, 科目,
// 等级, 核对) in its stored order under the filters. Refused: an unknown view,
// the analysis not made yet, a filter on a column the table does not have.
Status gaokaoViewQuery(Database &db, const QString &view, const GaokaoFilter &filter, QString *sql,
                       QVariantList *params);
QStringList gaokaoViewNames();

// The same rows as a listing a window shows a screen at a time (the 新高考
// analysis window's tabs): one filter set serves every tab, so a filter on a
// column the table lacks is left out here rather than refused; the listing's
// columns tell which applied.
Status gaokaoViewListing(Database &db, const QString &view, const GaokaoFilter &filter, KeyedRows *out);

} // namespace tessarin
