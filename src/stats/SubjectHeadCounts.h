#pragma once

#include "stats/ScoreGroups.h"
#include "store/Status.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace tessarin {

class Database;
class ExamImage;
class ExamTotals;

// A subject that only some students take (a 新高考 exam's 首选 and 再选
// subjects) counts among those who chose it. A subsystem above stats (the
// 新高考 subsystem, from its students' choices) tells who they are; stats
// counts them for every table of a subject:
// - the rate items' base carries in the head-count columns of such a
//   subject's rows 学生基数 and 参评人数 the students who chose it, 参考人数
//   those with a score, with the sums of their scores, so its averages and
//   rates are taken among them;
// - the subject's band table counts their scores only, under the same head
//   counts.
// A score of a student who did not choose the subject counts nowhere.
// Without a hook, or where it gives nothing, every subject keeps the class
// counts and every score row.

// Per subject of the image: for each score row (ExamImage's rows) 1 when it
// stands for a student who chose the subject, 0 otherwise; nothing for a
// subject everyone takes. A student with several score rows stands on one.
using SubjectChoosers = std::vector<std::optional<std::vector<std::uint8_t>>>;

// The hook; `runTotals` are the run's totals of the image when the run has
// computed them already (ExamSource::examTotals), else null: a registrant
// that read the choices for them may take them from there. Registration
// happens once, at program start (programs/Subsystems.h), before any run; a
// second registration keeps the first.
using SubjectHeadCountsHook =
    std::function<Status(Database &db, const ExamImage &image, const ExamTotals *runTotals, SubjectChoosers *out)>;
void registerSubjectHeadCounts(SubjectHeadCountsHook hook);

// The registered choosers for the image's subjects (every one empty without
// a hook).
Status subjectChoosers(Database &db, const ExamImage &image, const ExamTotals *runTotals, SubjectChoosers *out);

// Per group of score rows (ExamImage::group): the students who chose the
// subject, those of them with a score, and the sums of their scores.
struct ChosenCounts
{
    qint64 chosen = 0;
    qint64 sat = 0;
    GroupSums::Subject sums;
};
// Per subject of the image: its counts per group, or nothing for a subject
// everyone takes (the class records' counts stand).
using ChosenSubjectCounts = std::vector<std::optional<std::vector<ChosenCounts>>>;

// The choosers of the registered hook counted per group.
Status chosenSubjectCounts(Database &db, const ExamImage &image, ChosenSubjectCounts *out);
// The same for choosers read already (a run reads them once: ExamSource).
void countChosenSubjects(const ExamImage &image, const SubjectChoosers &choosers, ChosenSubjectCounts *out);

} // namespace tessarin
