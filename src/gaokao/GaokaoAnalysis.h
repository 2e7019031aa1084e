#pragma once

#include "store/Status.h"

#include <QStringList>

#include <memory>

namespace tessarin {

class Database;
class ExamSource;
class RunItemAhead;

// The 新高考 analysis: grades and 赋分 of the 再选/选考 subjects among their
// takers, each student's 总分 and ranks within his 类别, and the tables
// Xkcjb, Ffqjb, Lbtjb, Lbsxb, Zhtjb, Ffkmtjb, Djrsb and Xkjcb, replaced as a
// whole in one transaction (on failure the previous ones stay whole). An
// exam without 选科 settings is left alone, with a note in *notices. Every
// average, deviation and rate is computed in whole numbers and rounded half
// away from zero to two decimals when it is stored.
Status computeGaokao(Database &db, QStringList *notices = nullptr);
// The same on a run's exam image, with what prepareGaokaoAhead began.
Status computeGaokaoFrom(ExamSource &source, QStringList *notices = nullptr, RunItemAhead *ahead = nullptr);
// At a run's start: Xkcjb's rows begin on another core (the run's own students,
// so the totals are computed now); null where the exam has no 新高考 analysis to
// do, or its settings fail (the item's turn then reports why).
std::unique_ptr<RunItemAhead> prepareGaokaoAhead(ExamSource &source);

// The note of a run in an exam without 选科 settings.
QString gaokaoSkippedNotice();

} // namespace tessarin
