#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <string>
#include <vector>

namespace tessarin {

// Value added: how far the current scores of a unit's students lie above or
// below what their earlier scores predicted. Everything here works on memory
// only; the run (ValueAddedEvaluation.h) reads the exams and writes the tables.

enum class UnitLevel { School, Class, Teacher };
constexpr int kUnitLevels = 3;
QString unitLevelName(UnitLevel level); // 学校, 班级, 教师

// A unit of one level: a school, a class (学校, 班级) or a teacher (学校, 教师).
struct ValueAddedUnit
{
    std::string school, cls, teacher;
};

// The units of one level in the order they are listed, and the unit of each
// student of the current exam (-1: none at this level).
struct UnitAssignment
{
    std::vector<ValueAddedUnit> units;
    std::vector<qint32> unitOf;
};

// One subject's (or the total's) sample: the matched students with a present
// score in both exams. Scores are raw; a stratum is a group fitted on its own
// (the 类别 of a total in an exam of subject combinations), numbered 0 … strata − 1.
struct ValueAddedSample
{
    std::vector<qint64> student; // the current exam's row of each member
    std::vector<double> earlier, current;
    std::vector<qint32> stratum; // empty: one stratum
    QStringList strataNames;     // empty with one stratum
};

// Bands of the five fifths of a sample by position: 1 is the best fifth.
// p = 1 + the number of scores above; band b is the first with p ≤ N·b/5
// rounded half up. Scores in whole tenths.
std::vector<qint8> positionBands(const std::vector<qint64> &tenths);

// A unit's figures, unrounded; `matched` 0 leaves every value but the counts empty.
struct UnitValue
{
    qint32 unit = 0;
    qint64 matched = 0, present = 0;         // 匹配人数, 出口人数
    double matchRate = 0;                    // percent, exact to two decimals
    double earlierMean = 0, currentMean = 0; // exact to two decimals
    double earlierZ = 0, currentZ = 0;
    double added = 0, addedPoints = 0, standardError = 0, lower = 0, upper = 0;
    QString verdict;
    bool modelled = false; // the level's model was fitted
    double shrunk = 0, shrinkage = 0, conditionalSd = 0;
    qint64 up = 0, same = 0, down = 0;
};

struct LevelModel
{
    UnitLevel level = UnitLevel::School;
    qint64 matched = 0; // the sample's students with a unit at this level
    qint32 units = 0;   // units with at least one of them
    bool fitted = false;
    bool singleStratum = true; // intercept and slope are one pair only then
    double intercept = 0, slope = 0, between = 0, within = 0;
    std::vector<UnitValue> values; // in unit order; units with neither matched nor present students left out
};

struct MemberValue
{
    double zx = 0, zy = 0, expected = 0, residual = 0;
    qint8 bandBefore = 0, bandNow = 0;
};

// The 5 × 5 counts [earlier band − 1][current band − 1] of one unit.
using TransitionCounts = std::array<std::array<qint64, 5>, 5>;
struct UnitTransitions
{
    qint32 unit = -1; // -1: the whole region
    TransitionCounts counts{};
};

struct SubjectEvaluation
{
    bool evaluated = false;
    QStringList leftOut;       // why the subject or one of its strata was left out
    std::vector<bool> inModel; // per sample member: his stratum was evaluated
    qint64 size = 0;           // N over the evaluated strata
    bool singleStratum = true;
    double correlation = 0;           // r (one stratum only)
    double residualSd = 0;            // s
    std::vector<MemberValue> members; // per sample member
    std::array<LevelModel, kUnitLevels> levels;
    std::vector<UnitTransitions> region, schools, classes; // 全片, 学校, 班级
};

struct ValueAddedLevels
{
    std::array<const UnitAssignment *, kUnitLevels> units{};
};

// Evaluates one sample. `currentAll` holds every current student's score in
// the subject (NaN: none), for 出口人数; `minimum` is the least number of
// matched students a unit is judged on. `name` names the subject in the
// notices of what was left out.
SubjectEvaluation evaluateSample(const QString &name, const ValueAddedSample &sample, const ValueAddedLevels &levels,
                                 const std::vector<double> &currentAll, int minimum);

// The verdicts.
QString insufficientVerdict(); // 人数不足
QString aboveVerdict();        // 显著高于预期
QString belowVerdict();        // 显著低于预期
QString expectedVerdict();     // 符合预期

} // namespace tessarin
