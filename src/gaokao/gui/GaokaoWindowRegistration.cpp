#include "gaokao/gui/GaokaoWindowRegistration.h"

#include "gaokao/GaokaoNotice.h"
#include "gaokao/GaokaoRegistration.h"
#include "gaokao/gui/CombinationChartKind.h"
#include "stats/gui/AnalysisItemBoxes.h"

namespace tessarin {

void registerGaokaoWindows()
{
    static const bool registered = [] {
        registerGaokao();
        registerAnalysisItemBox({QStringLiteral("gaokao"),
                                 QStringLiteral("chkGaokao"),
                                 QStringLiteral("新高考考试：按选科设置赋分，并在物理类、历史类内计算总分和名次。"
                                                "没有选科设置（不分科）的考试不作此项。"),
                                 {},
                                 gaokaoAnalysisNotice});
        registerCombinationChartKind();
        return true;
    }();
    (void)registered;
}

} // namespace tessarin
