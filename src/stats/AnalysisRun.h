#pragma once

#include "stats/HeadCountBasis.h"
#include "store/Status.h"
#include "store/Subjects.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

namespace tessarin {

class Database;
class ExamSource;

// The items of an analysis run. These are the run's own, in the order in which
// a run computes them; items that subsystems above add (the quality analysis)
// take values past them when they register (stats/RunItemCatalogue.h).
enum class RunItem : int {
    Region,       // 各科两率一分 of the region (Pllyfb)
    School,       // per school (Xllyfb)
    Class,        // per class (Bllyfb)
    Teacher,      // per teacher (Jllyfb)
    SchoolTotal,  // 总分生均分 per school (Xzfsjfb)
    ClassTotal,   // 总分生均分 per class (Bzfsjfb)
    SubjectBands, // head counts per subject score band (<subject>单科分段人数表)
    TotalBands,   // head counts per total-score band (Zffdfstjb, XZffdfstjb)
    TotalRank,    // totals with class, school and region ranks (Zfmcb)
    SubjectRank,  // ranks in every subject (<subject>单科排名表)
};

// Every item, own and registered, in run order.
const QList<RunItem> &runOrder();
// The item's key in the batch tool: region, school, class, teacher,
// school-total, class-total, subject-bands, total-bands, total-rank,
// subject-rank, then the keys of the registered items.
QString itemKey(RunItem item);
// The caption of the item's check box in the analysis window.
QString itemCaption(RunItem item);
// The caption without its setting hint: how messages name the item.
QString itemName(RunItem item);
// The text shown while the item is computed.
QString progressText(RunItem item);
// "all" or a comma-separated list of keys; on an unknown key returns false and
// puts a message into *error.
bool parseItems(const QString &list, QSet<RunItem> *items, QString *error);

struct RunOptions
{
    HeadCountBasis basis = HeadCountBasis::Evaluated;
    QSet<RunItem> items;
};

// The checks that refuse a run before any table changes, in their order: the
// band score table when subject bands are chosen, an empty choice, the head
// counts (a zero in the chosen basis, the rule 学生基数 >= 参评人数 >= 参考人数),
// coefficients changed since the band scores were generated. The first failing
// check's message is the result.
Status checkRun(Database &db, const RunOptions &options);

// A band item whose settings are missing: the question the window asks
// (Yes: stop the run to enter the settings; No: drop the item and go on).
struct SettingQuestion
{
    RunItem item;
    QString question;
};
// The questions for the chosen band items without settings, in their order.
QList<SettingQuestion> missingBandSettings(Database &db, const RunOptions &options);

// The questions offering to drop the two slow items (asked by the window only).
QString slowTotalRankQuestion();
QString slowSubjectRankQuestion();
// The message shown once every chosen item has been computed.
QString completionMessage();

// Receives the progress text of each item just before it is computed.
using ProgressFn = std::function<void(const QString &text)>;
// Asked before each item; true ends the run there (the items already computed
// keep their results).
using StopFn = std::function<bool()>;

// Computes the chosen items in run order on the basis, after checkRun. Each
// item is one transaction: when one fails the run stops, the tables of that
// item keep their previous contents, and the failure names the item. Notes on
// results left empty (a group whose head count is 0) go to *notices. When
// `stopRequested` answers true before an item, the run ends with
// runStoppedMessage().
Status runAnalysis(Database &db, const SubjectList &subjects, const RunOptions &options, const ProgressFn &progress,
                   QStringList *notices = nullptr, const StopFn &stopRequested = {});
// The same on an image the caller has read already (the recount before a run
// reads it: recountActualCountsFrom).
Status runAnalysis(ExamSource &exam, const RunOptions &options, const ProgressFn &progress,
                   QStringList *notices = nullptr, const StopFn &stopRequested = {});
// The failure of a run that was stopped on request between two items.
QString runStoppedMessage();

} // namespace tessarin
