#pragma once

#include "store/Status.h"
#include "store/Subjects.h"

namespace tessarin {

class Database;

// Refuses a subject list that Fszb has no score column for (subjects set up
// without rebuilding the score table), naming the first such subject.
Status checkScoreColumns(Database &db, const SubjectList &subjects);

} // namespace tessarin
