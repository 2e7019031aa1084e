#pragma once

class QAbstractItemModel;
class QTableView;
class QWidget;

namespace tessarin {

// The read-only data grid of a window (objectName DataGrid1) showing `model`:
// whole rows selected one at a time, every row the same height so that a
// listing of a whole examination scrolls and opens quickly.
QTableView *createDataGrid(QWidget *parent, QAbstractItemModel *model);

} // namespace tessarin
