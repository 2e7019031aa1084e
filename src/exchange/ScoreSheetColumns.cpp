/*
 * Keeps at most one registered column in a function-local static, built on first use, and finds it
 * by an exact, case-sensitive match against its headings.
 */
#include "exchange/ScoreSheetColumns.h"

#include <optional>

namespace tessarin {

namespace {

std::optional<ScoreSheetColumn> &registered()
{
    static std::optional<ScoreSheetColumn> column;
    return column;
}

} // namespace

void registerScoreSheetColumn(ScoreSheetColumn column)
{
    if (!registered())
        registered() = std::move(column);
}

const ScoreSheetColumn *scoreSheetColumnNamed(const QString &header)
{
    if (registered() && registered()->headers.contains(header))
        return &*registered();
    return nullptr;
}

} // namespace tessarin
