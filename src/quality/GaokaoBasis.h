#pragma once

#include "gaokao/GaokaoSettings.h"
#include "store/Status.h"

#include <QList>
#include <QStringList>

#include <memory>
#include <vector>

namespace tessarin {

class ExamImage;
class ExamSource;
struct GaokaoTotals;

// What a 新高考 exam changes in the quality analysis, per score row of the
// image, taken from the run's totals (ExamSource::examTotals: in a 新高考
// exam gaokao/GaokaoTotals.h, with the students it computed), so that the
// 总分 rule has one place and is computed once a run:
// - a 首选/再选/选考 subject counts only the students who take it (his
//   choice in Xkb); a score in a subject he did not choose counts nowhere;
// - the total is the student's 新高考 总分, ranked and lined within his 类别;
// - a 再选/选考 subject's standard score is that of its 赋分 among its takers.
// A score row without a valid Xkb row (listed in Xkjcb) is no student: it
// counts for the 必考 subjects only.
struct GaokaoBasis
{
    QStringList categories;    // 物理类, 历史类 (3+3: 综合)
    QList<CategoryLine> lines; // Lbfsxb, in its order
    qint64 totalFull = 0;      // the full marks of the 新高考 总分 (750 in 3+1+2)

    // Per subject of the image: the rows whose student takes it, and his raw
    // score there (kNoScore elsewhere); both empty for a 必考 subject, which
    // every row takes with the image's own scores.
    std::vector<std::vector<unsigned char>> takes;
    std::vector<std::vector<qint32>> scores;
    // Per subject: the 赋分 in tenths of a 再选/选考 subject's takers (kNoScore
    // elsewhere); empty for the others, whose standard score is of the scores.
    std::vector<std::vector<qint32>> converted;

    std::vector<unsigned char> student; // per row: a student of the 新高考 tables
    // Per row, borrowed from the run's totals: his 类别 (index into
    // categories; -1: none), 新高考 总分 in tenths (kNoScore: none) and 片名次
    // within his 类别 (0: none).
    const std::vector<int> *category = nullptr;
    const std::vector<qint32> *totals = nullptr;
    const std::vector<qint32> *regionRanks = nullptr;
};

// In a 新高考 exam (Xkszb holds a 首选 or 选考 row) the run's totals with the
// students and settings they come from (gaokao's runGaokaoTotals); null
// otherwise, without computing an ordinary exam's totals. Read on the run's
// own thread; refused when the run's totals are (the grades cannot convert).
Status findGaokaoTotals(ExamSource &source, const GaokaoTotals **out);
// The basis from them, for the image they were computed on: memory only, so
// it may be built on another core. It borrows from `totals`.
std::unique_ptr<GaokaoBasis> makeGaokaoBasis(const GaokaoTotals &totals, const ExamImage &image);

} // namespace tessarin
