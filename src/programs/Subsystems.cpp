#include "programs/Subsystems.h"

#include "compare/gui/ComparisonWindowRegistration.h"
#include "quality/gui/QualityWindowRegistration.h"

namespace tessarin {

void registerSubsystems()
{
    registerSubsystemCores();
    registerQualityWindows();
    registerComparisonWindows();
}

} // namespace tessarin
