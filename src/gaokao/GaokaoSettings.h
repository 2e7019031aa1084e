#pragma once

#include "store/Status.h"
#include "store/Subjects.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace tessarin {

class Database;

// How the subjects of an exam are chosen.
enum class GaokaoMode {
    Off,            // no 选科: every subject for everyone (不分科)
    FirstAndSecond, // 3+1+2: one 首选 subject, two 再选 subjects
    Elective,       // 3+3: three 选考 subjects
};

// The 科目类别 texts of Xkszb.
inline QString compulsoryKind()
{
    return QStringLiteral("必考");
}
inline QString firstKind()
{
    return QStringLiteral("首选");
}
inline QString secondKind()
{
    return QStringLiteral("再选");
}
inline QString electiveKind()
{
    return QStringLiteral("选考");
}

// One grade of Ffszb, top grade first.
struct GradeRule
{
    QString grade;
    int percentHundredths = 0; // 比例, of the subject's takers
    int upper = 0;             // 赋分上限
    int lower = 0;             // 赋分下限
};

// One admission line of Lbfsxb.
struct CategoryLine
{
    QString category;
    QString name;
    qint64 tenths = 0;
};

// The 新高考 settings of an exam as the analysis reads them: each subject's
// kind in subject order, the grades and the lines.
struct GaokaoSettings
{
    GaokaoMode mode = GaokaoMode::Off;
    SubjectList subjects;
    QStringList kinds; // per subject: 必考, 首选, 再选 or 选考
    QList<GradeRule> grades;
    QList<CategoryLine> lines;

    // The subjects converted by grade (再选 or 选考), in subject order.
    QStringList convertedSubjects() const;
    // The 类别 names in their order: each 首选 subject followed by 类
    // (物理类, 历史类); 综合 in 3+3.
    QStringList categories() const;
    bool isConverted(int subject) const;
    bool isFirst(int subject) const { return kinds.value(subject) == firstKind(); }
    bool isCompulsory(int subject) const { return kinds.value(subject) == compulsoryKind(); }
};

// Reads Kmszb, Xkszb, Ffszb and Lbfsxb. An exam is a 新高考 exam when Xkszb
// holds a 首选 or a 选考 row; a subject without a row is 必考.
Status loadGaokaoSettings(Database &db, GaokaoSettings *out);
// Whether the exam has 选科 settings (a quick look for the run and windows).
bool isGaokaoExam(Database &db);

// The rules of Xkszb: kinds from the four texts, 首选 not mixed with 选考,
// 3+1+2 with exactly two 首选 and at least two 再选 subjects, 3+3 with at least
// three 选考 subjects, every subject in Kmszb. `kinds` per subject of
// `subjects`.
Status checkSubjectKinds(const SubjectList &subjects, const QStringList &kinds);
// Replaces Xkszb as a whole (one row per subject) after checkSubjectKinds;
// nothing is written when refused. Every kind 必考 turns the 选科 settings off.
Status replaceSubjectKinds(Database &db, const QStringList &kinds);

// A 比例 as written ("15", "0.5"): whole hundredths of a percent from 0 to
// 100; false for anything else or more than two decimals.
bool parsePercentHundredths(const QString &text, int *out);
// The grades as the `gaokao grades` arguments give them: 等级:比例:上限:下限.
Status parseGradeRules(const QStringList &texts, QList<GradeRule> *out);
// The rules of Ffszb: at least one grade, names of one to four characters and
// each once, proportions above 0 with at most two decimals adding up to
// exactly 100, 赋分 from 0 to 1000 with 上限 ≥ 下限.
Status checkGradeRules(const QList<GradeRule> &grades);
Status replaceGradeRules(Database &db, const QList<GradeRule> &grades);
// The presets by name: 3+1+2, 山东, 浙江, 北京, 天津, 上海.
QStringList gradePresetNames();
std::optional<QList<GradeRule>> gradePreset(const QString &name);

// Sets one line of a 类别 (replacing a line of the same name), or removes it
// when `tenths` is empty. Refused outside a 新高考 exam, for a 类别 the
// settings do not have, and for a score outside 0 … 1000.
Status setCategoryLine(Database &db, const QString &category, const QString &name, std::optional<qint64> tenths);

} // namespace tessarin

namespace tessarin {

// The subjects a mode takes when none are named, where Kmszb has them:
// 物理, 历史 首选 and 化学, 生物, 思想政治 or 政治, 地理 再选 (3+1+2); in 3+3
// those and 技术 选考.
QStringList usualFirstSubjects();
QStringList usualSecondSubjects();
QStringList usualElectiveSubjects();
// 再选 (3+1+2) or 选考 (3+3).
QString convertedKindOf(GaokaoMode mode);
// Each subject's kind under `mode` by those usual names (all 必考 when off).
QStringList usualSubjectKinds(const SubjectList &subjects, GaokaoMode mode);
// The preset an exam gets when it has no grades yet: 3+1+2, or 山东 in 3+3.
QString usualGradePreset(GaokaoMode mode);

// Sets the mode with its subjects: `first` the 首选 subjects (3+1+2) and
// `converted` the 再选 (3+1+2) or 选考 (3+3) subjects, by name; every other
// subject is 必考. Empty lists take the usual subjects of Kmszb (物理, 历史;
// 化学, 生物, 思想政治 or 政治, 地理; in 3+3 also 物理, 历史 and 技术). `scheme`
// names a preset for Ffszb; without one an empty Ffszb gets the preset 3+1+2
// (3+1+2) or 山东 (3+3). Refused, nothing written: a subject not in Kmszb,
// a subject named twice, the rules of checkSubjectKinds.
Status setGaokaoMode(Database &db, GaokaoMode mode, const QStringList &first, const QStringList &converted,
                     const QString &scheme);
// No 选科 (不分科): every subject 必考, and the 新高考 result tables dropped
// so that nothing shows results of settings no longer held.
Status switchGaokaoOff(Database &db);

} // namespace tessarin
