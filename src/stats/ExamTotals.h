#pragma once

#include "stats/ScopeRanks.h"
#include "store/Status.h"

#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace tessarin {

class Database;
class ExamImage;

// The totals a run's total-score steps count (Zfmcb, the total averages
// Xzfsjfb and Bzfsjfb, the total bands Zffdfstjb and XZffdfstjb, and every
// later reader of the run's totals and their ranks): per score row its total
// and the 类别 it is ranked in.
//
// In an ordinary exam this is the raw sum over every subject, one scope for
// the whole region. A subsystem above stats may rule otherwise (the 新高考
// subsystem: the 新高考 总分, ranked within 物理类 and 历史类) through the
// one hook below; ExamSource::examTotals asks it once per run and keeps the
// answer, so every table of the run counts the same totals.
class ExamTotals
{
  public:
    virtual ~ExamTotals() = default;

    // Per score row the total the total-score figures count, in tenths;
    // kNoScore (ExamImage.h) where the row has none or counts nowhere.
    std::vector<qint32> totals;
    // The 类别 in their order; empty when the region is one scope.
    QStringList categories;
    // With categories: per score row the index of its 类别, or -1 for a row
    // that belongs to none. Such a row keeps its raw total in Zfmcb and counts
    // in no total-score figure: no rank, no band, no part in an average, not
    // in 参考人数 of those tables.
    std::vector<int> category;
    // The ranks of `totals` in class, school and region; with categories each
    // scope is taken within the row's 类别, and the registrant gives them.
    // Left empty, they are the ranks of `totals` in the image's scopes.
    ScopeRanks ranks;

    bool hasCategories() const { return !categories.isEmpty(); }
    // Whether row `i` takes part in the total-score figures.
    bool counts(qint64 i) const { return categories.isEmpty() || category[size_t(i)] >= 0; }
};

// Per group of score rows (ExamImage::group): the rows that count (counts())
// with a name, the sum of their totals in tenths, and whether any has one.
struct GroupTotals
{
    std::vector<qint64> named;
    std::vector<qint64> tenths;
    std::vector<unsigned char> any;
};
GroupTotals sumTotalsPerGroup(const ExamImage &image, const ExamTotals &totals);

// The hook: leaves *out null where the exam follows the ordinary rule (the
// registrant's settings are missing), fills it where the registrant rules the
// totals; a failure (the registrant's settings are incomplete) fails the run's
// total-score items with its message. It is called on the run's own thread,
// before any work the run starts on another core reads the totals.
//
// Registration happens once, at program start (programs/Subsystems.h), before
// any run; a second registration keeps the first.
using ExamTotalsHook = std::function<Status(Database &db, const ExamImage &image, std::unique_ptr<ExamTotals> *out)>;
void registerExamTotals(ExamTotalsHook hook);

// The totals of `image`: the registered rule's, else the raw totals with
// their ranks in the image's scopes.
Status computeExamTotals(Database &db, const ExamImage &image, std::unique_ptr<ExamTotals> *out);

} // namespace tessarin
