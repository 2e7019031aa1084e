#pragma once

#include "store/Status.h"

#include <memory>

namespace tessarin {

class Database;
class ExamSource;
class RunItemAhead;

// Zfmcb: every row of Fszb with its scores, the exact total (one decimal; a
// row with a missing score has no total), three ranks of the total and the
// class's head teacher. Built from a run's exam image, the total and its
// ranks are the run's totals (ExamTotals.h): in a 新高考 exam the 新高考 总分
// ranked within 类别, with a last column 类别.

// Recreates Zfmcb from Fszb with totals; ranks and 班主任 stay empty.
Status buildTotalScoreTable(Database &db);
Status buildTotalScoreTableFrom(ExamSource &source);
// Fills 班名次, 校名次, 片名次 and 班主任 of the Zfmcb left by
// buildTotalScoreTable, ranking its 总分 over the whole region. Ranks share a place on equal totals; a missing total
// (缺考) and a row without 考号 are neither ranked nor counted; a row without a
// school or class has no rank in that scope.
Status rankTotalScores(Database &db);
// The run's ranking item: build and rank in one transaction, so that a failure
// leaves the previous Zfmcb whole.
Status computeTotalScoreRanks(Database &db);
Status computeTotalScoreRanksFrom(ExamSource &source, RunItemAhead *ahead = nullptr);
// At a run's start: the ranked Zfmcb's rows begin on another core (the run's
// totals, so they are computed now); null where they cannot (the item's turn
// then reports why).
std::unique_ptr<RunItemAhead> prepareTotalScoreRanks(ExamSource &source);

// The run's total-score band item: rebuilds Zfmcb (totals only), then fills
// Zffdfstjb per class and XZffdfstjb per school, in one transaction.
Status countTotalScoreBands(Database &db);
Status countTotalScoreBandsFrom(ExamSource &source);
// The same counts taken straight from the scores, leaving Zfmcb alone: for a
// run that ranks the totals next (which rebuilds Zfmcb anyway), the outcome is
// the same with one rebuild of Zfmcb less.
Status countTotalScoreBandsBeforeRanking(Database &db);
Status countTotalScoreBandsBeforeRankingFrom(ExamSource &source);

} // namespace tessarin
