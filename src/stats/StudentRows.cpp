/*
 * Streams the student tables out of the exam image cell by cell, without building finished rows in
 * memory. The base source supplies the four identity columns and the cell helpers; the two derived
 * sources map each further column number to a score, rank or text. Beside each source stands a
 * list of Written entries, one per column in the same order, which tells checksFor what the values
 * can be and whose length decides how many of the layout's columns are filled. A column added to
 * one side must be added to the other.
 */
#include "stats/StudentRows.h"

#include "stats/ExamImage.h"
#include "stats/ExamTotals.h"
#include "stats/ScopeRanks.h"
#include "store/Database.h"
#include "store/ProvenChecks.h"
#include "store/RowStream.h"
#include "store/SqlIdentifier.h"
#include "store/TableLayout.h"

namespace tessarin {

namespace {

// The values every student table starts with and the helpers to hand them over.
class StudentRowSource : public RowSource
{
  public:
    explicit StudentRowSource(const ExamImage &image)
        : m_image(image)
    {
    }
    qint64 rowCount() const override { return m_image.studentCount(); }

  protected:
    static constexpr int kLeading = 4; // 学校, 班级, 考号, 姓名

    void leading(qint64 row, int column, Cell &cell) const
    {
        int size = 0;
        const char *bytes = nullptr;
        switch (column) {
        case 0:
            return textCell(m_image.school(row), cell);
        case 1:
            return textCell(m_image.className(row), cell);
        case 2:
            bytes = m_image.examNumber(row, &size);
            break;
        default:
            bytes = m_image.name(row, &size);
            break;
        }
        // A null pointer means the row has no such text and becomes NULL; the length is passed
        // along because the bytes are not taken as null-terminated.
        if (bytes)
            cell.setText(std::string_view(bytes, size_t(size)));
        else
            cell.setNull();
    }
    void textCell(int id, Cell &cell) const
    {
        // A negative id stands for a missing text and must not reach text().
        if (id < 0)
            cell.setNull();
        else
            cell.setText(m_image.text(id));
    }
    static void tenthsCell(qint32 tenths, Cell &cell)
    {
        if (tenths == kNoScore)
            cell.setNull();
        else
            cell.setReal(tenthsValue(tenths));
    }
    static void rankCell(qint32 rank, Cell &cell)
    {
        // ScopeRanks holds 0 for a row without a rank; it is stored as NULL so that it cannot be
        // taken for a place ahead of the first.
        if (rank > 0)
            cell.setInteger(rank);
        else
            cell.setNull();
    }
    // 班名次, 校名次, 片名次 of `row`, `column` counting from 0.
    static void ranksCell(const ScopeRanks &ranks, qint64 row, int column, Cell &cell)
    {
        const std::vector<qint32> &scope = column == 0 ? ranks.inClass : column == 1 ? ranks.inSchool : ranks.inRegion;
        rankCell(scope[size_t(row)], cell);
    }

    // Borrowed, not copied: the image must outlive each source built on it.
    const ExamImage &m_image;
};

// The values of a subject's ranking table: columns 0 to 3 are the leading ones, 4 is the score, 5
// to 7 are the ranks and 8 is the teacher. The teacher is looked up by the row's group, so all
// rows of a class show the same one.
class SubjectRankRows : public StudentRowSource
{
  public:
    SubjectRankRows(const ExamImage &image, int subject, const ScopeRanks &ranks)
        : StudentRowSource(image)
        , m_subject(subject)
        , m_ranks(ranks)
    {
    }
    void value(qint64 row, int column, Cell &cell) const override
    {
        if (column < kLeading)
            leading(row, column, cell);
        else if (column == kLeading)
            tenthsCell(m_image.score(m_subject, row), cell);
        else if (column <= kLeading + 3)
            ranksCell(m_ranks, row, column - kLeading - 1, cell);
        else
            textCell(m_image.teacher(m_image.group(row), m_subject), cell);
    }

  private:
    int m_subject;
    const ScopeRanks &m_ranks;
};

// Zfmcb's values, in the order of its columns: the leading four, the scores,
// 总分, the three ranks, 班主任 and, with 类别, the 类别.
class TotalScoreRows : public StudentRowSource
{
  public:
    TotalScoreRows(const ExamImage &image, const ExamTotals &totals, bool ranked)
        : StudentRowSource(image)
        , m_subjects(int(image.subjects().size()))
        , m_totals(totals)
        , m_ranked(ranked)
    {
        // Without 类别 the counted totals are shown as they are, so m_shown stays empty and
        // shownTotals() hands out the vector of `totals` itself.
        if (!totals.hasCategories())
            return;
        // A row outside every 类别 shows its raw total.
        m_shown = totals.totals;
        for (qint64 i = 0; i < image.studentCount(); ++i) {
            if (!totals.counts(i))
                m_shown[size_t(i)] = image.totals()[size_t(i)];
        }
        // Converted once here, because value() needs the text again for each row of the 类别.
        for (const QString &c : totals.categories)
            m_categories.push_back(c.toStdString());
    }
    const std::vector<qint32> &shownTotals() const { return m_totals.hasCategories() ? m_shown : m_totals.totals; }
    const std::vector<std::string> &categoryTexts() const { return m_categories; }

    void value(qint64 row, int column, Cell &cell) const override
    {
        if (column < kLeading)
            return leading(row, column, cell);
        // With three subjects, columns 4 to 6 give -3 to -1 and are scores; column 7 gives 0, the
        // total; 8 to 10 give the ranks, 11 the head teacher and 12 the 类别.
        const int after = column - kLeading - m_subjects; // 0: 总分, 1…3: ranks, 4: 班主任, 5: 类别
        if (after < 0)
            tenthsCell(m_image.score(column - kLeading, row), cell);
        else if (after == 0)
            tenthsCell(shownTotals()[size_t(row)], cell);
        else if (after <= 3)
            m_ranked ? ranksCell(m_totals.ranks, row, after - 1, cell) : cell.setNull();
        else if (after == 4)
            m_ranked ? textCell(m_image.headTeacher(m_image.group(row)), cell) : cell.setNull();
        else if (const int k = m_totals.category[size_t(row)]; k >= 0)
            cell.setText(m_categories[size_t(k)]);
        else
            cell.setNull();
    }

  private:
    int m_subjects;
    const ExamTotals &m_totals;
    bool m_ranked;
    std::vector<qint32> m_shown;
    std::vector<std::string> m_categories;
};

// Scores or totals in tenths, as large as the largest of `values`.
Written tenthsOf(const std::vector<qint32> &values)
{
    Written written = Written::tenths();
    // kNoScore is a marker that is stored as NULL, so it must not widen the range the checks are
    // based on.
    for (const qint32 v : values) {
        if (v != kNoScore)
            written.cover(v);
    }
    return written;
}

// Takes the first `count` columns by position, so the layout must list them in the order in which
// the source numbers them.
QStringList quotedColumns(const TableLayout &layout, qsizetype count)
{
    return quoteIdentifiers(layout.columnNames().mid(0, count));
}

} // namespace

QList<Written> leadingValues(const ExamImage &image)
{
    const ExamImage::TextLengths &longest = image.longestTexts();
    return {Written::text(longest.school), Written::text(longest.cls), Written::text(longest.examNumber),
            Written::text(longest.name)};
}

Status insertSubjectRankRows(Database &db, const ExamImage &image, int j, const ScopeRanks &ranks,
                             const TableLayout &layout)
{
    const ExamImage::TextLengths &longest = image.longestTexts();
    const QList<Written> written =
        leadingValues(image) + QList<Written>{tenthsOf(image.scores(j)), Written::whole(), Written::whole(),
                                              Written::whole(), Written::text(longest.teachers[size_t(j)])};
    // The five entries after the leading four match columns 4 to 8 of SubjectRankRows, so nine
    // columns are filled.
    return insertRows(db, quoteIdentifier(layout.name), quotedColumns(layout, written.size()),
                      SubjectRankRows(image, j, ranks), checksFor(layout, written));
}

TotalScoreInsert totalScoreInsert(const ExamImage &image, const ExamTotals &totals, bool ranked,
                                  const TableLayout &layout)
{
    const ExamImage::TextLengths &longest = image.longestTexts();
    // Built before the Written list, because the totals and 类别 texts covered below must be the
    // very ones the source will hand out.
    auto rows = std::make_unique<TotalScoreRows>(image, totals, ranked);
    QList<Written> written = leadingValues(image);
    for (int j = 0; j < int(image.subjects().size()); ++j)
        written.append(tenthsOf(image.scores(j)));
    written.append(tenthsOf(rows->shownTotals()));
    if (ranked)
        written << Written::whole() << Written::whole() << Written::whole() << Written::text(longest.headTeacher);
    else
        written << Written::whole() << Written::whole() << Written::whole() << Written::text();
    if (totals.hasCategories()) {
        Written category = Written::text();
        for (const std::string &c : rows->categoryTexts())
            category.cover(c);
        written << category;
    }
    // Columns are filled as a prefix of the layout, so the empty four can be dropped only when
    // nothing follows them. With three subjects the list then shrinks from 12 entries to 8 and
    // ends at 总分; with 类别 it keeps all 13, as 类别 stands behind them.
    if (!ranked && !totals.hasCategories())
        written = written.mid(0, written.size() - 4); // the ranks and 班主任 stay empty
    const RowChecks checks = checksFor(layout, written);
    // The returned source still refers to `image` and `totals`, so both must stay alive and
    // unchanged until its rows are written.
    return {std::move(rows), quotedColumns(layout, written.size()), checks};
}

Status insertTotalScoreRows(Database &db, const ExamImage &image, const ExamTotals &totals, bool ranked,
                            const TableLayout &layout)
{
    const TotalScoreInsert insert = totalScoreInsert(image, totals, ranked, layout);
    return insertRows(db, quoteIdentifier(layout.name), insert.columns, *insert.rows, insert.checks);
}

} // namespace tessarin
