#pragma once

#include "gaokao/GaokaoSettings.h"
#include "gaokao/GradeConversion.h"
#include "gaokao/SubjectChoices.h"
#include "stats/ExamImage.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <string>
#include <vector>

namespace tessarin {

// A distinct 组合 of the region: its chosen subjects (image subject indexes,
// in subject order), 类别 (index into GaokaoSettings::categories()) and text.
struct Combination
{
    std::vector<int> chosen;
    int category = 0;
    QString text;
};

// Every student of the 新高考 tables with his grades, 赋分, totals and ranks,
// computed from the exam image and Xkb. A student is a score row whose 考号
// has a valid Xkb row (the first score row of a 考号 only).
struct GaokaoStudents
{
    const ExamImage *image = nullptr;
    QStringList categories;
    std::vector<int> subjectKind;       // per image subject: 0 必考, 1 首选, 2 converted
    std::vector<int> convertedSubjects; // image subject indexes, in subject order
    std::vector<Combination> combinations;

    std::vector<qint64> rows; // per student: the score row
    std::vector<int> combination;
    std::vector<qint32> rawTotal; // tenths; kNoScore: none
    std::vector<qint32> total;
    std::vector<qint64> regionRank, schoolRank, classRank; // 0: none
    // Per converted subject (as convertedSubjects), per student: the grade
    // (-1: not a taker) and 赋分.
    std::vector<std::vector<qint8>> grade;
    std::vector<std::vector<qint16>> converted;
    std::vector<std::vector<GradeBand>> bands; // per converted subject, per grade
    std::vector<qint64> takers;                // per converted subject
    // The students in the order of Xkcjb: by 类别, 总分 descending (none
    // last), 考号.
    std::vector<qint64> listed;

    // Problems of the score rows for Xkjcb, in score-table order.
    struct Problem
    {
        qint64 row;
        QString text;
    };
    std::vector<Problem> problems;

    bool chooses(qint64 student, int subject) const;
};

// Reads Xkb and computes every student's values. `settings` is a 新高考
// exam's with valid grades. With `choices`, the same pass over Xkb reads
// them too (readSubjectChoices).
Status computeGaokaoStudents(Database &db, const GaokaoSettings &settings, const ExamImage &image, GaokaoStudents *out,
                             SubjectChoices *choices = nullptr);

} // namespace tessarin
