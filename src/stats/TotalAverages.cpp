/*
 * Computes the average total score per school and per class, ranks it, and writes it to Xzfsjfb
 * and Bzfsjfb. Each calculation runs in one transaction: head counts are summed from Bjxxb into a
 * scratch table, read back as AverageRow entries, joined in memory with the score sums of the exam
 * image, averaged and ranked together, and inserted through AverageRows. Rows without a matching
 * score group drop out before the ranking. Notes on zero divisors are read from the freshly filled
 * table and reach the caller only after the commit.
 */
#include "stats/TotalAverages.h"

#include "stats/ExactDivision.h"
#include "stats/ExamImage.h"
#include "stats/ExamTotals.h"
#include "stats/ScoreGroups.h"
#include "store/Database.h"
#include "store/ProvenChecks.h"
#include "store/RowStream.h"
#include "store/SqlIdentifier.h"
#include "store/TableLayout.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tessarin {

namespace {

// One row of an average table: its keys and head counts as the scratch table
// (Xcprsb, Bcprsb) has them, and the sums of the score rows it matches.
struct AverageRow
{
    // In the order of the table's key columns; an empty optional is a NULL key, which differs from
    // an empty text and matches no score rows.
    std::vector<std::optional<std::string>> keys;
    std::optional<qint64> enrolled;   // 学生基数
    std::optional<qint64> evaluated;  // 参评人数
    qint64 named = 0;                 // 参考人数
    std::optional<qint64> tenths;     // the total; empty when some subject has no score
    // Stays empty without a total or a positive divisor; such a row is still written, with neither
    // average nor rank.
    std::optional<qint64> hundredths; // 总分平均分
    qint64 rank = 0;                  // 0: no rank
};

// The sums of a set of score-row groups: subject by subject, or, where the
// totals are ruled per row (ExamTotals with 类别), the sum of those totals
// and the rows they count.
struct TotalSums
{
    qint64 named = 0;
    std::vector<GroupSums::Subject> subjects;
    const GroupTotals *ruled = nullptr;
    qint64 ruledTenths = 0;
    bool ruledAny = false;

    // Ruled totals replace the sums per subject, so `subjects` then stays empty. The pointer is
    // borrowed, and what it points to must outlive this object.
    TotalSums(size_t subjectCount, const GroupTotals *ruledTotals)
        : subjects(ruledTotals ? 0 : subjectCount)
        , ruled(ruledTotals)
    {
    }

    // May be called for several groups, as a school does for its classes; the counts add up and a
    // subject counts as scored once any of the groups has a score in it.
    void add(const GroupSums &sums, int group)
    {
        if (ruled) {
            // The named rows come from the ruled totals too, so that dividend and divisor cover
            // the same rows.
            named += ruled->named[size_t(group)];
            ruledTenths += ruled->tenths[size_t(group)];
            ruledAny = ruledAny || ruled->any[size_t(group)];
            return;
        }
        named += sums.named(group);
        for (size_t j = 0; j < subjects.size(); ++j) {
            const GroupSums::Subject &s = sums.subject(group, int(j));
            subjects[j].tenths += s.tenths;
            subjects[j].any = subjects[j].any || s.any;
        }
    }
    // The sum over the subjects; empty when a subject has no score at all.
    // A ruled total: the sum of the totals; empty when no row has one.
    std::optional<qint64> total() const
    {
        if (ruled)
            return ruledAny ? std::optional<qint64>(ruledTenths) : std::nullopt;
        qint64 sum = 0;
        for (const GroupSums::Subject &s : subjects) {
            // One subject without any score empties the whole total, so that no average of an
            // incomplete sum is shown. Sums of 2400 and 2550 tenths give 4950, but if the second
            // subject has no score at all the result is empty, not 2400.
            if (!s.any)
                return std::nullopt;
            sum += s.tenths;
        }
        return sum;
    }
};

// The per-row totals where the run's totals are ruled within 类别; nothing
// where the subjects' sums stand.
Status ruledTotals(ExamSource &source, const ExamImage &image, std::optional<GroupTotals> *out)
{
    const ExamTotals *totals = nullptr;
    if (Status s = source.examTotals(&totals); !s)
        return s;
    if (totals->hasCategories())
        *out = sumTotalsPerGroup(image, *totals);
    return Status::success();
}

// Reads the scratch table's rows in order: `keyCount` texts, then 学生基数 and 参评人数.
Status readHeadCounts(Database &db, const QString &sql, int keyCount, std::vector<AverageRow> *rows)
{
    Status status;
    RowReader read(db, sql, &status);
    if (!status)
        return status;
    while (read.next()) {
        AverageRow row;
        for (int c = 0; c < keyCount; ++c)
            row.keys.push_back(read.isNull(c) ? std::nullopt : std::optional<std::string>(read.utf8(c)));
        // A head count is NULL when sum() found no value to add; it is kept apart from 0 here and
        // written back as NULL.
        if (!read.isNull(keyCount))
            row.enrolled = read.integer(keyCount);
        if (!read.isNull(keyCount + 1))
            row.evaluated = read.integer(keyCount + 1);
        rows->push_back(std::move(row));
    }
    // next() also ends the loop when reading fails, so the reader's status decides whether the
    // rows are complete.
    return read.status();
}

// The average to two decimals, halves away from zero, empty without a
// positive divisor; then the ranks over all rows.
void computeAverages(std::vector<AverageRow> &rows, HeadCountBasis basis)
{
    for (AverageRow &row : rows) {
        // 学生基数 and 参评人数 may be missing, while the number of named rows is known for each row.
        const std::optional<qint64> divisor = basis == HeadCountBasis::Enrolled    ? row.enrolled
                                              : basis == HeadCountBasis::Evaluated ? row.evaluated
                                                                                   : std::optional<qint64>(row.named);
        // The total is in tenths, so the divisor is multiplied by 10, in WideInt to keep the
        // product out of qint64. A total of 15005 tenths among 3 students is 15005 / 30 =
        // 500.1666…, kept as 50017 hundredths.
        if (row.tenths && divisor && *divisor > 0)
            row.hundredths = qint64(scaledQuotient(*row.tenths, WideInt(*divisor) * 10, 2));
    }
    // Only pointers are sorted, so `rows` keeps its key order for the insert. The vector must not
    // grow or shrink while they are in use.
    std::vector<AverageRow *> ranked;
    for (AverageRow &row : rows) {
        if (row.hundredths)
            ranked.push_back(&row);
    }
    std::sort(ranked.begin(), ranked.end(),
              [](const AverageRow *a, const AverageRow *b) { return *a->hundredths > *b->hundredths; });
    for (size_t i = 0; i < ranked.size(); ++i) {
        // Equal averages share a place and the next places are skipped: 50017, 50017 and 49900 get
        // ranks 1, 1 and 3. The comparison uses the rounded hundredths, so averages that look the
        // same in the table also rank the same.
        const bool tied = i > 0 && *ranked[i - 1]->hundredths == *ranked[i]->hundredths;
        ranked[i]->rank = tied ? ranked[i - 1]->rank : qint64(i) + 1;
    }
}

// The rows of Xzfsjfb or Bzfsjfb: the keys, 学生基数, 参评人数, 参考人数,
// 总分平均分 and 平均分排名.
class AverageRows : public RowSource
{
  public:
    // Keeps a reference to `rows`, which must stay unchanged from written() through to the end of
    // the insert.
    AverageRows(const std::vector<AverageRow> &rows, int keyCount)
        : m_rows(rows)
        , m_keyCount(keyCount)
    {
    }
    qint64 rowCount() const override { return qint64(m_rows.size()); }
    void value(qint64 i, int column, Cell &cell) const override
    {
        const AverageRow &row = m_rows[size_t(i)];
        if (column < m_keyCount)
            return cell.setTextOrNull(row.keys[size_t(column)]);
        // Counted from the end of the keys, so one class serves both tables: 总分平均分 is column 4
        // with the single school key and column 6 with the three class keys.
        switch (column - m_keyCount) {
        case 0:
            return cell.setIntegerOrNull(row.enrolled);
        case 1:
            return cell.setIntegerOrNull(row.evaluated);
        case 2:
            return cell.setInteger(row.named);
        case 3:
            return row.hundredths ? cell.setReal(hundredthsValue(*row.hundredths)) : cell.setNull();
        default:
            return row.rank > 0 ? cell.setInteger(row.rank) : cell.setNull();
        }
    }
    // Describes the columns in the order in which value() numbers them, from the same rows, so
    // that the checks are chosen by what will really be written.
    QList<Written> written() const
    {
        QList<Written> columns(m_keyCount, Written::text());
        Written average = Written::hundredths();
        for (const AverageRow &row : m_rows) {
            for (int c = 0; c < m_keyCount; ++c)
                columns[c].cover(row.keys[size_t(c)]);
            average.cover(row.hundredths);
        }
        return columns +
               QList<Written>{Written::whole(), Written::whole(), Written::whole(), average, Written::whole()};
    }

  private:
    const std::vector<AverageRow> &m_rows;
    int m_keyCount;
};

// `columns` must name the keys first and then the five value columns in the order of AverageRows,
// since values are matched to them by position.
Status insertAverages(Database &db, const QString &table, const QStringList &columns,
                      const std::vector<AverageRow> &rows, int keyCount)
{
    TableLayout layout;
    if (Status s = readTableLayout(db, table, &layout); !s)
        return s;
    const AverageRows source(rows, keyCount);
    return insertRows(db, table, quoteIdentifiers(columns), source, checksFor(layout, columns, source.written()));
}

// Reads the result table rather than the rows in memory, so it must run after the insert and
// inside the same transaction. Only groups with score rows can be named, because the others were
// never inserted.
Status noteEmptyDivisors(Database &db, const QString &table, const QString &keys, HeadCountBasis basis,
                         const QString &condition, QStringList *found)
{
    RecordSet rows;
    if (Status s = db.query(QStringLiteral("SELECT %1 FROM %2 WHERE %3 ORDER BY rowid").arg(keys, table, condition), {},
                            &rows);
        !s)
        return s;
    for (int i = 0; i < rows.rowCount(); ++i) {
        QStringList key;
        for (int c = 0; c < rows.columnCount(); ++c)
            key << rows.text(i, c);
        found->append(QStringLiteral("%1：%2为0，总分平均分无法计算，已留空！")
                          .arg(key.join(QLatin1Char(' ')), basisColumn(basis)));
    }
    return Status::success();
}

// The caller's list is extended only once the commit has succeeded, so a failed calculation leaves
// no notes about results that were not kept.
Status commitWithNotices(Transaction &tx, const QStringList &found, QStringList *notices)
{
    if (Status s = tx.commit(); !s)
        return s;
    if (notices)
        notices->append(found);
    return Status::success();
}

} // namespace

Status calcSchoolTotalAveragesFrom(ExamSource &source, HeadCountBasis basis, QStringList *notices)
{
    Database &db = source.db();
    const ExamImage *image = nullptr;
    if (Status s = source.image(&image); !s)
        return s;
    // Everything from here on belongs to one transaction; each early return below leaves it
    // uncommitted.
    Transaction tx(db);
    if (!tx.status())
        return tx.status();
    if (Status s = db.exec(QStringLiteral("DELETE FROM Xcprsb")); !s)
        return s;
    // The sorted insert into the emptied table makes the row order the key order, which the later
    // reads by rowid carry on into the result table and the notices.
    if (Status s = db.exec(QStringLiteral("INSERT INTO Xcprsb(学校,学生基数,参评人数) "
                                          "SELECT 学校, sum(学生基数), sum(参评人数) FROM Bjxxb "
                                          "GROUP BY 学校 ORDER BY 学校"));
        !s)
        return s;
    if (Status s = db.exec(QStringLiteral("DELETE FROM Xzfsjfb")); !s)
        return s;
    // A school counts the score rows of its name, in any class or none; its
    // head counts are those of all its classes, with or without scores.
    std::vector<AverageRow> rows;
    if (Status s =
            readHeadCounts(db, QStringLiteral("SELECT 学校, 学生基数, 参评人数 FROM Xcprsb ORDER BY rowid"), 1, &rows);
        !s)
        return s;
    const GroupSums *groupSums = nullptr;
    if (Status s = source.groupSums(&groupSums); !s)
        return s;
    const GroupSums &sums = *groupSums;
    std::optional<GroupTotals> ruled;
    if (Status s = ruledTotals(source, *image, &ruled); !s)
        return s;
    // Points into `ruled`, which therefore has to stay in place as long as the sums in `schools`
    // are used.
    const GroupTotals *ruledSums = ruled ? &*ruled : nullptr;
    // Keyed by views rather than copies of the school names, so the texts in the image must
    // outlive the map.
    std::unordered_map<std::string_view, TotalSums> schools;
    for (int g = 0; g < image->groupCount(); ++g) {
        // Score rows without a school belong to no school's average.
        if (image->groupSchool(g) < 0)
            continue;
        // The sums are created at a school's first group and found again for its others: classes
        // with 40 and 38 named rows end as one entry with 78.
        TotalSums &school =
            schools.try_emplace(image->text(image->groupSchool(g)), size_t(image->subjects().size()), ruledSums)
                .first->second;
        school.add(sums, g);
    }
    std::vector<AverageRow> matched;
    for (AverageRow &row : rows) {
        const auto it = row.keys[0] ? schools.find(*row.keys[0]) : schools.end();
        // The school keeps its row in Xcprsb but gets none in Xzfsjfb, and takes no place in the
        // ranking.
        if (it == schools.end())
            continue; // no score rows
        row.named = it->second.named;
        row.tenths = it->second.total();
        matched.push_back(std::move(row));
    }
    computeAverages(matched, basis);
    if (Status s =
            insertAverages(db, QStringLiteral("Xzfsjfb"),
                           {QStringLiteral("学校"), QStringLiteral("学生基数"), QStringLiteral("参评人数"),
                            QStringLiteral("参考人数"), QStringLiteral("总分平均分"), QStringLiteral("平均分排名")},
                           matched, 1);
        !s)
        return s;
    QStringList found;
    // coalesce treats a missing head count like 0, since computeAverages gives no average in
    // either case.
    const QString zeroDivisor = QStringLiteral("coalesce(%1, 0) = 0").arg(quoteIdentifier(basisColumn(basis)));
    if (Status s = noteEmptyDivisors(db, QStringLiteral("Xzfsjfb"), QStringLiteral("学校"), basis, zeroDivisor, &found);
        !s)
        return s;
    return commitWithNotices(tx, found, notices);
}

Status calcClassTotalAveragesFrom(ExamSource &source, HeadCountBasis basis, QStringList *notices)
{
    Database &db = source.db();
    const ExamImage *image = nullptr;
    if (Status s = source.image(&image); !s)
        return s;
    Transaction tx(db);
    if (!tx.status())
        return tx.status();
    if (Status s = db.exec(QStringLiteral("DELETE FROM Bcprsb")); !s)
        return s;
    // Grouping by 班主任 as well gives a class with two head teachers two rows, each with only the
    // head counts recorded under that teacher.
    if (Status s = db.exec(QStringLiteral("INSERT INTO Bcprsb(学校,班级,班主任,学生基数,参评人数) "
                                          "SELECT 学校, 班级, 班主任, sum(学生基数), sum(参评人数) FROM Bjxxb "
                                          "GROUP BY 学校, 班级, 班主任 ORDER BY 学校, 班级, 班主任"));
        !s)
        return s;
    if (Status s = db.exec(QStringLiteral("DELETE FROM Bzfsjfb")); !s)
        return s;
    // A class counts the score rows of its school and class; a class listed
    // under two head teachers counts them under each. The ranking scope is
    // the whole region.
    std::vector<AverageRow> rows;
    if (Status s = readHeadCounts(
            db, QStringLiteral("SELECT 学校, 班级, 班主任, 学生基数, 参评人数 FROM Bcprsb ORDER BY rowid"), 3, &rows);
        !s)
        return s;
    const GroupSums *groupSums = nullptr;
    if (Status s = source.groupSums(&groupSums); !s)
        return s;
    const GroupSums &sums = *groupSums;
    std::optional<GroupTotals> ruled;
    if (Status s = ruledTotals(source, *image, &ruled); !s)
        return s;
    std::vector<AverageRow> matched;
    for (AverageRow &row : rows) {
        // Both keys are needed to find a group; a row lacking its school or class is dropped like
        // one without scores.
        const int g = row.keys[0] && row.keys[1] ? image->findGroup(*row.keys[0], *row.keys[1]) : -1;
        if (g < 0)
            continue; // no score rows
        // New sums for each row, because two rows of one class under different head teachers both
        // need the full sums of the same group.
        TotalSums total(size_t(image->subjects().size()), ruled ? &*ruled : nullptr);
        total.add(sums, g);
        row.named = total.named;
        row.tenths = total.total();
        matched.push_back(std::move(row));
    }
    // Ranks all classes of all schools together, so it must run once over the complete list and
    // not per school.
    computeAverages(matched, basis);
    if (Status s = insertAverages(db, QStringLiteral("Bzfsjfb"),
                                  {QStringLiteral("学校"), QStringLiteral("班级"), QStringLiteral("班主任"),
                                   QStringLiteral("学生基数"), QStringLiteral("参评人数"), QStringLiteral("参考人数"),
                                   QStringLiteral("总分平均分"), QStringLiteral("平均分排名")},
                                  matched, 3);
        !s)
        return s;
    QStringList found;
    const QString zeroDivisor = QStringLiteral("coalesce(%1, 0) = 0").arg(quoteIdentifier(basisColumn(basis)));
    if (Status s =
            noteEmptyDivisors(db, QStringLiteral("Bzfsjfb"), QStringLiteral("学校, 班级"), basis, zeroDivisor, &found);
        !s)
        return s;
    return commitWithNotices(tx, found, notices);
}

Status calcSchoolTotalAverages(Database &db, const SubjectList &subjects, HeadCountBasis basis, QStringList *notices)
{
    // This source lives for the one call only; a run that computes several items shares its own
    // through the From variant, so that the image and sums can be reused.
    ExamSource source(db, subjects);
    return calcSchoolTotalAveragesFrom(source, basis, notices);
}

Status calcClassTotalAverages(Database &db, const SubjectList &subjects, HeadCountBasis basis, QStringList *notices)
{
    ExamSource source(db, subjects);
    return calcClassTotalAveragesFrom(source, basis, notices);
}

} // namespace tessarin
