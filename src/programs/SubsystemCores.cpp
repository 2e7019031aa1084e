#include "programs/Subsystems.h"

#include "compare/ComparisonRegistration.h"
#include "gaokao/GaokaoRegistration.h"
#include "items/ItemRegistration.h"
#include "quality/QualityRegistration.h"

namespace tessarin {

void registerSubsystemCores()
{
    // In the order their parts appear where positions tie.
    registerQuality();
    registerComparison();
    registerItems();
    registerGaokao();
}

} // namespace tessarin
