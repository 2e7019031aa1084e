#pragma once

#include "exchange/TableExport.h"
#include "packages/GaokaoSheets.h"
#include "packages/PackageSheets.h"
#include "stats/AnalysisRun.h"
#include "store/Status.h"
#include "store/Subjects.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

namespace tessarin {

class Database;

// A school's own statistics workbook, <学校>成绩统计表.xlsx, with the sheets
//   个人总分名次   the school's rows of Zfmcb by 校名次, empty ranks last;
//   <subject>     one per subject: the school's rows of <subject>单科排名表 by 校名次;
//   班级两率一分   the school's rows of Bllyfb, subject by subject;
//   学校两率一分   the school's rows of Xllyfb, each subject followed by the
//                 region's row of Pllyfb ("全片", without ranks);
//   班级总分生均分 the school's rows of Bzfsjfb;
// then in a 新高考 exam the sheets of packages/GaokaoSheets.h, then the
// sheets the subsystems add (packages/PackageSheets.h).
// A sheet whose result table holds no rows (its analysis item was not run)
// is left out; the items are told by missingItems(). The 序号 of the rate
// tables is left out, as in every per-subject export.
class SchoolWorkbooks
{
  public:
    // Looks once at which result tables hold rows and where each school's rows
    // lie in the student tables, so that each school reads only its own part.
    Status prepare(Database &db, const SubjectList &subjects);

    // The analysis items whose sheets are left out.
    QList<RunItem> missingItems() const { return m_missing; }
    // False when every sheet is left out: there is no workbook to write.
    bool hasSheets() const;

    // The sheets of one school, in tab order.
    QList<QuerySheet> sheets(const QString &school) const;
    // Writes them to `path` (replaced only by a complete workbook).
    ExportResult write(Database &db, const QString &school, const QString &path,
                       const ExportProgressFn &progress = {}) const;

  private:
    // First and last rowid of each school's rows in a student table.
    using RowRanges = QHash<QString, std::pair<qint64, qint64>>;
    struct StudentTable
    {
        QString table;
        QString sheet;
        RowRanges ranges;
    };
    Status addStudentTable(Database &db, const QString &table, const QString &sheet);
    QuerySheet studentSheet(const StudentTable &t, const QString &school) const;

    QList<StudentTable> m_studentTables; // Zfmcb, then each subject's ranking table
    bool m_classRates = false;
    bool m_schoolRates = false;
    bool m_regionRates = false;
    bool m_classTotals = false;
    GaokaoSchoolSheets m_gaokao;
    QList<SchoolSheetsFn> m_added; // the subsystems' sheets
    QList<RunItem> m_missing;
};

} // namespace tessarin
