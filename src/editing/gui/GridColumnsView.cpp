/*
 * Sizes a grid's columns from its records and current row, converting widths from twips to screen
 * pixels.
 */
#include "editing/gui/GridColumnsView.h"

#include "editing/GridColumns.h"
#include "ui/RecordSetModel.h"

#include <QTableView>

#include <cmath>

namespace tessarin {

int twipsToPixels(int twips, int logicalDpi)
{
    // 15 twips make a pixel at 96 dpi: 1500 give 100 pixels there and 150 at 144 dpi.
    return int(std::lround(twips / 15.0 * logicalDpi / 96.0));
}

void fitGridColumns(QTableView *view, const RecordSetModel &model)
{
    const QModelIndex current = view->currentIndex();
    const QList<int> twips = fitGridColumnTwips(model.recordSet(), current.isValid() ? current.row() : -1);
    const int dpi = view->logicalDpiX();
    for (int column = 0; column < twips.size(); ++column)
        view->setColumnWidth(column, twipsToPixels(twips.at(column), dpi));
}

} // namespace tessarin
