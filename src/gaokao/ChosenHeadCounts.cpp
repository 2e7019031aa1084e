#include "gaokao/ChosenHeadCounts.h"

#include "gaokao/SubjectChoices.h"
#include "stats/ExamImage.h"

#include <string>
#include <unordered_set>

namespace tessarin {

Status markChosenSubjects(Database &db, const ExamImage &image, SubjectChoosers *out)
{
    SubjectChoices choices;
    if (Status s = readSubjectChoices(db, image, &choices); !s)
        return s;
    out->assign(choices.size(), std::nullopt);
    for (size_t j = 0; j < choices.size(); ++j) {
        if (choices[j])
            (*out)[j] = std::vector<std::uint8_t>(size_t(image.studentCount()), 0);
    }
    // A 考号 stands on its first score row.
    std::unordered_set<std::string> counted;
    for (qint64 i = 0; i < image.studentCount(); ++i) {
        int size = 0;
        const char *bytes = image.examNumber(i, &size);
        if (!bytes || size == 0 || !counted.insert(std::string(bytes, size_t(size))).second)
            continue;
        for (size_t j = 0; j < choices.size(); ++j) {
            if (choices[j] && (*choices[j])[size_t(i)] == SubjectChoice::Chosen)
                (*(*out)[j])[size_t(i)] = 1;
        }
    }
    return Status::success();
}

} // namespace tessarin
