#pragma once

#include "store/RowStream.h"
#include "store/Status.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

namespace tessarin {

class Database;
class ExamImage;
class ExamTotals;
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

// Zfmcb: 学校, 班级, 考号, 姓名, every score and 总分 (the total `totals` counts;
// a row outside every 类别 keeps its raw total); when `ranked` also 班名次,
// 校名次, 片名次 (the ranks of `totals`) and the class's head teacher (without,
// those stay empty); with 类别 (ExamTotals::hasCategories) the last column
// 类别, the row's 类别 or empty.
Status insertTotalScoreRows(Database &db, const ExamImage &image, const ExamTotals &totals, bool ranked,
                            const TableLayout &layout);
// The same rows for another way of writing them (store/AsideTable.h): the
// source, the quoted columns it fills and whether the engine checks them.
struct TotalScoreInsert
{
    std::unique_ptr<RowSource> rows;
    QStringList columns;
    RowChecks checks;
};
TotalScoreInsert totalScoreInsert(const ExamImage &image, const ExamTotals &totals, bool ranked,
                                  const TableLayout &layout);

} // namespace tessarin
