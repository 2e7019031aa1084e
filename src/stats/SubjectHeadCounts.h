#pragma once

#include "stats/ScoreGroups.h"
#include "store/Status.h"

#include <functional>
#include <optional>
#include <vector>

namespace tessarin {

class Database;
class ExamImage;

// The head counts of a subject that only some students take (a 新高考 exam's
// 首选 and 再选 subjects), per group of score rows (ExamImage::group): the
// students who chose it, those of them with a score, and the sums of their
// scores (a score of a student who did not choose the subject counts nowhere).
struct ChosenCounts
{
    qint64 chosen = 0;
    qint64 sat = 0;
    GroupSums::Subject sums;
};
// Per subject of the image: its counts per group, or nothing for a subject
// everyone takes (the class records' counts stand).
using ChosenSubjectCounts = std::vector<std::optional<std::vector<ChosenCounts>>>;

// The hook through which a subsystem above stats gives those counts (the
// 新高考 subsystem from its students' choices). The rate items' base then
// carries them in the head-count columns of such a subject's rows: 学生基数
// and 参评人数 the students who chose it, 参考人数 those with a score, with the
// sums of their scores, so its averages and rates are taken among them. Without a hook, or where it gives
// nothing, every subject keeps the class counts.
//
// Registration happens once, at program start (programs/Subsystems.h), before
// any run; a second registration keeps the first.
using SubjectHeadCountsHook = std::function<Status(Database &db, const ExamImage &image, ChosenSubjectCounts *out)>;
void registerSubjectHeadCounts(SubjectHeadCountsHook hook);

// The registered counts for the image's subjects (every one empty without a
// hook).
Status chosenSubjectCounts(Database &db, const ExamImage &image, ChosenSubjectCounts *out);

} // namespace tessarin
