#pragma once

#include "compare/ExamResults.h"
#include "query/TrendData.h"
#include "store/Status.h"

#include <QString>

#include <vector>

namespace tessarin {

class Session;

// The chart kind "历次趋势": one student, school or class followed across this
// exam and up to ten earlier ones. Students are matched between this exam and
// each earlier one as the comparison matches them (KeyChoice::Auto); schools
// and classes by their names.

constexpr int kMaxTrendExams = 10; // earlier exams, besides this one

enum class TrendTarget { Student, School, Class };
enum class TrendMeasure {
    Rank,  // 片名次 of a student; 平均分排名 of a school or class
    Ratio, // 比均率: score or 平均分 / the region's 平均分 × 100
};

struct TrendRequest
{
    TrendTarget target = TrendTarget::Student;
    QString student; // 考号, or 姓名 when no 考号 is that text
    QString school;
    QString className;
    TrendMeasure measure = TrendMeasure::Rank;
};

// "名次" and "比均率", the names the command line takes.
QString trendMeasureName(TrendMeasure measure);

// One exam of a trend, read once.
struct TrendExam
{
    QString label; // the archive's name or the file's base name; "本次考试" for this one
    QString path;  // the file; data.dat for this exam
    ExamResults results;
};

// This exam, from the session's database.
Status readCurrentTrendExam(Session &session, TrendExam *out);
// An earlier exam, read-only; refused as the comparison refuses it (the file
// is data.dat, not ours, under another key, or without ranked totals).
Status readEarlierTrendExam(Session &session, const QString &path, TrendExam *out);

// The trend of `request` across `exams`: the earlier ones in the order the
// user gave, this exam last. Series: 总分, then every subject of this exam
// and the subjects only earlier exams have. Refused when there are more than
// kMaxTrendExams earlier exams, or the student, school or class is not in
// this exam (a 姓名 that several students share names them all).
Status buildTrend(const std::vector<const TrendExam *> &exams, const TrendRequest &request, Trend *out);

} // namespace tessarin
