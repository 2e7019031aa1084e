#pragma once

#include "stats/DemoRegion.h"
#include "store/Status.h"

#include <QString>

#include <functional>

namespace tessarin {

class Database;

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
    // classes and scores are there). A failure ends the demo with it.
    std::function<Status(Database &db, const DemoRegionOptions &options)> add;
};

// Adds an addition. A key registered before keeps its first entry.
void registerDemoAddition(DemoAddition addition);

// Runs every addition on a region just made, in their order.
Status addRegisteredDemoData(Database &db, const DemoRegionOptions &options);

} // namespace tessarin
