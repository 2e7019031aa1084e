#pragma once

#include "store/Status.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace tessarin {

class Database;

// The catalogue of the one extra column a score sheet may carry after its
// score columns, for a subsystem above exchange (the 新高考 subsystem: the
// students' 选科, headed 选科, 选科组合, 组合 or 选考科目). The import of
// scores (the window and `import scores`) accepts the sheet with such a
// column and hands the column's cells to the registrant inside its own
// transaction, after the score rows are in: a refusal undoes the whole
// import, so the scores and the column are stored together or not at all.
//
// Registration happens once, at program start (programs/Subsystems.h); a
// second registration keeps the first.

// One cell of the column: the sheet's row number as the sheet shows it (the
// header is row 1), the row's 考号 and the cell's text.
struct ScoreSheetCell
{
    int sheetRow = 0;
    QString examNumber;
    QString text;
};

struct ScoreSheetColumn
{
    QStringList headers;
    // Stores the column (`header` as the sheet wrote it); a failure is a
    // message naming row and column. `keptRows`: the import kept the score
    // rows Fszb held (保留原数据) and added the sheet's, so what the registrant
    // stored for those rows before must stay; otherwise the sheet's rows are
    // all the scores there are.
    std::function<Status(Database &db, const std::vector<ScoreSheetCell> &cells, const QString &header, bool keptRows)>
        store;
};

void registerScoreSheetColumn(ScoreSheetColumn column);
// The registered column with this heading, or null.
const ScoreSheetColumn *scoreSheetColumnNamed(const QString &header);

} // namespace tessarin
