#pragma once

#include "query/ReportPlan.h"
#include "store/Status.h"

#include <QString>

namespace tessarin {

// Prints a report plan as one A4 PDF: the title page, a table of contents,
// then the chapters, each subject on a page of its own, the charts drawn as
// vectors and the Chinese font embedded; every page after the title page
// carries its number. The file appears under `path` only when complete.
// `pages` receives the page count. Needs a QApplication (the charts are
// graphics widgets); the offscreen platform will do.
Status writeReportPdf(const ReportPlan &plan, const QString &path, const ReportProgress &progress = {},
                      int *pages = nullptr);

// Reads the plan and prints it: what the menu item and the batch tool run.
Status generateReport(Database &db, const SubjectList &subjects, const ReportOptions &options, const QString &path,
                      const ReportProgress &progress = {}, int *pages = nullptr);

} // namespace tessarin
