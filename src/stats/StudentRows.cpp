#include "stats/StudentRows.h"

#include "stats/ExamImage.h"
#include "stats/ScopeRanks.h"
#include "store/Database.h"
#include "store/RowStream.h"
#include "store/SqlIdentifier.h"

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

QStringList leadingColumns()
{
    return {QStringLiteral("学校"), QStringLiteral("班级"), QStringLiteral("考号"), QStringLiteral("姓名")};
}

} // namespace

Status insertSubjectRankRows(Database &db, const ExamImage &image, int j, const ScopeRanks &ranks, const QString &table)
{
    const QStringList columns =
        leadingColumns() + QStringList{quoteIdentifier(image.subjects()[j].name), QStringLiteral("班名次"),
                                       QStringLiteral("校名次"), QStringLiteral("片名次"), QStringLiteral("任课教师")};
    return insertRows(db, quoteIdentifier(table), columns, SubjectRankRows(image, j, ranks));
}

Status insertTotalScoreRows(Database &db, const ExamImage &image, const ScopeRanks *ranks)
{
    QStringList columns = leadingColumns();
    for (const Subject &s : image.subjects())
        columns << quoteIdentifier(s.name);
    columns << QStringLiteral("总分");
    if (ranks)
        columns << QStringLiteral("班名次") << QStringLiteral("校名次") << QStringLiteral("片名次")
                << QStringLiteral("班主任");
    return insertRows(db, QStringLiteral("Zfmcb"), columns, TotalScoreRows(image, ranks));
}

} // namespace tessarin
