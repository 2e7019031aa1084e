/*
 * Connects the item features to the rest of the program: two chart kinds, an entry for the
 * analysis item boxes and two main menu entries. Nothing is loaded at registration; the chart
 * kinds are created when the registered factory is called, and they read the session's database on
 * each load. registerItemWindows() is the way in, and it does its work once however often it is
 * called.
 */
#include "items/gui/ItemWindowRegistration.h"

#include "items/ItemCharts.h"
#include "items/ItemRegistration.h"
#include "items/gui/ItemWindows.h"
#include "query/gui/ChartKindExtension.h"
#include "stats/gui/AnalysisItemBoxes.h"
#include "store/Session.h"
#include "ui/MainMenuEntries.h"

namespace tessarin {

namespace {

// 难度–区分度: one point per item of the chosen subject.
class ScatterKind : public ChartKindExtension
{
  public:
    // The context is copied, but the session behind it is only pointed to and must still exist
    // when load() runs.
    explicit ScatterKind(const AppContext &ctx)
        : m_ctx(ctx)
    {
    }
    QString name() const override { return QStringLiteral("试卷难度与区分度"); }
    QStringList scopes() const override { return {QStringLiteral("全片")}; }
    QStringList measures() const override { return {QStringLiteral("各题难度与区分度")}; }
    // The one scope covers the whole region, so a school choice would have no effect; load() uses
    // the subject alone.
    bool usesSchool(int) const override { return false; }
    Status load(const ChartChoices &choices, ReportChart *out) override
    {
        // An empty subject is refused here with a hint to the user, before any query is made.
        if (choices.subject.isEmpty())
            return Status::failure(QStringLiteral("试卷分析按科目进行：请选择一个科目。"));
        // Filled as a local first, so `*out` keeps its earlier chart when loading fails.
        Scatter data;
        if (Status s = loadItemScatter(m_ctx.session->db(), choices.subject, &data); !s)
            return s;
        *out = data;
        return Status::success();
    }

  private:
    AppContext m_ctx;
};

// A class's 得分率 per item beside the region's.
class ClassRatesKind : public ChartKindExtension
{
  public:
    explicit ClassRatesKind(const AppContext &ctx)
        : m_ctx(ctx)
    {
    }
    QString name() const override { return QStringLiteral("班级各题得分率"); }
    QStringList scopes() const override { return {QStringLiteral("班级")}; }
    QStringList measures() const override { return {QStringLiteral("得分率")}; }
    // School and class are both asked for because load() passes both on to find the class.
    bool usesSchool(int) const override { return true; }
    bool usesClass(int) const override { return true; }
    Status load(const ChartChoices &choices, ReportChart *out) override
    {
        if (choices.subject.isEmpty())
            return Status::failure(QStringLiteral("试卷分析按科目进行：请选择一个科目。"));
        GroupedBars data;
        // Both names go to the loader as chosen; unlike the subject, they are not checked for
        // being empty here.
        if (Status s =
                loadClassItemRates(m_ctx.session->db(), choices.subject, choices.school, choices.className, &data);
            !s)
            return s;
        *out = data;
        return Status::success();
    }

  private:
    AppContext m_ctx;
};

// The widget and the change callback belong to the factory signature; these kinds add no controls
// of their own and leave them unused. The copies of `ctx` are made inside the two constructors.
std::vector<std::unique_ptr<ChartKindExtension>> makeItemChartKinds(const AppContext &ctx, QWidget *,
                                                                    const ChartKindExtension::Changed &)
{
    std::vector<std::unique_ptr<ChartKindExtension>> kinds;
    kinds.push_back(std::make_unique<ScatterKind>(ctx));
    kinds.push_back(std::make_unique<ClassRatesKind>(ctx));
    return kinds;
}

} // namespace

void registerItemWindows()
{
    // A function-local static is initialised once, even with several threads, so later calls skip
    // the lambda and no entry is registered twice.
    static const bool registered = [] {
        // Runs first, so the item registrations without windows are done before the ones below.
        registerItems();
        registerAnalysisItemBox({QStringLiteral("items"),
                                 QStringLiteral("chkItems"),
                                 QStringLiteral("要先在“数据录入 → 小题设置与小题分”中录入各科的小题设置和小题分。"),
                                 {}});
        registerChartKinds(QStringLiteral("items"), makeItemChartKinds);
        // The menu lambdas capture nothing and get the context when called, so they do not depend
        // on the state at registration.
        registerMainMenuEntry({QStringLiteral("itemsetup"),
                               QStringLiteral("小题设置与小题分"),
                               QStringLiteral("inputdata"),
                               QString(),
                               {},
                               [](const AppContext &ctx, QWidget *) { windows::openItems(ctx); },
                               {},
                               {}});
        registerMainMenuEntry({QStringLiteral("paperanalysis"),
                               QStringLiteral("试卷分析"),
                               QString(),
                               QStringLiteral("qualityanalysis"),
                               {},
                               [](const AppContext &ctx, QWidget *) { windows::openPaper(ctx); },
                               {},
                               {}});
        // The value itself is not used; it only gives the static something to be initialised with.
        return true;
    }();
    (void)registered;
}

} // namespace tessarin
