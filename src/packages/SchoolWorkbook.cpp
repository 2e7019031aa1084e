/*
 * Composes and writes one school's statistics workbook. prepare() looks once at which result
 * tables have rows, notes the run items whose results are missing, and keeps the row ranges and
 * flags that the const methods read afterwards. sheets() turns that state into queries in a fixed
 * order: student rankings, rate tables, class totals, 新高考 tables, then the sheets other subsystems
 * registered. write() estimates the row total for the progress and hands the same queries to the
 * workbook writer.
 */
#include "packages/SchoolWorkbook.h"

#include "gaokao/GaokaoRegistration.h"
#include "store/Database.h"
#include "store/SqlIdentifier.h"

#include <algorithm>

namespace tessarin {

namespace {

// The rate tables' columns without 序号.
const QString RateColumns = QStringLiteral("学生基数, 参评人数, 参考人数, 平均分, 优秀率, 及格率, "
                                           "平均分排名, 优秀率排名, 及格率排名");

// Rows of a per-subject table in the order of the subject list (Kmszb's
// stored order); rows of a subject no longer in the list are left out.
const QString SubjectOrder = QStringLiteral("(SELECT k.rowid FROM Kmszb k WHERE k.科目名称 = t.科目)");

// Keeps each run item once: three subjects without a ranking table ask for SubjectRank three
// times, but it is listed once.
void addMissing(QList<RunItem> *missing, RunItem item)
{
    if (!missing->contains(item))
        missing->append(item);
}

} // namespace

Status SchoolWorkbooks::prepare(Database &db, const SubjectList &subjects)
{
    *this = SchoolWorkbooks();
    // An empty table is treated like one never made: no sheet, and its run item is reported as
    // missing.
    if (tableHasRows(db, QStringLiteral("Zfmcb"))) {
        if (Status s = addStudentTable(db, QStringLiteral("Zfmcb"), QStringLiteral("个人总分名次")); !s)
            return s;
    } else {
        addMissing(&m_missing, RunItem::TotalRank);
    }
    for (const Subject &subject : subjects) {
        const QString table = subject.name + QStringLiteral("单科排名表");
        if (!tableHasRows(db, table)) {
            addMissing(&m_missing, RunItem::SubjectRank);
            continue;
        }
        if (Status s = addStudentTable(db, table, subject.name); !s)
            return s;
    }
    m_classRates = tableHasRows(db, QStringLiteral("Bllyfb"));
    m_schoolRates = tableHasRows(db, QStringLiteral("Xllyfb"));
    // The region's rates make no sheet of their own; they only add comparison rows to 学校两率一分.
    m_regionRates = tableHasRows(db, QStringLiteral("Pllyfb"));
    m_classTotals = tableHasRows(db, QStringLiteral("Bzfsjfb"));
    if (!m_regionRates)
        addMissing(&m_missing, RunItem::Region);
    if (!m_schoolRates)
        addMissing(&m_missing, RunItem::School);
    if (!m_classRates)
        addMissing(&m_missing, RunItem::Class);
    if (!m_classTotals)
        addMissing(&m_missing, RunItem::ClassTotal);
    bool gaokaoMissing = false;
    // A failure here ends the preparation, whereas 新高考 tables not made yet are only noted as
    // missing and the other sheets are still written.
    if (Status s = m_gaokao.prepare(db, &gaokaoMissing); !s)
        return s;
    if (gaokaoMissing)
        addMissing(&m_missing, gaokaoRunItem());
    return preparePackageSheets(db, &m_added);
}

Status SchoolWorkbooks::addStudentTable(Database &db, const QString &table, const QString &sheet)
{
    // A school's students usually lie together in the table (they were
    // entered or imported school by school): reading between its first and
    // last row spares reading the whole table once per school.
    RecordSet rows;
    if (Status s = db.query(
            QStringLiteral("SELECT 学校, min(rowid), max(rowid) FROM %1 GROUP BY 学校").arg(quoteIdentifier(table)), {},
            &rows);
        !s)
        return s;
    StudentTable t{table, sheet, {}};
    for (int r = 0; r < rows.rowCount(); ++r)
        t.ranges.insert(rows.text(r, 0), {rows.value(r, 1).toLongLong(), rows.value(r, 2).toLongLong()});
    m_studentTables.append(std::move(t));
    return Status::success();
}

bool SchoolWorkbooks::hasSheets() const
{
    // m_regionRates is left out on purpose: with only Pllyfb filled, sheets() would have nothing
    // to show.
    return !m_studentTables.isEmpty() || m_classRates || m_schoolRates || m_classTotals || m_gaokao.present() ||
           !m_added.isEmpty();
}

QuerySheet SchoolWorkbooks::studentSheet(const StudentTable &t, const QString &school) const
{
    // A school without rows reads an empty range: the sheet keeps its header.
    const std::pair<qint64, qint64> range = t.ranges.value(school, {1, 0});
    // The rowid range only narrows the reading and the 学校 test decides: if a school has rows 5 and
    // 9 and another school row 7, the range 5 to 9 covers row 7 and the test drops it. 校名次 IS NULL
    // is 0 for ranked students and 1 for the others, so those without a rank come last instead of
    // first.
    return {t.sheet,
            QStringLiteral("SELECT * FROM %1 WHERE rowid BETWEEN ? AND ? AND 学校 = ? "
                           "ORDER BY 校名次 IS NULL, 校名次, rowid")
                .arg(quoteIdentifier(t.table)),
            {range.first, range.second, school},
            0};
}

QList<QuerySheet> SchoolWorkbooks::sheets(const QString &school) const
{
    QList<QuerySheet> sheets;
    for (const StudentTable &t : m_studentTables)
        sheets.append(studentSheet(t, school));
    // SubjectOrder refers to t.科目, so the table must carry the alias t. For a subject not in Kmszb
    // the subquery gives NULL, which the IS NOT NULL test filters out.
    if (m_classRates) {
        sheets.append({QStringLiteral("班级两率一分"),
                       QStringLiteral("SELECT 学校, 科目, 任课教师, 班级, %1 FROM Bllyfb t WHERE 学校 = ? "
                                      "AND %2 IS NOT NULL ORDER BY %2, rowid")
                           .arg(RateColumns, SubjectOrder),
                       {school},
                       0});
    }
    if (m_schoolRates) {
        // Under each subject the region's row, to compare with.
        QString sql = QStringLiteral("SELECT 学校, 科目, %1 FROM (SELECT t.*, %2 AS subject_order, 0 AS part "
                                     "FROM Xllyfb t WHERE 学校 = ?")
                          .arg(RateColumns, SubjectOrder);
        // UNION ALL matches columns by position and takes their names from the first SELECT, so
        // this list must follow the column order of Xllyfb plus subject_order and part. The three
        // NULLs fill the rank columns. Part 1 sorts the region's row after the school's own, which
        // has part 0.
        if (m_regionRates)
            sql += QStringLiteral(" UNION ALL SELECT t.序号, '全片', t.科目, t.学生基数, t.参评人数, t.参考人数, "
                                  "t.平均分, t.优秀率, t.及格率, NULL, NULL, NULL, %1, 1 FROM Pllyfb t")
                       .arg(SubjectOrder);
        sql += QStringLiteral(") WHERE subject_order IS NOT NULL ORDER BY subject_order, part, 序号");
        sheets.append({QStringLiteral("学校两率一分"), sql, {school}, 0});
    }
    if (m_classTotals) {
        sheets.append({QStringLiteral("班级总分生均分"),
                       QStringLiteral("SELECT * FROM Bzfsjfb WHERE 学校 = ? ORDER BY rowid"),
                       {school},
                       0});
    }
    sheets.append(m_gaokao.sheets(school));
    for (const SchoolSheetsFn &added : m_added)
        sheets.append(added(school).sheets);
    return sheets;
}

ExportResult SchoolWorkbooks::write(Database &db, const QString &school, const QString &path,
                                    const ExportProgressFn &progress) const
{
    // The progress counts the school's students once per student table.
    qint64 total = 0;
    // Counts the rowid span, not the rows themselves: a range of 5 to 9 adds 5, even if another
    // school's row lies inside it. A school without rows has the range 1 to 0 and adds 0. The
    // total is therefore an estimate for the progress and has no effect on what is written.
    for (const StudentTable &t : m_studentTables) {
        const std::pair<qint64, qint64> range = t.ranges.value(school, {1, 0});
        total += std::max<qint64>(0, range.second - range.first + 1);
    }
    total += m_gaokao.students(school);
    // Each added function runs here for its row count and again in sheets() for its queries, so it
    // must give the same answer both times and be cheap to call.
    for (const SchoolSheetsFn &added : m_added)
        total += added(school).rows;
    return writeQueryWorkbook(db, sheets(school), path, total, progress);
}

} // namespace tessarin
