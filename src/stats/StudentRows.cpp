#include "stats/StudentRows.h"

#include "stats/ExamImage.h"
#include "stats/ScopeRanks.h"
#include "store/Database.h"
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
        if (bytes)
            cell.setText(std::string_view(bytes, size_t(size)));
        else
            cell.setNull();
    }
    void textCell(int id, Cell &cell) const
    {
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
            cell.setReal(tenths / 10.0);
    }
    static void rankCell(qint32 rank, Cell &cell)
    {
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

    const ExamImage &m_image;
};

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

class TotalScoreRows : public StudentRowSource
{
  public:
    TotalScoreRows(const ExamImage &image, const ScopeRanks *ranks)
        : StudentRowSource(image)
        , m_subjects(int(image.subjects().size()))
        , m_ranks(ranks)
    {
    }
    void value(qint64 row, int column, Cell &cell) const override
    {
        if (column < kLeading)
            return leading(row, column, cell);
        const int after = column - kLeading - m_subjects; // 0: 总分, 1…3: ranks, 4: 班主任
        if (after < 0)
            tenthsCell(m_image.score(column - kLeading, row), cell);
        else if (after == 0)
            tenthsCell(m_image.totals()[size_t(row)], cell);
        else if (after <= 3)
            ranksCell(*m_ranks, row, after - 1, cell);
        else
            textCell(m_image.headTeacher(m_image.group(row)), cell);
    }

  private:
    int m_subjects;
    const ScopeRanks *m_ranks;
};

// What the image writes into a column: a text of at most `length`
// characters, a score in tenths, or a rank.
struct Written
{
    enum Kind {
        Text,
        Tenths,
        Rank,
    };
    Kind kind;
    int length = 0;
};

// The values of the leading columns 学校, 班级, 考号, 姓名.
QList<Written> leadingValues(const ExamImage::TextLengths &longest)
{
    return {{Written::Text, longest.school},
            {Written::Text, longest.cls},
            {Written::Text, longest.examNumber},
            {Written::Text, longest.name}};
}

bool meetsCheck(const ColumnCheck &check, const Written &written)
{
    switch (check.kind) {
    case ColumnCheck::None:
        return true;
    case ColumnCheck::MaxLength:
        return written.kind == Written::Text && written.length <= check.limit;
    case ColumnCheck::Scale:
        // Tenths divided by ten print back exactly at one decimal.
        return written.kind == Written::Rank || (written.kind == Written::Tenths && check.limit >= 1);
    case ColumnCheck::Integer:
        return written.kind == Written::Rank;
    case ColumnCheck::Number:
        return written.kind != Written::Text;
    }
    return false;
}

// The insert fills the first columns of `layout` in order and leaves the rest
// empty. When every value it writes meets its column's check, as it does
// whenever the exam's texts fit the widths they came from, the engine need
// not check 1.2 million rows one value at a time; otherwise it checks them
// and refuses the first value that does not fit, naming its column.
RowChecks checksFor(const TableLayout &layout, const QList<Written> &written)
{
    if (written.size() > layout.columns.size())
        return RowChecks::ByEngine;
    for (qsizetype i = 0; i < written.size(); ++i) {
        if (!meetsCheck(columnCheck(layout.columns[i]), written[i]))
            return RowChecks::ByEngine;
    }
    return RowChecks::Proven;
}

QStringList quotedColumns(const TableLayout &layout, qsizetype count)
{
    return quoteIdentifiers(layout.columnNames().mid(0, count));
}

} // namespace

Status insertSubjectRankRows(Database &db, const ExamImage &image, int j, const ScopeRanks &ranks,
                             const TableLayout &layout)
{
    const ExamImage::TextLengths &longest = image.longestTexts();
    const QList<Written> written =
        leadingValues(longest) + QList<Written>{{Written::Tenths},
                                                {Written::Rank},
                                                {Written::Rank},
                                                {Written::Rank},
                                                {Written::Text, longest.teachers[size_t(j)]}};
    return insertRows(db, quoteIdentifier(layout.name), quotedColumns(layout, written.size()),
                      SubjectRankRows(image, j, ranks), checksFor(layout, written));
}

Status insertTotalScoreRows(Database &db, const ExamImage &image, const ScopeRanks *ranks, const TableLayout &layout)
{
    const ExamImage::TextLengths &longest = image.longestTexts();
    QList<Written> written = leadingValues(longest);
    for (qsizetype j = 0; j <= image.subjects().size(); ++j) // every score and 总分
        written.append(Written{Written::Tenths});
    if (ranks)
        written << Written{Written::Rank} << Written{Written::Rank} << Written{Written::Rank}
                << Written{Written::Text, longest.headTeacher};
    return insertRows(db, quoteIdentifier(layout.name), quotedColumns(layout, written.size()),
                      TotalScoreRows(image, ranks), checksFor(layout, written));
}

} // namespace tessarin
