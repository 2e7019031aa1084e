#pragma once

#include "store/Status.h"

#include <QString>
#include <QStringList>

namespace tessarin {

class Database;
class RecordSet;

// The admission lines of a 新高考 exam as the quality settings show and edit
// them: the lines of each 类别 (Lbfsxb, gaokao/GaokaoSettings.h), which take
// the place of the single lines of Sxfsb there.

// 类别, 线名, 分数 in entry order (no rows, with those columns, before any
// line is stored).
Status listCategoryLines(Database &db, RecordSet *rows);

// The 类别 of the exam's settings (物理类, 历史类; 综合 in 3+3).
Status categoryChoices(Database &db, QStringList *categories);

// Sets a 类别's line from the typed texts: a name of 1 to 10 characters (a
// line of that name in the 类别 takes the new score) and a score above 0 with
// at most one decimal, at most 1000 ("分数线不能为空！", "分数线只能是数字，最多
// 一位小数！", "分数线必须大于0分，且不能大于1000分！"); the 类别 one of the exam's.
Status storeCategoryLine(Database &db, const QString &category, const QString &name, const QString &score);
// Removes a 类别's line of that name.
Status deleteCategoryLine(Database &db, const QString &category, const QString &name);

// What a 新高考 exam's quality settings say in place of the single lines.
QString categoryLinesNote();

} // namespace tessarin
