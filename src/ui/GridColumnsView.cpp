#include "ui/GridColumnsView.h"

#include "store/GridColumns.h"
#include "ui/RecordSetModel.h"

#include <QTableView>

#include <cmath>

namespace tessarin {

int twipsToPixels(int twips, int logicalDpi)
{
    return int(std::lround(twips / 15.0 * logicalDpi / 96.0));
}

void fitGridColumns(QTableView *view, const RecordSetModel &model)
{
    // The captions and the first chunk of rows stand for the listing: a whole
    // examination is never read to size its columns.
    RecordSet sample = model.firstRows();
    const QModelIndex current = view->currentIndex();
    int currentRow = current.isValid() ? current.row() : -1;
    if (currentRow >= sample.rowCount()) {
        std::vector<QVariant> values;
        for (int column = 0; column < model.columnCount(); ++column)
            values.push_back(model.value(currentRow, column));
        sample.appendRow(std::move(values));
        currentRow = sample.rowCount() - 1;
    }
    const QList<int> twips = fitGridColumnTwips(sample, currentRow);
    const int dpi = view->logicalDpiX();
    for (int column = 0; column < twips.size(); ++column)
        view->setColumnWidth(column, twipsToPixels(twips.at(column), dpi));
}

} // namespace tessarin
