/*
 * Writes the class rows of a band table, either for one subject or for the total score. A row
 * source joins three things by position and group: the class records that have score rows, the
 * subject's rows of the base, and the band counts per group. The insert function first checks that
 * the column list fits the number of bands, then reads the table's layout and hands the rows over
 * with what their columns take. The source keeps references and pointers into the base and the
 * counts, so both must outlive the insert.
 */
#include "stats/ClassBandRows.h"

#include "stats/BaseAggregates.h"
#include "stats/ScoreGroups.h"
#include "store/Database.h"
#include "store/ProvenChecks.h"
#include "store/RowStream.h"
#include "store/SqlIdentifier.h"
#include "store/TableLayout.h"

namespace tessarin {

namespace {

class ClassBandSource : public RowSource
{
  public:
    ClassBandSource(const ClassSubjectBase &base, int subject, const GroupBandCounts &counts, size_t first)
        : m_base(base)
        , m_subject(subject)
        , m_counts(counts)
        , m_first(first)
    {
        // The same condition decides in ClassSubjectBase::build whether a record gets rows, which
        // keeps the two lists below equally long.
        for (size_t r = 0; r < base.records().size(); ++r) {
            if (base.records()[r].group >= 0)
                m_records.push_back(r);
        }
        // A subject's head counts are its base rows' (its choosers' where
        // only some students take it), the rows of the records above in order.
        if (subject >= 0) {
            // Entry i here belongs to entry i of m_records, since the base lists a subject's rows
            // in record order and leaves out the same records. If records 0 and 2 have score rows,
            // both lists have two entries and position 1 means record 2 in each. Changing the
            // order or the filter on one side alone would give classes each other's head counts.
            for (const ClassSubjectBase::Row &row : base.rows()) {
                if (row.subject == subject)
                    m_subjectRows.push_back(&row);
            }
        }
    }
    qint64 rowCount() const override { return qint64(m_records.size()); }
    void value(qint64 row, int column, Cell &cell) const override
    {
        const ClassSubjectBase::Record &record = m_base.records()[m_records[size_t(row)]];
        switch (column) {
        case 0:
            return cell.setTextOrNull(record.school);
        case 1:
            return cell.setTextOrNull(record.cls);
        case 2:
            return cell.setTextOrNull(teacher(record));
        case 3:
            // For a subject its base row decides, which gives the choosers' number where there is
            // one; the total takes the record's own figure.
            return cell.setIntegerOrNull(subjectRow(row) ? subjectRow(row)->enrolledOf(record) : record.enrolled);
        case 4:
            return cell.setIntegerOrNull(subjectRow(row) ? subjectRow(row)->evaluatedOf(record) : record.evaluated);
        case 5:
            return cell.setInteger(subjectRow(row) ? subjectRow(row)->named : m_counts.named(record.group));
        default:
            // The first six columns are fixed, so column 6 is the term m_first. With m_first = 5,
            // column 8 shows term 7.
            return cell.setInteger(m_counts.count(record.group, m_first + size_t(column - 6)));
        }
    }
    // What the columns take: three texts as long as the longest written,
    // then whole counts.
    QList<Written> written(qsizetype columns) const
    {
        // The order follows value(): school, class, teacher, then counts. Ten columns give three
        // texts and seven whole numbers.
        QList<Written> texts(3, Written::text());
        for (const size_t r : m_records) {
            const ClassSubjectBase::Record &record = m_base.records()[r];
            texts[0].cover(record.school);
            texts[1].cover(record.cls);
            texts[2].cover(teacher(record));
        }
        return texts + QList<Written>(columns - texts.size(), Written::whole());
    }

  private:
    // Null stands for the total score, where the list is left empty. A subject's list is empty
    // only when there are no rows to write, and then no cell is asked for.
    const ClassSubjectBase::Row *subjectRow(qint64 row) const
    {
        return m_subjectRows.empty() ? nullptr : m_subjectRows[size_t(row)];
    }
    // A negative subject selects the head teacher; otherwise the subject's number in list order
    // indexes the record's teachers.
    const ClassSubjectBase::Text &teacher(const ClassSubjectBase::Record &record) const
    {
        return m_subject < 0 ? record.headTeacher : record.teachers[size_t(m_subject)];
    }

    const ClassSubjectBase &m_base;
    int m_subject;
    const GroupBandCounts &m_counts;
    size_t m_first;
    std::vector<size_t> m_records;                            // the records with score rows
    std::vector<const ClassSubjectBase::Row *> m_subjectRows; // theirs of the subject; empty for the total
};

} // namespace

Status insertClassBandRows(Database &db, const QString &table, const QStringList &columns, const ClassSubjectBase &base,
                           int subject, const GroupBandCounts &counts, size_t first, size_t bands)
{
    // Six fixed columns come before the bands, so four bands need ten names. A mismatch would put
    // counts under the wrong band, and it is refused before the table is touched.
    if (columns.size() != qsizetype(6 + bands))
        return Status::failure(QStringLiteral("“%1”的列与分数段不一致！").arg(table));
    TableLayout layout;
    if (Status s = readTableLayout(db, table, &layout); !s)
        return s;
    // Unlike the base tables, nothing is deleted here: the rows are added to what the table holds.
    const ClassBandSource rows(base, subject, counts, first);
    return insertRows(db, quoteIdentifier(table), quoteIdentifiers(columns), rows,
                      checksFor(layout, columns, rows.written(columns.size())));
}

} // namespace tessarin
