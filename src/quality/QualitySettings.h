#pragma once

#include "store/Status.h"

#include <QList>
#include <QPair>
#include <QString>

namespace tessarin {

class Database;
class RecordSet;

// The settings of the quality analysis, kept in two tables beside the band
// settings: Zlcsb (参数, 值) holds the three parameters, Sxfsb (序号, 名称, 分数)
// the admission lines in entry order. Neither table exists before the
// settings are first stored; until then the defaults hold.

struct CutLine
{
    QString name;  // 名称, e.g. 重点线
    int score = 0; // 分数: a whole-number total
};

struct QualitySettings
{
    int lowPercent = 40;   // 低分比例: a score below this share of full marks is low
    int groupPercent = 27; // 区分比例: the share of scores in each of the high and low groups
    int margin = 10;       // 临界分差: how far below a line a total is "near" it
    QList<CutLine> lines;  // in 序号 order
};

// The stored settings (defaults where nothing is stored). A stored value out
// of its range is refused with a message naming it.
Status loadQualitySettings(Database &db, QualitySettings *settings);

// Creates Zlcsb with the default rows and an empty Sxfsb when they are missing.
Status ensureQualitySettingsTables(Database &db);

// Stores the three parameters, typed as text, under their entry rules
// ("低分比例不能为空！", "低分比例只能是 1 到 100 之间的整数！", and likewise
// 区分比例 1–50 and 临界分差 1–999). Nothing is stored unless all three pass.
Status storeQualityParameters(Database &db, const QString &low, const QString &group, const QString &margin);

// Appends a line under its entry rules: a name of 1 to 10 characters not
// used yet, a whole-number score above 0 and at most the sum of full marks.
Status addCutLine(Database &db, const QString &name, const QString &score);
// Removes the line of this 序号; the others are numbered 1, 2, … again.
Status deleteCutLine(Database &db, int number);
// Replaces every line, each under the entry rules, in one transaction: a
// refused entry leaves the stored lines as they were and `refusedIndex` tells
// which (from 0).
Status replaceCutLines(Database &db, const QList<QPair<QString, QString>> &lines, int *refusedIndex = nullptr);

// The lines as the settings grid lists them: 序号, 名称, 分数 (no rows, with
// those columns, before any line is stored).
Status listCutLines(Database &db, RecordSet *rows);

// The names of the parameters as stored in Zlcsb.参数.
QString lowPercentName();   // 低分比例
QString groupPercentName(); // 区分比例
QString marginName();       // 临界分差

} // namespace tessarin
