#pragma once

#include "store/Status.h"
#include "store/Subjects.h"

#include <QString>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace tessarin {

class Database;

// One exam's results as a comparison reads them: only from the exam's own
// result tables, each read once, in stored (rowid) order. Texts are kept as
// the database's UTF-8 bytes, so two texts are equal exactly when the
// database's `=` says so; a missing text is empty.

constexpr double kNoValue = std::numeric_limits<double>::quiet_NaN();
inline bool hasValue(double v)
{
    return !std::isnan(v);
}

// Zfmcb: every student row with its total and two of its total ranks (0: empty).
// In a 新高考 exam the total and ranks are the student's 新高考 总分 and his
// ranks within his 类别 (Xkcjb), and `category` holds his 类别 (empty: none).
struct StudentTable
{
    std::vector<std::string> school, cls, examNumber, name;
    std::vector<double> total;
    std::vector<qint32> schoolRank, regionRank;
    std::vector<std::string> category; // only in a 新高考 exam, else empty

    qint64 size() const { return qint64(school.size()); }
};

// One subject's ranking table: each row's 片名次 (0: empty), score and key texts.
// When the rows carry the same 学校, 班级, 考号 and 姓名 as the student table,
// row for row (as a run writes them), `aligned` is set and the texts are not kept.
struct SubjectRanks
{
    bool exists = false;
    bool aligned = false;
    std::vector<qint32> regionRank;
    std::vector<double> score; // kNoValue where empty; only when read with SubjectScores::Read
    StudentTable keys;         // only the texts, and only when not aligned
};

// A row of a rate or total-average table: a school (cls empty) or a class.
struct GroupAverage
{
    std::string school, cls, teacher;
    double average = kNoValue;
    qint32 rank = 0;
};

struct ExamResults
{
    // A 新高考 exam (Xkszb holds a 首选 or 选考 row): the totals are ranked
    // within each 类别, and `categories` names them in Xkcjb's order.
    bool gaokao = false;
    std::vector<std::string> categories;
    SubjectList subjects;
    StudentTable students;
    std::vector<SubjectRanks> subjectRanks; // per subject of `subjects`
    // Per subject of `subjects`, and one more for 总分 at the end: the rows of
    // Xllyfb (Xzfsjfb) and Bllyfb (Bzfsjfb) in stored order.
    std::vector<std::vector<GroupAverage>> schools, classes;
    // Pllyfb's 平均分 per subject, and at the end the region's average total:
    // the sum of every Pllyfb average, in a 新高考 exam the mean 新高考 总分 of
    // the students who have one (two decimals); kNoValue where missing.
    std::vector<double> regionAverage;

    // In a 新高考 exam, per 类别 of `categories`: the total's averages and
    // ranks of the 类别's schools and classes and its region average (Lbtjb;
    // a class's teacher is its 班主任 of Bzfsjfb).
    struct CategoryAverages
    {
        std::vector<GroupAverage> schools, classes;
        double regionAverage = kNoValue;
    };
    std::vector<CategoryAverages> categoryAverages;

    qsizetype totalIndex() const { return subjects.size(); }
};

// 比均率: `value` / the region's average × 100, two decimals; no value when
// either is missing or the region's average is 0.
double ratioToRegion(double value, double regionAverage);

// Whether the ranking tables' scores are read (the comparison needs only ranks).
enum class SubjectScores { Skip, Read };

// Reads the results of the exam open in `db`. `which` ("本次" or "上次") names
// the exam in the refusal when Zfmcb is missing or holds no rank:
// "<which>考试还没有统计个人总分和排名！", and in a 新高考 exam when Xkcjb is
// missing or holds no rank (missingGaokaoRanksMessage).
Status readExamResults(Database &db, const QString &which, ExamResults *out,
                       SubjectScores scores = SubjectScores::Skip);

// The message of an exam without ranked totals.
QString missingRanksMessage(const QString &which);
QString missingGaokaoRanksMessage(const QString &which);

} // namespace tessarin
