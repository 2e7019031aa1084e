#pragma once

#include "query/ReportPagination.h"
#include "query/ReportPlan.h"
#include "store/Status.h"

#include <QString>

namespace tessarin {

// Where the writer drew, page by page from the title page: the lowest point
// used (in the units of `pageHeight`, the height below the top margin that
// the footer leaves) and the plan's blocks on each page, by index.
struct ReportDrawing
{
    qreal pageHeight = 0;
    QList<PageUse> pages;
};

// Prints a report plan as one A4 PDF: the title page, a table of contents,
// then the chapters laid out by paginate() (a subject's table and charts on
// one page where they fit), the charts drawn as vectors and the Chinese font
// embedded; every page after the title page carries its number. The file
// appears under `path` only when complete. `pages` receives the page count,
// `drawing` where everything went. Needs a QApplication (the charts are
// graphics widgets); the offscreen platform will do. Without the font the
// program carries (ui/ReportFont.h) nothing is written and the message says so.
Status writeReportPdf(const ReportPlan &plan, const QString &path, const ReportProgress &progress = {},
                      int *pages = nullptr, ReportDrawing *drawing = nullptr);

// Reads the plan and prints it: what the menu item and the batch tool run.
Status generateReport(Database &db, const SubjectList &subjects, const ReportOptions &options, const QString &path,
                      const ReportProgress &progress = {}, int *pages = nullptr);

} // namespace tessarin
