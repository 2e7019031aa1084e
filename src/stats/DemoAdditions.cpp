/*
 * Keeps one process-wide list of demo additions, sorted by position, and runs their callbacks in
 * two passes, before and after the analysis. Both passes skip absent callbacks and stop at the
 * first failure, leaving later additions unrun.
 */
#include "stats/DemoAdditions.h"

#include <algorithm>
#include <vector>

namespace tessarin {

namespace {

std::vector<DemoAddition> &additions()
{
    // Created on first use, so registering works even during static initialisation.
    static std::vector<DemoAddition> registered;
    return registered;
}

} // namespace

void registerDemoAddition(DemoAddition addition)
{
    std::vector<DemoAddition> &all = additions();
    for (const DemoAddition &known : all) {
        if (known.key == addition.key)
            return;
    }
    all.push_back(std::move(addition));
    // Stability keeps equal positions in registration order.
    std::stable_sort(all.begin(), all.end(),
                     [](const DemoAddition &a, const DemoAddition &b) { return a.position < b.position; });
}

Status addRegisteredDemoData(Database &db, const DemoRegionOptions &options)
{
    for (const DemoAddition &addition : additions()) {
        if (!addition.add)
            continue;
        if (Status s = addition.add(db, options); !s)
            return s;
    }
    return Status::success();
}

Status finishRegisteredDemoData(Session &session, const DemoRegionOptions &options)
{
    for (const DemoAddition &addition : additions()) {
        if (!addition.afterAnalysis)
            continue;
        if (Status s = addition.afterAnalysis(session, options); !s)
            return s;
    }
    return Status::success();
}

} // namespace tessarin
