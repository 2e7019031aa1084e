#pragma once

#include "exchange/ScoreSheetColumns.h"
#include "gaokao/GaokaoSettings.h"
#include "store/Status.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace tessarin {

class Database;
struct SheetData;

// Refused with a message pointing to the settings outside a 新高考 exam.
Status requireGaokaoExam(const GaokaoSettings &settings);

// The column headings a sheet's 选科 column may carry.
const QStringList &selectionColumnNames(); // 选科, 选科组合, 组合, 选考科目

// One student's choice: the chosen subjects (indexes of the subject list, in
// its order), his 类别 and 组合 as Xkb stores them.
struct Selection
{
    std::vector<int> chosen;
    QString category;
    QString combination;
};

// Reads the subjects from a 组合 as offices write it: 物化生, 物理化学生物,
// 物理、化学、生物, 物理+化学+生物, 物/化/生, 物理 化学 生物, in any order, with
// full names, short names (史 for 历史, 政 for 思想政治 or 政治, else the first
// character, unless two subjects share it) or, for 思想政治, 政治 and 思政. Refused with the reason (to be prefixed
// with row and column): an unknown subject, a 必考 subject, a subject twice, 3+1+2 without exactly one 首选 and two
// 再选 subjects, 3+3 without exactly three 选考 subjects. `settings` must be a 新高考 exam's.
Status parseSelection(const GaokaoSettings &settings, const QString &text, Selection *out);
// 类别 and 组合 of the chosen subjects (in subject order): the 首选 subject's
// name with 类 (综合 in 3+3); the short names (物化生, 史政地), or the whole
// names joined by + when two choosable subjects share a short name.
QString categoryOf(const GaokaoSettings &settings, const std::vector<int> &chosen);
QString combinationOf(const GaokaoSettings &settings, const std::vector<int> &chosen);

// One row of a 选科 sheet: its row number as the sheet shows it, 考号 and the
// text of the 选科 column.
struct SelectionRow
{
    int sheetRow = 0;
    QString examNumber;
    QString text;
};

// Checks every row (a 考号 twice or not in Fszb, a 组合 refused, each named
// by row and column `column`) and replaces Xkb as a whole with them in the
// caller's transaction; nothing is written when one is refused. A row with
// an empty 选科 cell is left out.
Status writeSelections(Database &db, const GaokaoSettings &settings, const std::vector<SelectionRow> &rows,
                       const QString &column, int *written);

// The same checks, and the rows added to those Xkb holds: a 考号 it holds
// already keeps its row when the sheet gives the same 类别 and 组合, and is
// refused (named by row and column) when it gives another; nothing is
// written when one is refused. *written counts the rows added.
Status mergeSelections(Database &db, const GaokaoSettings &settings, const std::vector<SelectionRow> &rows,
                       const QString &column, int *written);

// The 选科 column of a score sheet (exchange/ScoreSheetColumns.h), stored in
// the score import's transaction: when the import replaced the score rows,
// Xkb is replaced as a whole by the column's rows (writeSelections); when it
// kept them (保留原数据), the column's rows join Xkb's (mergeSelections), so
// the students imported before keep their 选科.
Status storeScoreSheetSelections(Database &db, const std::vector<ScoreSheetCell> &cells, const QString &header,
                                 bool keptRows);

// `import selections`: a sheet with 考号 and one of the 选科 columns; Xkb is
// replaced as a whole in one transaction. The sheet named `sheetName`, else
// the first one.
Status importSelections(Database &db, const QString &path, const QString &sheetName, int *written);
Status importSelectionSheet(Database &db, const SheetData &sheet, int *written);

// Fills Xkb for the students of Fszb without a row from the subjects in which
// they have a score, where that is a valid choice. *message says how many
// were placed and not, and that an absent student cannot be told from one
// who did not choose a subject.
Status inferSelections(Database &db, QString *message);

} // namespace tessarin
