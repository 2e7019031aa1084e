#pragma once

#include "compare/ExamResults.h"

#include <QString>

#include <optional>
#include <vector>

namespace tessarin {

// How a student of this exam is found in the earlier one.
enum class MatchKey {
    ExamNumber,      // 考号, and the same 姓名 in both
    SchoolName,      // (学校, 姓名)
    SchoolClassName, // (学校, 班级, 姓名)
};
// What the user asks for: one key, or `Auto` (考号 when at least 90 % of this
// exam's named students match by it, else (学校, 姓名)).
enum class KeyChoice { Auto, ExamNumber, SchoolName, SchoolClassName };

// "考号", "学校姓名", "学校班级姓名" (and "auto" for the choice): the names the
// command line takes and the window lists.
QString keyName(MatchKey key);
QStringList keyChoiceNames();
std::optional<KeyChoice> keyChoiceNamed(const QString &name);

// Why a student found no partner.
enum class Unmatched : quint8 {
    No,            // matched
    Duplicate,     // 重复: the key occurs more than once in either exam
    NoCounterpart, // 无对应: no such key in the other exam, an empty key part, or by 考号 another 姓名
};

struct StudentMatching
{
    MatchKey key = MatchKey::ExamNumber;
    std::vector<qint32> earlierOf;           // per student of this exam: the earlier row, or -1
    std::vector<Unmatched> current, earlier; // per student of each exam
    qint64 matched = 0;
    qint64 namedCurrent = 0; // this exam's students with a 姓名
};

// A key never matches when one of its parts is empty; a key that occurs twice
// in either exam matches nobody (for 考号, counted on 考号 alone).
StudentMatching matchStudents(const StudentTable &current, const StudentTable &earlier, MatchKey key);
StudentMatching matchStudents(const StudentTable &current, const StudentTable &earlier, KeyChoice choice);

// The 片名次 of one subject for every student of `students`, looked up by
// `key` in that subject's ranking table (0 where the key is empty, missing or
// repeated there). Only the students that have a unique key need be right.
std::vector<qint32> subjectRanksByStudent(const SubjectRanks &ranks, const StudentTable &students, MatchKey key);

// The row of `ranks` that holds each student of `students`, found by `key`
// as rankingRowOf finds one (-1: none), for all students at once.
std::vector<qint64> rankingRowsByStudent(const SubjectRanks &ranks, const StudentTable &students, MatchKey key);

// The row of `ranks` that holds student `row` of `students`, found by `key`
// (the same row when the table is aligned); -1 when the table is missing or
// the key is empty, absent or repeated there.
qint64 rankingRowOf(const SubjectRanks &ranks, const StudentTable &students, qint64 row, MatchKey key);

} // namespace tessarin
