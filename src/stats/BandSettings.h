#pragma once

#include "store/Status.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace tessarin {

class Database;

// ---------------------------------------------------------------- stored settings
//
// Fdxsb holds the band coefficients (percentages of a subject's full marks),
// Zffdfsb the total-score band points; both strictly decreasing in the order of
// 分段号, which is the order of entry.

// The coefficients as stored text, in entry order.
Status loadBandCoefficients(Database &db, QStringList *coefficients);
// The total-score band points, in entry order.
Status loadTotalBandPoints(Database &db, QList<int> *points);

// Appends one coefficient under the entry rules ("分段系数不能为空！",
// "分段系数只能是 0 到 100 之间的数！", "分段系数只能由大到小输入！"). `number`
// receives the new 分段号.
Status addBandCoefficient(Database &db, const QString &text, int *number = nullptr);
// Removes the coefficient with this 分段号; the others keep their numbers.
Status deleteBandCoefficient(Database &db, int number);
// Replaces the whole list, each entry under the entry rules, in one
// transaction: a refused entry leaves the stored list as it was and
// `refusedIndex` tells which entry (from 0) was refused.
Status replaceBandCoefficients(Database &db, const QStringList &texts, int *refusedIndex = nullptr);

// Appends one total-score band point under the entry rules: subjects must be
// set up, the first point is at most the sum of full marks, later points are
// strictly smaller than the last one.
Status addTotalBandPoint(Database &db, const QString &text, int *number = nullptr);
Status deleteTotalBandPoint(Database &db, int number);
Status replaceTotalBandPoints(Database &db, const QStringList &texts, int *refusedIndex = nullptr);

// The title a window shows over a refusal of a point (the missing-subjects
// notice has its own title; every other refusal is "对不起！").
QString totalBandPointRefusalTitle(const Status &refusal);

// ---------------------------------------------------------------- generated tables

// "100％": the Fdb column of a coefficient (full-width percent sign).
QString bandScoreColumnName(const QString &coefficient);
// Band columns from strictly decreasing boundaries b0 > b1 > ...: "含b0—b1含",
// "b1—b2含", ... (em dash); n boundaries give n-1 bands.
QStringList bandColumnNames(const QList<int> &boundaries);
// <subject>单科分段人数表
QString subjectBandTableName(const QString &subject);

// One row of Fdb: a subject and its band scores, one per coefficient.
struct SubjectBandScores
{
    QString subject;
    QList<int> scores;
};
// Fdb in its stored row order (the subject order when it was generated).
Status loadBandScores(Database &db, QList<SubjectBandScores> *rows);

// Fdb: one row per subject, full marks x coefficient / 100 rounded half away
// from zero (75 % of 150 is 113).
Status buildBandScoreTable(Database &db);
// One empty count table per subject, with the band columns from Fdb.
Status buildSubjectBandCountTables(Database &db);
// Both, in one transaction: what confirming the coefficients does. Fewer than
// two coefficients define no band and are refused.
Status generateSubjectBandTables(Database &db);
// Zffdfstjb and XZffdfstjb with the band columns of the points, in one
// transaction: what confirming the points does. Fewer than two points are refused.
Status buildTotalBandCountTables(Database &db);

// What the run checks before counting subject bands: whether Fdb exists, how
// many coefficients are stored and how many band columns Fdb has.
struct BandTableState
{
    bool bandScoreTableExists = false;
    int coefficientCount = 0;
    int bandScoreColumnCount = 0;
};
Status readBandTableState(Database &db, BandTableState *state);

} // namespace tessarin
