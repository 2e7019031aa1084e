/*
 * Sums and counts the score rows of an exam image per group into flat arrays indexed group * width
 * + column, filled with one pass over the students per column. Both classes do all their work in
 * the constructor and are only read afterwards. Their rows with a name come from namedPerGroup,
 * unless the caller of the band counts supplies its own.
 */
#include "stats/ScoreGroups.h"

#include "stats/ExamImage.h"

namespace tessarin {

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
            m_subjects[size_t(image.group(i)) * m_width + j].add(t, excellent, pass);
        }
    }
}

GroupBandCounts::GroupBandCounts(const ExamImage &image, const std::vector<BandTerm> &terms, std::vector<qint64> named)
    : m_width(terms.size())
    , m_named(named.empty() ? namedPerGroup(image) : std::move(named))
    , m_counts(size_t(image.groupCount()) * m_width, 0)
{
    for (size_t k = 0; k < m_width; ++k) {
        const BandTerm &term = terms[k];
        const std::vector<qint32> &values = *term.values;
        for (qint64 i = 0; i < image.studentCount(); ++i) {
            const qint32 v = values[size_t(i)];
            // With low 600 and high 700, the values 600 and 699 count, and 700 only with
            // topIncluded. The kNoScore test keeps a missing value out whatever the bounds are.
            if (v != kNoScore && v >= term.low && (term.topIncluded ? v <= term.high : v < term.high) &&
                (!term.counted || (*term.counted)[size_t(i)]))
                ++m_counts[size_t(image.group(i)) * m_width + k];
        }
    }
}

} // namespace tessarin
