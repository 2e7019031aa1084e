#pragma once

class QTableView;

namespace tessarin {

class RecordSetModel;

// Sizes the columns of a grid showing `model` to the longest texts of their
// captions and first rows (see fitGridColumnTwips; the current row counts too). Twips become pixels at 15 twips a pixel
// on a 96 dpi screen, scaled with the screen's logical dpi. An empty listing changes nothing.
void fitGridColumns(QTableView *view, const RecordSetModel &model);

// Twips to pixels on a screen of `logicalDpi` (15 twips a pixel at 96 dpi).
int twipsToPixels(int twips, int logicalDpi);

} // namespace tessarin
