#pragma once

#include "query/ReportChapters.h"

namespace tessarin {

// The report's chapter 增值评价, written only when this exam holds an
// evaluation: what it was made from (and that it is out of date when the exam
// changed since), the method in plain words, the figures (the region's report:
// every school with its 评价, the 增值排序图 of the schools and each school's
// classes; a school's report: the school in every subject, its classes and
// their 增值排序图) and the cautions with which the figures are to be read.
Status writeValueAddedChapter(ReportSection &out);

// The chapter's out-of-date notice: "注意：" and the window's warning.
QString valueAddedReportOutOfDateText();

} // namespace tessarin
