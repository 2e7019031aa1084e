#pragma once

#include "quality/StandardScores.h"
#include "store/ResultRows.h"

#include <atomic>
#include <optional>
#include <vector>

namespace tessarin {

class ExamImage;
struct GaokaoBasis;
struct QualitySettings;
struct ScopeRanks;

// The standard scores of one column of Bzfb: each row's value looked up in
// the table of its stratum (a 新高考 total's 类别), or in the one table.
struct StandardScoreColumn
{
    const std::vector<qint32> *values = nullptr; // per score row
    const std::vector<int> *stratum = nullptr;   // per row (-1: none); null: every row in tables[0]
    std::vector<StandardScoreTable> tables;

    std::optional<qint64> shown(qint64 row) const
    {
        const int t = stratum ? (*stratum)[size_t(row)] : 0;
        return t < 0 ? std::nullopt : tables[size_t(t)].shown((*values)[size_t(row)]);
    }
    qint64 largest() const;
};

// Everything the quality tables hold, computed in memory from the exam image
// with no database, so that it can run on another core while the run writes
// other tables: the rows of Pzlfxb, Xzlfxb, Bzlfxb, Sxtjb and Ljsb as they are
// stored, and the standard score of each value of each column for Bzfb. The
// rows borrow texts from the image, which must outlive them.
struct QualityResults
{
    // Empty rows, as wide as their tables (with 类别 in a 新高考 exam's line
    // tables).
    explicit QualityResults(bool byCategory = false);

    ResultTexts texts; // subject and line names the rows borrow
    ResultRows region, schools, classes;
    ResultRows lineCounts, nearLines;
    // The subjects in list order, then the total; their values belong to the
    // image or to the 新高考 basis the results were computed from.
    std::vector<StandardScoreColumn> standardScores;
};

// The quality analysis of `image` (read with its teachers) under `settings`.
// `totalRanks` (ExamSource::totalRanks) gives the 片名次 of the students near a
// line; it is not read when there are no lines or in a 新高考 exam, whose
// `gaokao` basis (null otherwise) gives the subjects' takers, the totals, the
// 类别 with their lines and the ranks within 类别. When `stop` becomes true the
// computation gives up early, leaving results that must not be written.
void computeQualityResults(const ExamImage &image, const QualitySettings &settings, const ScopeRanks *totalRanks,
                           const GaokaoBasis *gaokao, QualityResults *out, const std::atomic<bool> *stop = nullptr);

} // namespace tessarin
