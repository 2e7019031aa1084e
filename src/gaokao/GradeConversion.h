#pragma once

#include "gaokao/GaokaoSettings.h"

#include <QList>

#include <vector>

namespace tessarin {

// One grade of a converted subject as its takers filled it.
struct GradeBand
{
    qint64 count = 0;
    qint32 highest = 0; // raw scores in tenths (Y₂), when count > 0
    qint32 lowest = 0;  // Y₁
};

// The grades and 赋分 of one subject's takers.
struct SubjectConversion
{
    std::vector<int> grade;       // per taker, the index of his grade
    std::vector<int> converted;   // per taker, his 赋分
    std::vector<GradeBand> bands; // per grade
};

// Converts the raw scores (tenths) of a subject's takers by `grades` (top
// first, proportions adding up to 100 %). With n takers and the cumulative
// proportions C₁ < … < C_k = 100 %, the bound of grade g is N_g = n·C_g/100
// rounded half up; a taker's position is 1 + the takers with a higher raw
// score, and his grade the first whose bound it does not pass, so equal
// scores share a grade and a grade may stay empty. Within a grade holding raw
// Y₁ … Y₂ with 赋分 T₁ … T₂: T = T₁ + (T₂ − T₁)(Y − Y₁)/(Y₂ − Y₁), exact and
// rounded half up; T₂ when Y₁ = Y₂.
SubjectConversion convertScores(const std::vector<qint32> &raw, const QList<GradeRule> &grades);

} // namespace tessarin
