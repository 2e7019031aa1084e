#pragma once

#include "stats/DemoRegion.h"
#include "store/Status.h"

#include <QString>

#include <functional>

namespace tessarin {

class Database;
class Session;

// The catalogue of what subsystems add to the demo region: after the region is
// made ("载入演示数据", `tessarin-cli demo`) and before its analysis runs, each
// addition puts in its subsystem's own demo data (quality its two admission
// lines), so the demo shows that subsystem's results too.
//
// Registration happens once, at program start, before a demo is made: the
// programs call registerSubsystems() (programs/Subsystems.h), which calls
// each subsystem's own registration.
struct DemoAddition
{
    QString key; // unique (quality)
    // The order among the additions: lower first; on the same position, in
    // the order they were registered.
    int position = 0;
    // Writes the subsystem's demo data into the new region (its subjects,
    // classes and scores are there). A failure ends the demo with it. May be
    // empty when the addition only acts after the analysis.
    std::function<Status(Database &db, const DemoRegionOptions &options)> add;
    // Optional: acts on the analysed region through the session (the
    // comparison subsystem archives an earlier exam and evaluates against it).
    // It may add tables and files but leaves the analysis's tables as they are.
    std::function<Status(Session &session, const DemoRegionOptions &options)> afterAnalysis = {};
};

// Adds an addition. A key registered before keeps its first entry.
void registerDemoAddition(DemoAddition addition);

// Runs every addition on a region just made, in their order.
Status addRegisteredDemoData(Database &db, const DemoRegionOptions &options);
// Runs every addition's afterAnalysis on the analysed region, in their order.
Status finishRegisteredDemoData(Session &session, const DemoRegionOptions &options);

} // namespace tessarin
