#pragma once

#include "compare/ExamResults.h"
#include "compare/StudentMatching.h"
#include "store/Status.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace tessarin {

class Database;
class Session;

// What a comparison did, for its completion message.
struct ComparisonSummary
{
    QString earlierName; // the archive's name, or the file's base name
    MatchKey key = MatchKey::ExamNumber;
    qint64 matched = 0;
    qint64 namedCurrent = 0;
    qint64 unmatchedCurrent = 0;
    qint64 unmatchedEarlier = 0;
    QStringList compared;     // the common subjects, in this exam's order
    QStringList notCompared;  // the subjects only one exam has
    QStringList withoutRanks; // common subjects whose ranking table one exam lacks
    // Why the totals were not compared (a 新高考 exam with a traditional one);
    // empty when they were.
    QString totalsLeftOut;
    bool byCategory = false; // both 新高考: the totals' ranks compared within 类别
    // Matched students of two 新高考 exams whose 类别 differs: 姓名（考号，上次→本次）.
    QStringList categoryChanged;
};

// The students whose 类别 differs between two 新高考 exams are named in the
// completion message up to this many, then counted.
constexpr int kNamedCategoryChanges = 30;

// The earlier exam a user names must be an existing file other than data.dat
// itself; `absolutePath` receives its absolute path.
Status checkEarlierExamPath(Session &session, const QString &earlierPath, QString *absolutePath);

// Reads an earlier exam's results through a connection that cannot write.
// Refused when the file is not this system's database or is under another
// key, or when the exam has no ranked totals ("<which>考试还没有…"; `which`
// empty names the exam by its label). `name` receives the exam's label;
// `alsoRead`, when given, reads more of the exam through the same connection.
Status readEarlierExam(const QString &path, const QByteArray &key, const QString &which, SubjectScores scores,
                       ExamResults *out, QString *name, const std::function<Status(Database &)> &alsoRead = {});

// Called before each step with a text for the progress display.
using ComparisonProgress = std::function<void(const QString &step)>;

// Compares the exam open in `session` with the earlier one in `earlierPath`
// and replaces Grjtb, Xjtb, Bjtb and Wppb in this exam's file, in one
// transaction. The earlier file is opened read-only and never written. Refused
// with nothing written: the file is data.dat itself, not this system's
// database or under another key; either exam has no ranked totals; the two
// exams share no subject.
Status compareWithEarlierExam(Session &session, const QString &earlierPath, KeyChoice choice,
                              ComparisonSummary *summary, const ComparisonProgress &progress = {});

// "比较完成！" with the key used, the number matched and the subjects compared;
// why the totals were left out, or who changed 类别 and has no 进退 of the total.
QString comparisonMessage(const ComparisonSummary &summary);

// Whether this exam's file holds a comparison (Grjtb).
bool hasComparison(Database &db);

} // namespace tessarin
