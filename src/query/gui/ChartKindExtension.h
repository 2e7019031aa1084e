#pragma once

#include "query/ReportPlan.h"
#include "store/Status.h"
#include "ui/AppContext.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QWidget;

namespace tessarin {

// A chart kind that a subsystem above the query layer adds to the chart
// window (the comparison's 进退步 and 历次趋势): the window lists it after its
// own kinds, offers its scopes and measures in the common controls, shows its
// panel (if any) under them, and asks it for the chart data.

// What the common controls say when the chart is drawn.
struct ChartChoices
{
    QString subject; // empty: 总分
    int scope = 0;   // index into scopes()
    QString school;
    QString className;
    int measure = 0; // index into measures()
};

class ChartKindExtension
{
  public:
    virtual ~ChartKindExtension() = default;

    virtual QString name() const = 0;
    virtual QStringList scopes() const = 0;
    virtual QStringList measures() const = 0;
    // The name of the window's kind this one is listed after; empty: at the end.
    virtual QString listedAfter() const { return {}; }
    virtual bool usesSubject() const { return true; }
    virtual bool usesSchool(int scope) const { return scope >= 1; }
    virtual bool usesClass(int /*scope*/) const { return false; }
    // Controls of the kind's own, owned by the window; null when it has none.
    virtual QWidget *panel() const { return nullptr; }
    // The kind's panel changed: the window has to be redrawn.
    using Changed = std::function<void()>;
    // Refused with a message the window shows in place of the chart.
    virtual Status load(const ChartChoices &choices, ReportChart *out) = 0;
    // The common controls changed (the kind may enable its own to match).
    virtual void choicesChanged(const ChartChoices & /*choices*/) {}
    // This exam's data file was replaced.
    virtual void reset() {}
};

// The catalogue of the kinds added to the chart window. A subsystem registers
// a maker of its kinds (compare: 进退步 and 历次趋势); each chart window calls
// every maker once, in the order they were registered, and lists the kinds in
// that order (each after the kind it names in listedAfter()). `parent` owns
// their panels, `changed` redraws.
//
// Registration happens once, at program start, before the first chart window
// opens: the programs call registerSubsystems() (programs/Subsystems.h), which
// calls each subsystem's own registration of its windows.
using ChartKindMaker = std::function<std::vector<std::unique_ptr<ChartKindExtension>>(
    const AppContext &ctx, QWidget *parent, const ChartKindExtension::Changed &changed)>;
// `key` names the maker (comparison); a key registered before keeps its first maker.
void registerChartKinds(const QString &key, ChartKindMaker maker);

// The kinds of every registered maker, for one chart window.
std::vector<std::unique_ptr<ChartKindExtension>> makeChartKindExtensions(const AppContext &ctx, QWidget *parent,
                                                                         const ChartKindExtension::Changed &changed);

} // namespace tessarin
