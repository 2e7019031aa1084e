#pragma once

#include "store/Status.h"

namespace tessarin {

class Database;
class ExamSource;

// Refills every <subject>单科分段人数表: one row per class record with score
// rows, its teacher of the subject, head counts, and how many of its students
// scored within each band of the subject. One transaction for all subjects.
Status countSubjectBands(Database &db);
// The same from a run's exam image.
Status countSubjectBandsFrom(ExamSource &source);

} // namespace tessarin
