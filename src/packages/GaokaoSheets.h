#pragma once

#include "exchange/TableExport.h"
#include "store/Status.h"

#include <QHash>
#include <QList>
#include <QString>

namespace tessarin {

class Database;

// A school's sheets of the 新高考 tables in its statistics workbook, each
// named by the table's caption: 新高考成绩表 and 选科核对表 with the school's
// students, 赋分区间表 whole (the grades are drawn over the region), and
// 类别统计表, 类别上线表, 组合统计表, 赋分科目统计表, 等级人数表 with the
// region's rows ("全片") before the school's and its classes', in the tables'
// stored order. Only in an exam whose 新高考 tables were made; a traditional
// exam's workbook is unchanged.
class GaokaoSchoolSheets
{
  public:
    // Looks once whether the tables were made and how many students each
    // school has in Xkcjb. `missing` is set in a 新高考 exam not analysed yet.
    Status prepare(Database &db, bool *missing);

    bool present() const { return m_present; }
    QList<QuerySheet> sheets(const QString &school) const;
    // The school's rows of Xkcjb, for the workbook's progress.
    qint64 students(const QString &school) const { return m_students.value(school); }

  private:
    bool m_present = false;
    QHash<QString, qint64> m_students;
};

} // namespace tessarin
