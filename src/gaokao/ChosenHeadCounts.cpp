/*
 * Turns the students' subject choices into one byte mask per subject that can be chosen, indexed
 * by score row. Subjects without choices keep an empty optional.
 */
#include "gaokao/ChosenHeadCounts.h"

#include "gaokao/GaokaoSettings.h"
#include "gaokao/GaokaoTotals.h"
#include "gaokao/SubjectChoices.h"
#include "stats/ExamImage.h"
#include "stats/UnitOrder.h"

namespace tessarin {

Status markChosenSubjects(Database &db, const ExamImage &image, const ExamTotals *runTotals, SubjectChoosers *out)
{
    if (!isGaokaoExam(db))
        return Status::success(); // every subject keeps the class counts
    const ExamNumberIndex &numbers = image.examNumberIndex();
    SubjectChoices read;
    const auto *gaokao = dynamic_cast<const GaokaoTotals *>(runTotals);
    // Choices the totals already hold are reused only when they come from this very image, because
    // the masks are indexed by its rows.
    const bool readByTotals = gaokao && gaokao->students.image == &image;
    if (!readByTotals) {
        if (Status s = readSubjectChoices(db, image, numbers, &read); !s)
            return s;
    }
    const SubjectChoices &choices = readByTotals ? gaokao->choices : read;
    out->assign(choices.size(), std::nullopt);
    for (size_t j = 0; j < choices.size(); ++j) {
        if (choices[j])
            (*out)[j] = std::vector<std::uint8_t>(size_t(image.studentCount()), 0);
    }
    // A 考号 stands on its first score row.
    for (qint64 i = 0; i < image.studentCount(); ++i) {
        // With rows 3 and 8 under one 考号 only row 3 can be marked, so a student counts once.
        if (!image.hasExamNumber(i) || numbers.firstRowOf(i) != i)
            continue;
        for (size_t j = 0; j < choices.size(); ++j) {
            if (choices[j] && (*choices[j])[size_t(i)] == SubjectChoice::Chosen)
                (*(*out)[j])[size_t(i)] = 1;
        }
    }
    return Status::success();
}

} // namespace tessarin
