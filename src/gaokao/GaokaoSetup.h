#pragma once

#include "gaokao/GaokaoSettings.h"
#include "store/Status.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace tessarin {

class Database;

// The 新高考 settings as the settings window edits them and saves them at
// once: the mode, each subject's kind, the grades and the lines per 类别.
struct GaokaoSetup
{
    GaokaoMode mode = GaokaoMode::Off;
    QStringList kinds; // per subject of Kmszb, in its order
    QList<GradeRule> grades;
    QList<CategoryLine> lines;
};

// The grade table as typed, one row of 等级, 比例, 赋分上限, 赋分下限 each (top
// grade first), then the rules of checkGradeRules. Refused naming the row.
Status parseGradeRows(const QList<QStringList> &rows, QList<GradeRule> *out);
// A line's 分数 as typed: a number with at most one decimal.
Status parseLineScore(const QString &text, qint64 *tenths);
// The lines as typed, one row of 类别, 线名, 分数 each; a line named twice in
// a 类别 is refused. Fully empty rows are left out.
Status parseLineRows(const QList<QStringList> &rows, QList<CategoryLine> *out);

// Saves the setup in one transaction, through the rules of the settings
// (checkSubjectKinds, checkGradeRules, setCategoryLine); nothing is written
// when one refuses. Off (不分科) turns the 选科 settings off as
// switchGaokaoOff does and leaves the grades and lines alone; otherwise the
// kinds must be of that mode, and Ffszb and Lbfsxb are replaced as a whole.
Status saveGaokaoSetup(Database &db, const GaokaoSetup &setup);

// The students of Xkb per 组合: 类别 in the settings' order, then the most
// students first, then 组合. Empty without Xkb.
struct CombinationCount
{
    QString category;
    QString combination;
    int students = 0;
};
Status countCombinations(Database &db, QList<CombinationCount> *out);

} // namespace tessarin
