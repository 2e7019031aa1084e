#pragma once

#include "stats/AnalysisRun.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace tessarin {

class Database;
class ExamSource;

// The catalogue of the analysis run's items. The run's own items (the rates,
// totals, bands and ranks) are in it from the start; a subsystem above stats
// adds its item here (quality its 质量分析指标), and the run, the batch tool's
// `analyze --items KEY` and the analysis window then know it like their own.
//
// Registration happens once, at program start, before any run or window
// exists: the programs call registerSubsystems() (programs/Subsystems.h),
// which calls each subsystem's own registration. Tests that run an added item
// call that subsystem's registration. The catalogue is not locked: nothing
// may register while a run or a window reads it.

// Work an item begins before the run's first item, so that it can go on
// another core while the items before it write; it lives until the run ends
// and is handed to the item at its turn.
class RunItemAhead
{
  public:
    virtual ~RunItemAhead() = default;
};

// What an item computes from at its turn.
struct RunItemTurn
{
    ExamSource &exam; // the run's one image of the scores
    const RunOptions &options;
    QStringList *notices; // notes on results left empty; may be null
    RunItemAhead *ahead;  // what prepareAhead returned; null without it
};

// What a registrant supplies.
struct RunItemEntry
{
    QString key;      // the batch tool's key: lower case, unique (quality)
    QString caption;  // the check box's text; a setting hint after "  (" is left out where messages name it
    QString progress; // shown while the item is computed
    // Where the item is computed among the others: the run's own items stand
    // at 10, 20, … 100 (region … subject-rank); an item on the same position
    // as another comes after it.
    int position = 0;
    // The item's work: one transaction of its own, which leaves its tables as
    // they were when it fails.
    std::function<Status(const RunItemTurn &turn)> compute;
    // Optional: called when a run that includes the item begins, before any
    // item computes; null when the item has nothing to do ahead.
    std::function<std::unique_ptr<RunItemAhead>(ExamSource &exam)> prepareAhead;
    // Optional: why the item has nothing to do in this exam (its settings are
    // missing), or an empty text when it has. A run leaves such an item out
    // without a progress text or a table touched, so that an exam without the
    // item's settings runs exactly as before; where the user named the item
    // (analyze --items KEY, the window's box) the note is shown.
    std::function<QString(Database &db)> skipNote = {};
};

// The position of the run's last own item: an item after every one of them
// takes a larger one.
inline constexpr int kLastOwnRunItemPosition = 100;

// Adds an item and gives its identity in RunOptions::items. A key registered
// before keeps its first entry, whose identity is returned.
RunItem registerRunItem(RunItemEntry entry);

// The note of an item left out of runs in this exam (RunItemEntry::skipNote);
// empty when it runs.
QString runItemSkipNote(RunItem item, Database &db);

// The item with this key, own or added.
std::optional<RunItem> findRunItem(const QString &key);

} // namespace tessarin
