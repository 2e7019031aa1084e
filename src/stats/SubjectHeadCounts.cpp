/*
 * Turns the registered hook's answer into counts per group of the students who chose a subject.
 * subjectChoosers fetches and checks the masks, countChosenSubjects walks them beside the scores,
 * and chosenSubjectCounts chains the two. The counting indexes each mask by row and relies on the
 * size check made before it.
 */
#include "stats/SubjectHeadCounts.h"

#include "stats/ExamImage.h"

namespace tessarin {

namespace {

SubjectHeadCountsHook &hook()
{
    // Created on first use, so registration does not depend on the order in which static objects
    // are set up.
    static SubjectHeadCountsHook registered;
    return registered;
}

} // namespace

void registerSubjectHeadCounts(SubjectHeadCountsHook h)
{
    if (!hook())
        hook() = std::move(h);
}

Status subjectChoosers(Database &db, const ExamImage &image, const ExamTotals *runTotals, SubjectChoosers *out)
{
    const size_t subjects = size_t(image.subjects().size());
    out->assign(subjects, std::nullopt);
    if (!hook())
        return Status::success();
    if (Status s = hook()(db, image, runTotals, out); !s)
        return s;
    // Callers index the list by subject, so whatever length the hook left is brought back to one
    // entry per subject.
    out->resize(subjects);
    // A mask that does not cover every row would be read past its end.
    for (std::optional<std::vector<std::uint8_t>> &mask : *out) {
        if (mask && mask->size() != size_t(image.studentCount()))
            return Status::failure(QStringLiteral("选科人数统计有误：与分数总表的行数不一致！"));
    }
    return Status::success();
}

Status chosenSubjectCounts(Database &db, const ExamImage &image, ChosenSubjectCounts *out)
{
    SubjectChoosers choosers;
    if (Status s = subjectChoosers(db, image, nullptr, &choosers); !s)
        return s;
    countChosenSubjects(image, choosers, out);
    return Status::success();
}

void countChosenSubjects(const ExamImage &image, const SubjectChoosers &choosers, ChosenSubjectCounts *out)
{
    out->assign(choosers.size(), std::nullopt);
    for (size_t j = 0; j < choosers.size(); ++j) {
        if (!choosers[j])
            continue;
        const std::vector<std::uint8_t> &chose = *choosers[j];
        const Subject &subject = image.subjects()[qsizetype(j)];
        const std::vector<qint32> &scores = image.scores(int(j));
        std::vector<ChosenCounts> counts(size_t(image.groupCount()));
        for (qint64 i = 0; i < image.studentCount(); ++i) {
            if (!chose[size_t(i)])
                continue;
            ChosenCounts &c = counts[size_t(image.group(i))];
            ++c.chosen;
            const qint32 score = scores[size_t(i)];
            // A chooser without a score stays in `chosen` only: 30 choosers with 2 scores missing
            // give 30 chosen and 28 sat.
            if (score == kNoScore)
                continue;
            ++c.sat;
            c.sums.add(score, subject.excellent, subject.pass);
        }
        (*out)[j] = std::move(counts);
    }
}

} // namespace tessarin
