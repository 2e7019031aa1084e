#include "stats/ScoreGroups.h"

#include "stats/ExamImage.h"
#include "store/Database.h"
#include "store/SqlIdentifier.h"

namespace tessarin {

namespace {

QVariant textValue(const ExamImage &image, int id)
{
    if (id < 0)
        return {};
    const std::string_view text = image.text(id);
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// Creates temp.<table>(学校, 班级, <columns>) and adds one row per pair: its
// school and class, then rowValues(group).
template <typename RowValues>
Status writePairs(Database &db, const ExamImage &image, const QString &table, const QStringList &columns,
                  RowValues rowValues)
{
    const QString name = QStringLiteral("temp.") + quoteIdentifier(table);
    if (Status s = db.exec(QStringLiteral("DROP TABLE IF EXISTS ") + name); !s)
        return s;
    if (Status s = db.exec(QStringLiteral("CREATE TABLE %1(学校, 班级, %2)").arg(name, columns.join(QLatin1Char(','))));
        !s)
        return s;
    Status status;
    Statement insert =
        db.prepare(QStringLiteral("INSERT INTO %1 VALUES(%2)")
                       .arg(name, QStringList(columns.size() + 2, QStringLiteral("?")).join(QLatin1Char(','))),
                   &status);
    if (!status)
        return status;
    for (int g = 0; g < image.groupCount(); ++g) {
        QVariantList row{textValue(image, image.groupSchool(g)), textValue(image, image.groupClass(g))};
        row << rowValues(g);
        if (Status s = insert.execute(row); !s)
            return s;
    }
    return Status::success();
}

} // namespace

std::vector<qint64> namedPerGroup(const ExamImage &image)
{
    std::vector<qint64> named(size_t(image.groupCount()), 0);
    for (qint64 i = 0; i < image.studentCount(); ++i) {
        if (image.named(i))
            ++named[size_t(image.group(i))];
    }
    return named;
}

GroupSums::GroupSums(const ExamImage &image)
    : m_width(size_t(image.subjects().size()))
    , m_named(namedPerGroup(image))
    , m_subjects(size_t(image.groupCount()) * m_width)
{
    for (size_t j = 0; j < m_width; ++j) {
        const double excellent = image.subjects()[qsizetype(j)].excellent;
        const double pass = image.subjects()[qsizetype(j)].pass;
        const std::vector<qint32> &scores = image.scores(int(j));
        for (qint64 i = 0; i < image.studentCount(); ++i) {
            const qint32 t = scores[size_t(i)];
            if (t == kNoScore)
                continue;
            Subject &s = m_subjects[size_t(image.group(i)) * m_width + j];
            s.tenths += t;
            s.any = true;
            // The same comparison as the database makes with the stored score.
            const double score = t / 10.0;
            s.excellent += score >= excellent ? 1 : 0;
            s.passed += score >= pass ? 1 : 0;
        }
    }
}

Status writeScoreGroups(Database &db, const ExamImage &image)
{
    const int subjects = int(image.subjects().size());
    const GroupSums sums(image);
    QStringList columns{QStringLiteral("named")};
    for (int j = 0; j < subjects; ++j)
        columns << QStringLiteral("sum%1").arg(j) << QStringLiteral("exc%1").arg(j) << QStringLiteral("pas%1").arg(j);
    return writePairs(db, image, QStringLiteral("score_groups"), columns, [&](int g) {
        QVariantList values{sums.named(g)};
        for (int j = 0; j < subjects; ++j) {
            const GroupSums::Subject &s = sums.subject(g, j);
            values << (s.any ? QVariant(s.tenths) : QVariant()) << s.excellent << s.passed;
        }
        return values;
    });
}

GroupBandCounts::GroupBandCounts(const ExamImage &image, const std::vector<BandTerm> &terms)
    : m_width(terms.size())
    , m_named(namedPerGroup(image))
    , m_counts(size_t(image.groupCount()) * m_width, 0)
{
    for (size_t k = 0; k < m_width; ++k) {
        const BandTerm &term = terms[k];
        const std::vector<qint32> &values = *term.values;
        for (qint64 i = 0; i < image.studentCount(); ++i) {
            const qint32 v = values[size_t(i)];
            if (v != kNoScore && v >= term.low && (term.topIncluded ? v <= term.high : v < term.high))
                ++m_counts[size_t(image.group(i)) * m_width + k];
        }
    }
}

} // namespace tessarin
