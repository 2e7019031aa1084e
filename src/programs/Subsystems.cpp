/*
 * Registers the core parts first and then the window parts, with the subsystems in the same order
 * as in registerSubsystemCores.
 */
#include "programs/Subsystems.h"

#include "compare/gui/ComparisonWindowRegistration.h"
#include "gaokao/gui/GaokaoWindowRegistration.h"
#include "items/gui/ItemWindowRegistration.h"
#include "quality/gui/QualityWindowRegistration.h"

namespace tessarin {

void registerSubsystems()
{
    registerSubsystemCores();
    registerQualityWindows();
    registerComparisonWindows();
    registerItemWindows();
    registerGaokaoWindows();
}

} // namespace tessarin
