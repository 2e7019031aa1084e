/*
 * Enters the 新高考 functions in the registries of the analysis window, the chart window and the main
 * menu, handing over callbacks that open a window only when its menu entry is chosen.
 */
#include "gaokao/gui/GaokaoWindowRegistration.h"

#include "gaokao/GaokaoNotice.h"
#include "gaokao/GaokaoRegistration.h"
#include "gaokao/gui/CombinationChartKind.h"
#include "gaokao/gui/GaokaoChartKinds.h"
#include "gaokao/gui/GaokaoWindows.h"
#include "stats/gui/AnalysisItemBoxes.h"
#include "ui/MainMenuEntries.h"

namespace tessarin {

// The work sits in the initialiser of a local static, which C++ runs once, on the first call, even
// if several threads arrive together. Later calls find the flag set and do nothing.
void registerGaokaoWindows()
{
    static const bool registered = [] {
        registerGaokao();
        // The values in braces are matched by position, so the empty ones have to stay in place
        // here and in the menu entries below.
        registerAnalysisItemBox({QStringLiteral("gaokao"),
                                 QStringLiteral("chkGaokao"),
                                 QStringLiteral("新高考考试：按选科设置赋分，并在物理类、历史类内计算总分和名次。"
                                                "没有选科设置（不分科）的考试不作此项。"),
                                 {},
                                 gaokaoAnalysisNotice});
        registerCombinationChartKind();
        registerGaokaoChartKinds();
        // The settings are data entry: denied to "user" as the whole 数据录入
        // menu is; the results window only reads, like 质量分析.
        registerMainMenuEntry({QStringLiteral("gaokaosettings"),
                               QStringLiteral("新高考选科设置"),
                               QStringLiteral("inputdata"),
                               QString(),
                               {QStringLiteral("user")},
                               [](const AppContext &ctx, QWidget *) { windows::openGaokaoSettings(ctx); },
                               {},
                               {}});
        // Leaves the third value empty and names qualityanalysis in the fourth, the reverse of the
        // settings entry. The main window is passed on because openGaokao shows its refusals
        // there.
        registerMainMenuEntry({QStringLiteral("gaokaoanalysis"),
                               QStringLiteral("新高考分析"),
                               QString(),
                               QStringLiteral("qualityanalysis"),
                               {},
                               [](const AppContext &ctx, QWidget *mainWindow) { windows::openGaokao(ctx, mainWindow); },
                               {},
                               {}});
        return true;
    }();
    (void)registered;
}

} // namespace tessarin
