#pragma once

#include "store/Status.h"

#include <QtGlobal>

#include <optional>
#include <vector>

namespace tessarin {

class Database;
class ExamImage;
class ExamNumberIndex;

// Whether a score row's student takes a subject only some students take.
enum class SubjectChoice : quint8 {
    NoRecord,  // no Xkb row for his 考号, or one that no longer fits the settings
    Chosen,    // his Xkb row chooses the subject
    NotChosen, // his Xkb row chooses other subjects
};

// Per subject of the image: nothing for a subject every student takes (a 必考
// subject, or every subject of an exam without 选科 settings), else per score
// row of the image his choice of it, from Xkb by 考号 (`numbers`: the image's).
using SubjectChoices = std::vector<std::optional<std::vector<SubjectChoice>>>;
Status readSubjectChoices(Database &db, const ExamImage &image, const ExamNumberIndex &numbers, SubjectChoices *out);

} // namespace tessarin
