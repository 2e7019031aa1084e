#include "gaokao/ChosenHeadCounts.h"

#include "gaokao/SubjectChoices.h"
#include "stats/ExamImage.h"

#include <string>
#include <unordered_set>

namespace tessarin {

Status countChosenSubjects(Database &db, const ExamImage &image, ChosenSubjectCounts *out)
{
    SubjectChoices choices;
    if (Status s = readSubjectChoices(db, image, &choices); !s)
        return s;
    out->assign(choices.size(), std::nullopt);
    for (size_t j = 0; j < choices.size(); ++j) {
        if (choices[j])
            (*out)[j] = std::vector<ChosenCounts>(size_t(image.groupCount()));
    }
    std::unordered_set<std::string> counted;
    for (qint64 i = 0; i < image.studentCount(); ++i) {
        int size = 0;
        const char *bytes = image.examNumber(i, &size);
        if (!bytes || size == 0 || !counted.insert(std::string(bytes, size_t(size))).second)
            continue;
        const int g = image.group(i);
        for (size_t j = 0; j < choices.size(); ++j) {
            if (!choices[j] || (*choices[j])[size_t(i)] != SubjectChoice::Chosen)
                continue;
            ChosenCounts &c = (*(*out)[j])[size_t(g)];
            ++c.chosen;
            const qint32 score = image.score(int(j), i);
            if (score == kNoScore)
                continue;
            ++c.sat;
            const Subject &subject = image.subjects()[qsizetype(j)];
            c.sums.add(score, subject.excellent, subject.pass);
        }
    }
    return Status::success();
}

} // namespace tessarin
