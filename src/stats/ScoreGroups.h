#pragma once

#include <QtGlobal>

#include <cstdint>
#include <vector>

namespace tessarin {

class ExamImage;

// Sums and counts of the score rows per school and class, taken from the exam
// image: one entry per distinct (学校, 班级) pair of Fszb (a missing school or
// class is a pair of its own). The result tables take these few sums in place
// of the score rows themselves.

// Per pair (the image's groups): its rows with a name.
std::vector<qint64> namedPerGroup(const ExamImage &image);

// Per pair (the image's groups) the rows with a name, and per subject in list
// order the sum of the scores in tenths, whether any row has a score, and how
// many scores reach the excellent and the pass threshold (both inclusive).
class GroupSums
{
  public:
    struct Subject
    {
        qint64 tenths = 0;
        bool any = false;
        qint64 excellent = 0;
        qint64 passed = 0;

        // Adds a present score (tenths) against the subject's thresholds, as
        // the database compares the stored score.
        void add(qint32 scoreTenths, double excellentScore, double passScore)
        {
            tenths += scoreTenths;
            any = true;
            const double score = scoreTenths / 10.0;
            excellent += score >= excellentScore ? 1 : 0;
            passed += score >= passScore ? 1 : 0;
        }
    };

    explicit GroupSums(const ExamImage &image);
    qint64 named(int group) const { return m_named[size_t(group)]; }
    const Subject &subject(int group, int j) const { return m_subjects[size_t(group) * m_width + size_t(j)]; }

  private:
    size_t m_width = 0;
    std::vector<qint64> m_named;
    std::vector<Subject> m_subjects;
};

// One band: the values (tenths, kNoScore where empty) counted when
// low <= value < high, or value <= high for the top band; with `counted`,
// only on the rows it marks (a subject's choosers, SubjectHeadCounts.h).
struct BandTerm
{
    const std::vector<qint32> *values = nullptr;
    qint64 low = 0;
    qint64 high = 0;
    bool topIncluded = false;
    const std::vector<std::uint8_t> *counted = nullptr;
};

// Per pair (the image's groups) the rows with a name and how many rows each
// term counts.
class GroupBandCounts
{
  public:
    // `named` replaces the rows with a name per pair where given (the rows
    // a ruled total counts: ExamTotals.h).
    GroupBandCounts(const ExamImage &image, const std::vector<BandTerm> &terms, std::vector<qint64> named = {});
    qint64 named(int group) const { return m_named[size_t(group)]; }
    qint64 count(int group, size_t term) const { return m_counts[size_t(group) * m_width + term]; }

  private:
    size_t m_width = 0;
    std::vector<qint64> m_named;
    std::vector<qint64> m_counts;
};

} // namespace tessarin
