/*
 * Offers the chart window a bar chart of the students per 组合. The registered factory makes a
 * CombinationKind, whose load() turns the window's choices into a CombinationChartRequest and
 * hands back the bars read from the session's database.
 */
#include "gaokao/gui/CombinationChartKind.h"

#include "gaokao/CombinationChart.h"
#include "query/gui/ChartKindExtension.h"
#include "store/Session.h"

namespace tessarin {

namespace {

class CombinationKind : public ChartKindExtension
{
  public:
    explicit CombinationKind(const AppContext &ctx)
        : m_ctx(ctx)
    {
    }

    QString name() const override { return QStringLiteral("组合人数"); }
    QStringList scopes() const override { return {QStringLiteral("全片"), QStringLiteral("一所学校")}; }
    // load() tests the positions in these lists: scope 1 is 一所学校 and measure 1 is 占比(%), so
    // reordering either list means changing load() too.
    QStringList measures() const override { return {QStringLiteral("人数"), QStringLiteral("占比(%)")}; }
    bool usesSubject() const override { return false; } // every 组合 of every 类别

    Status load(const ChartChoices &choices, ReportChart *out) override
    {
        CombinationChartRequest request;
        if (choices.scope == 1) {
            if (choices.school.isEmpty())
                return Status::failure(QStringLiteral("请选择一所学校！"));
            request.school = choices.school;
        }
        request.shares = choices.measure == 1;
        ColouredBars bars;
        // The bars are passed on before the status is returned, so the caller must check the
        // status before using them.
        const Status s = loadCombinationChart(m_ctx.session->db(), request, &bars);
        *out = bars;
        return s;
    }

  private:
    AppContext m_ctx;
};

} // namespace

void registerCombinationChartKind()
{
    // Each call of the factory makes a new object with its own copy of the context.
    registerChartKinds(QStringLiteral("gaokao-combinations"),
                       [](const AppContext &ctx, QWidget *, const ChartKindExtension::Changed &) {
                           std::vector<std::unique_ptr<ChartKindExtension>> kinds;
                           kinds.push_back(std::make_unique<CombinationKind>(ctx));
                           return kinds;
                       });
}

} // namespace tessarin
