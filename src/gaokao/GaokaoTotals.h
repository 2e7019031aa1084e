#pragma once

#include "gaokao/GaokaoSettings.h"
#include "gaokao/GaokaoStudents.h"
#include "stats/ExamTotals.h"

#include <memory>

namespace tessarin {

class Database;
class ExamImage;
class ExamSource;

// A 新高考 exam's totals for the run's total-score steps (stats/ExamTotals.h):
// each student's 新高考 总分 and his ranks within his 类别, as Xkcjb has them;
// a score row without a valid Xkb row belongs to no 类别. The students and
// settings they come from stay beside them, so the run's 新高考 item computes
// them once.
struct GaokaoTotals : ExamTotals
{
    GaokaoSettings settings;
    GaokaoStudents students;
    // Read in the same pass over Xkb, for the run's head counts.
    SubjectChoices choices;
};

// The hook registered with stats: nothing (the ordinary rule) in an exam
// without 选科 settings; refused when the grades are missing or wrong.
Status gaokaoExamTotals(Database &db, const ExamImage &image, std::unique_ptr<ExamTotals> *out);

// The settings with the checks the 新高考 computation needs: refused when
// the grades are missing or do not add up.
Status checkGaokaoGrades(const GaokaoSettings &settings);

// The run's totals when they are a 新高考 exam's computed on the run's image
// (ExamSource::examTotals); null otherwise.
Status runGaokaoTotals(ExamSource &source, const GaokaoTotals **out);

// The run's 新高考 students: those the run's totals were computed from when
// the hook computed them, else computed here. `settings` must be a 新高考
// exam's with valid grades; *out lives as long as `source` or `kept`.
Status runGaokaoStudents(ExamSource &source, const GaokaoSettings &settings, const GaokaoStudents **out,
                         std::unique_ptr<GaokaoStudents> *kept);

} // namespace tessarin
