/*
 * Keeps the registered boxes in one function-local static list, built on first use, so it exists
 * however early in the program's start a registration comes.
 */
#include "stats/gui/AnalysisItemBoxes.h"

namespace tessarin {

namespace {

QList<AnalysisItemBox> &boxes()
{
    static QList<AnalysisItemBox> registered;
    return registered;
}

} // namespace

void registerAnalysisItemBox(AnalysisItemBox box)
{
    for (const AnalysisItemBox &known : boxes()) {
        if (known.runItemKey == box.runItemKey)
            return;
    }
    boxes().append(std::move(box));
}

const QList<AnalysisItemBox> &registeredAnalysisItemBoxes()
{
    return boxes();
}

} // namespace tessarin
