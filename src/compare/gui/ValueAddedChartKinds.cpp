/*
 * Turns the last value-added evaluation into three charts: a scatter, a ranking and a table of
 * level transitions. The factory at the end builds one object per chart, and each load()
 * translates the common choices into one query and copies its result to the chart. A scope is
 * passed about as a position in the kind's scopes(), so those lists and the code reading the
 * number must change together. The names come from functions shared with the evaluation window,
 * which asks for a chart by name.
 */
#include "compare/gui/ValueAddedChartKinds.h"

#include "compare/ValueAddedCharts.h"
#include "store/Session.h"

namespace tessarin {

namespace {

// Each kind asks the common controls for the subject, the school and the
// class; its scopes say which of them it reads.
class ValueAddedKind : public ChartKindExtension
{
  public:
    explicit ValueAddedKind(const AppContext &ctx)
        : m_ctx(ctx)
    {
    }
    // With a single measure there is nothing to choose, so no load() below reads choices.measure.
    QStringList measures() const override { return {QStringLiteral("标准分")}; }

  protected:
    // Asked of the session at each load rather than stored, so a kind holds no reference to a
    // database of its own.
    Database &db() const { return m_ctx.session->db(); }

  private:
    AppContext m_ctx;
};

class ScatterKind : public ValueAddedKind
{
  public:
    using ValueAddedKind::ValueAddedKind;
    QString name() const override { return valueAddedScatterKind(); }
    QStringList scopes() const override
    {
        // Each scope needs one choice more than the one before: 0 none, 1 the school, 2 the school
        // and the class.
        return {QStringLiteral("全片"), QStringLiteral("突出一所学校"), QStringLiteral("突出一个班级")};
    }
    bool usesClass(int scope) const override { return scope == 2; }
    Status load(const ChartChoices &choices, ReportChart *out) override
    {
        PointCloud cloud;
        // A choice the scope does not use is replaced by an empty string. With scope 1 the school
        // is passed and the class is blank, even if choices still carries a class.
        const Status s = loadValueAddedScatter(db(), choices.subject, choices.scope >= 1 ? choices.school : QString(),
                                               choices.scope == 2 ? choices.className : QString(), &cloud);
        *out = cloud;
        return s;
    }
};

class RankingKind : public ValueAddedKind
{
  public:
    using ValueAddedKind::ValueAddedKind;
    QString name() const override { return valueAddedRankingKind(); }
    QStringList scopes() const override
    {
        // The order is that of ValueAddedUnits, to which load() casts the position.
        // ValueAddedWindow::openChart() also counts on 1 for classes and 2 for teachers.
        return {QStringLiteral("各校"), QStringLiteral("一所学校的各班"), QStringLiteral("一所学校的任课教师")};
    }
    Status load(const ChartChoices &choices, ReportChart *out) override
    {
        RankedEstimates ranking;
        // The school is handed over in every scope, also in 0, where all schools are ranked; the
        // other two kinds blank it there.
        const Status s =
            loadValueAddedRanking(db(), choices.subject, ValueAddedUnits(choices.scope), choices.school, &ranking);
        *out = ranking;
        return s;
    }
};

class TransitionKind : public ValueAddedKind
{
  public:
    using ValueAddedKind::ValueAddedKind;
    QString name() const override { return valueAddedTransitionKind(); }
    QStringList scopes() const override
    {
        return {QStringLiteral("全片"), QStringLiteral("一所学校"), QStringLiteral("一个班级")};
    }
    bool usesClass(int scope) const override { return scope == 2; }
    Status load(const ChartChoices &choices, ReportChart *out) override
    {
        ShadedCounts grid;
        // Narrowed as in the scatter: scope 0 passes neither school nor class, scope 1 the school,
        // scope 2 both.
        const Status s =
            loadValueAddedTransitions(db(), choices.subject, choices.scope >= 1 ? choices.school : QString(),
                                      choices.scope == 2 ? choices.className : QString(), &grid);
        *out = grid;
        return s;
    }
};

} // namespace

// The three names are functions outside the unnamed namespace because the evaluation window passes
// the same text to the chart window. Taking it from here keeps both sides equal.
QString valueAddedScatterKind()
{
    return QStringLiteral("入口–出口散点图");
}
QString valueAddedRankingKind()
{
    return QStringLiteral("增值排序图");
}
QString valueAddedTransitionKind()
{
    return QStringLiteral("等级转移表");
}

// The parent and the callback stay unnamed: these kinds have no panel, so nothing of theirs needs
// a parent or reports a change.
std::vector<std::unique_ptr<ChartKindExtension>> makeValueAddedChartKinds(const AppContext &ctx, QWidget *,
                                                                          const ChartKindExtension::Changed &)
{
    std::vector<std::unique_ptr<ChartKindExtension>> kinds;
    kinds.push_back(std::make_unique<ScatterKind>(ctx));
    kinds.push_back(std::make_unique<RankingKind>(ctx));
    kinds.push_back(std::make_unique<TransitionKind>(ctx));
    return kinds;
}

} // namespace tessarin
