#pragma once

#include "ui/AppContext.h"
#include "ui/HelpViewer.h"

#include <QString>

class QTableView;
class QWidget;

namespace tessarin {

// Hands an exported workbook to the desktop's spreadsheet application. Tests
// replace it so that nothing is launched; the default is QDesktopServices::openUrl.
void setGridExportOpener(UrlOpener opener);

// ExportGridToWorkbook: what `view` shows (captions, then every row's texts as
// displayed, hidden columns included, in the grid's column order) goes into a
// new workbook `stem`.xls(x) in a temporary folder, which is then opened for
// the user to go on working in. When nothing opens it, the user is told where
// it is. A grid with nothing bound is refused with "没有可以导出的数据！". The grid
// itself is not changed.
void exportGridToWorkbook(const AppContext &ctx, QWidget *parent, const QTableView *view, const QString &stem);

} // namespace tessarin
