/*
 * Registers the quality analysis and then its check box, whose callback builds a settings frame
 * for the analysis window it is given.
 */
#include "quality/gui/QualityWindowRegistration.h"

#include "quality/QualityRegistration.h"
#include "quality/gui/QualitySettingsFrame.h"
#include "stats/gui/AnalysisItemBoxes.h"

namespace tessarin {

void registerQualityWindows()
{
    registerQuality();
    registerAnalysisItemBox(
        {QStringLiteral("quality"), QStringLiteral("chkQuality"),
         QStringLiteral("要在右侧设置低分比例、区分比例、临界分差和上线分数线。"),
         [](const AppContext &ctx, QWidget *window) {
             auto *frame = new QualitySettingsFrame(ctx, window);
             // Both callbacks hold the bare frame pointer, so they are valid only while the frame
             // exists.
             return AnalysisSettings{frame, [frame] { frame->reset(); }, [frame] { return frame->storeParameters(); }};
         }});
}

} // namespace tessarin
