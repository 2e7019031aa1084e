#pragma once

#include "store/RecordSet.h"

#include <QList>
#include <QString>

namespace tessarin {

// How wide each column of a listing should be, in twips: 300 twips for every
// character of the longest text in the column (its caption included), halved
// when the value in the current row is a number or reads as Latin text, but
// never narrower than the caption at 300 twips a character.
// `currentRow` -1 means there is no current row, and nothing is halved.
// An empty listing gives an empty list: the grid keeps the widths it has.
QList<int> fitGridColumnTwips(const RecordSet &rows, int currentRow);

// A value the way a listing shows it: numbers in their usual short form
// (95.5, 100), a missing value as an empty text.
QString listingText(const QVariant &value);

} // namespace tessarin
