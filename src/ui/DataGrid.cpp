/*
 * Builds a table view over a model that stays the caller's, and fixes its selection, editing and
 * header behaviour once.
 */
#include "ui/DataGrid.h"

#include <QHeaderView>
#include <QTableView>

namespace tessarin {

QTableView *createDataGrid(QWidget *parent, QAbstractItemModel *model)
{
    auto *view = new QTableView(parent);
    view->setObjectName(QStringLiteral("DataGrid1"));
    view->setModel(model);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Fixed heights: the view never measures rows one by one.
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The height is taken from the view's font at this moment plus 6 pixels; a font set later does
    // not change it.
    view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 6);
    view->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    return view;
}

} // namespace tessarin
