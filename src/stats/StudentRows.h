#pragma once

#include "store/Status.h"

#include <QList>
#include <QString>

namespace tessarin {

class Database;
class ExamImage;
struct ScopeRanks;
struct TableLayout;
struct Written;

// The student tables written straight from the exam image, one row per score
// row in row order, through one insert each. The tables must exist, empty,
// with `layout`.

// <subject>单科排名表 of subject `j`: 学校, 班级, 考号, 姓名, the score, 班名次,
// 校名次, 片名次 and the class's teacher of the subject.
Status insertSubjectRankRows(Database &db, const ExamImage &image, int j, const ScopeRanks &ranks,
                             const TableLayout &layout);

// What the leading columns 学校, 班级, 考号, 姓名 of a student table take from
// the image (see ProvenChecks.h).
QList<Written> leadingValues(const ExamImage &image);

// Zfmcb: 学校, 班级, 考号, 姓名, every score and 总分; with `ranks` also 班名次,
// 校名次, 片名次 and the class's head teacher (without, those stay empty).
Status insertTotalScoreRows(Database &db, const ExamImage &image, const ScopeRanks *ranks, const TableLayout &layout);

} // namespace tessarin
