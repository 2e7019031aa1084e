#pragma once

#include "store/Status.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace tessarin {

class Database;
class WorkbookReader;
struct SheetData;

// One item of a subject's paper as Xtszb keeps it. Marks are whole tenths.
struct ItemSetting
{
    QString number;         // 题号
    int fullTenths = 0;     // 满分
    bool objective = false; // 题型 客观 (else 主观)
    QString key;            // 答案: upper-case letters A–H in order; empty for a subjective item
    int partialTenths = 0;  // 漏选分: a choice that is a proper part of a multi-letter key
    QStringList points;     // 知识点, in the order given

    // A key of several letters allows a partly right choice.
    bool allowsPartial() const { return objective && key.size() > 1; }
};
using ItemSettingList = QList<ItemSetting>; // in 序号 order

QString objectiveTypeName();  // 客观
QString subjectiveTypeName(); // 主观
// The separator between the 知识点 of an item: 、
QString pointSeparator();

// One item as typed in a grid or a worksheet, before its checks.
struct ItemSettingEntry
{
    QString number, full, type, key, partial, points;
};

// Checks the entries of one subject's paper and turns them into settings. A
// 题号 twice (equal when the engine's column names would be: Latin letters in
// either case), an empty or over-long 题号, a 满分 that is not a positive mark
// with at most one decimal, a 题型 other than 客观/主观, an 答案 with letters
// outside A–H or on a subjective item, a 漏选分 not below 满分 or on an item
// without a key of several letters, a 知识点 list over 50 characters: refused
// with a message that names the entry's row (`firstRow` is the row of the
// first entry, as the user sees it) and column. Nothing is kept on a refusal.
Status parseItemSettings(const QList<ItemSettingEntry> &entries, int firstRow, ItemSettingList *out);

// The entries of a settings sheet: a header row with 题号, 满分, 题型 and any
// of 答案, 漏选分, 知识点 (in any order), then one row per item; rows without
// any value are left out. A missing or unknown column is refused.
Status readItemSettingsSheet(const SheetData &sheet, QList<ItemSettingEntry> *entries);

// The subject's settings in 序号 order (none when Xtszb is missing).
Status loadItemSettings(Database &db, const QString &subject, ItemSettingList *out);
// The subjects of Xtszb, in the order of their first row.
Status subjectsWithItemSettings(Database &db, QStringList *out);

// Replaces the subject's settings as a whole in one transaction, and drops
// its item scores and responses, which no longer fit them. `subject` must be
// in Kmszb. When the items' 满分 do not add up to the subject's, `*warning`
// names both sums (the settings are stored all the same).
Status replaceItemSettings(Database &db, const QString &subject, const ItemSettingList &items,
                           QString *warning = nullptr);

// Reads the settings sheet of a workbook (the sheet named `sheetName`, else
// the first) and replaces the subject's settings with it.
Status importItemSettings(Database &db, const QString &subject, const QString &path, const QString &sheetName,
                          QString *warning = nullptr, int *imported = nullptr);

// The sheets of the blank item workbook, which the imports read when no
// sheet is named (else the first sheet).
QString itemSettingsSheetName(); // 小题设置
QString itemScoresSheetName();   // 小题分
// The sheet named `sheetName`; without a name the sheet `usualName`, else the
// first one.
Status findItemSheet(const WorkbookReader &reader, const QString &sheetName, const QString &usualName, int *index);
Status readItemSheet(WorkbookReader &reader, const QString &sheetName, const QString &usualName, SheetData *out);

// A decimal mark with at most one decimal as whole tenths ("12", "2.5", "0.5").
bool parseTenths(const QString &text, int *tenths);
// Tenths as the mark people write: 12, 2.5.
QString tenthsText(qint64 tenths);

} // namespace tessarin
