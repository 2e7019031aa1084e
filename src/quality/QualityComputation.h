#pragma once

#include "quality/StandardScores.h"
#include "store/ResultRows.h"

#include <atomic>
#include <vector>

namespace tessarin {

class ExamImage;
struct QualitySettings;
struct ScopeRanks;

// Everything the quality tables hold, computed in memory from the exam image
// with no database, so that it can run on another core while the run writes
// other tables: the rows of Pzlfxb, Xzlfxb, Bzlfxb, Sxtjb and Ljsb as they are
// stored, and the standard score of each value of each column for Bzfb. The
// rows borrow texts from the image, which must outlive them.
struct QualityResults
{
    QualityResults(); // empty rows, as wide as their tables

    ResultTexts texts; // subject and line names the rows borrow
    ResultRows region, schools, classes;
    ResultRows lineCounts, nearLines;
    // The subjects in list order, then the total.
    std::vector<StandardScoreTable> standardScores;
};

// The quality analysis of `image` (read with its teachers) under `settings`.
// `totalRanks` (ExamSource::totalRanks) gives the 片名次 of the students near a
// line; it is not read when there are no lines. When `stop` becomes true the
// computation gives up early, leaving results that must not be written.
void computeQualityResults(const ExamImage &image, const QualitySettings &settings, const ScopeRanks *totalRanks,
                           QualityResults *out, const std::atomic<bool> *stop = nullptr);

} // namespace tessarin
