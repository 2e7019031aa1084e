#pragma once

#include "items/ItemSettings.h"
#include "store/Status.h"

#include <QString>

#include <functional>

namespace tessarin {

class Database;
struct SheetData;

// The letters of an objective answer as a marking system exports them: A–H in
// either case, in any order, with or without blanks, commas or 、 between
// them. *letters gets them upper case, in order, each once ("" for an empty
// cell). False when anything else is in the text.
bool parseChoice(const QString &text, QString *letters);
// The score of a choice (parseChoice's letters) in tenths: the key exactly
// gives 满分; a non-empty proper part of a key of several letters without a
// wrong letter gives 漏选分; anything else, an empty choice included, 0.
int scoreChoice(const ItemSetting &item, const QString &letters);

// What an import of item scores stored.
struct ItemScoreCounts
{
    int students = 0;      // rows of <科目>小题分表
    int letterItems = 0;   // objective items whose letters were imported (<科目>作答表)
    int absentSkipped = 0; // rows of absent students without any value, left out
};

// The rows checked so far and the share of the sheet read (0 to 1), at most
// every 50 ms while the sheet is read, and once more (share 1) when the item
// scores are stored.
using ImportProgress = std::function<void(int rows, double share)>;

// Imports one subject's item scores from `sheet`: a 考号 column (学校, 班级,
// 姓名 columns are ignored), then one column per item of the settings headed
// by its 题号. Objective cells hold a score or the chosen letters (scored by
// scoreChoice, the letters kept in <科目>作答表); a subjective cell a mark
// from 0 to 满分 with at most one decimal; an empty cell is 0, and a row of
// an absent student (no score in Fszb) without any value is left out.
// Refused with row and column named, nothing written: no settings, a 考号
// twice or empty, 考号 not in Fszb (the first ten listed), a column that is
// no item or an item without a column, a score above 满分 or negative, text
// that is no score (nor, for an objective item with a key, letters).
// Otherwise the subject's item scores (and responses) are replaced as a whole
// in one transaction. Each row is checked as it comes and kept in a few bytes
// per cell; nothing is written before the last row has passed.
Status importItemScoreSheet(Database &db, const QString &subject, const SheetData &sheet,
                            const ImportProgress &progress, ItemScoreCounts *counts);
// The same from a workbook, read row after row: the sheet named `sheetName`,
// else 小题分, else the first one.
Status importItemScores(Database &db, const QString &subject, const QString &path, const QString &sheetName,
                        const ImportProgress &progress, ItemScoreCounts *counts);
// The completion message of an import.
QString itemScoreImportMessage(const QString &subject, const ItemScoreCounts &counts);

// Whether the subject has item scores (its table exists).
bool hasItemScores(Database &db, const QString &subject);

} // namespace tessarin
