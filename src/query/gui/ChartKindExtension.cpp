/*
 * Keeps one process-wide list of makers, each under its key, and runs them in registration order
 * to give a chart window its own set of added chart kinds.
 */
#include "query/gui/ChartKindExtension.h"

#include <QList>
#include <QPair>

namespace tessarin {

namespace {

// The list is created on the first call, so a registration made during another file's static
// initialisation still finds it.
QList<QPair<QString, ChartKindMaker>> &makers()
{
    static QList<QPair<QString, ChartKindMaker>> registered;
    return registered;
}

} // namespace

void registerChartKinds(const QString &key, ChartKindMaker maker)
{
    for (const auto &known : makers()) {
        if (known.first == key)
            return;
    }
    makers().append({key, std::move(maker)});
}

std::vector<std::unique_ptr<ChartKindExtension>> makeChartKindExtensions(const AppContext &ctx, QWidget *parent,
                                                                         const ChartKindExtension::Changed &changed)
{
    std::vector<std::unique_ptr<ChartKindExtension>> kinds;
    for (const auto &[key, maker] : std::as_const(makers())) {
        for (auto &kind : maker(ctx, parent, changed))
            kinds.push_back(std::move(kind));
    }
    return kinds;
}

} // namespace tessarin
