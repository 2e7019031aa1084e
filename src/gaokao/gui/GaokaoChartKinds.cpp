/*
 * Supplies two chart kinds to the chart window: the 赋分 each raw score of a subject gets, and the
 * spread of 总分 by 类别. The window asks a kind which scopes, measures and selectors it has, then
 * calls load() with the user's choices; load() refuses an incomplete choice, and otherwise reads
 * the chart from the session's database. Scope and measure arrive as positions in the lists the
 * kind returned, so those lists and load() must agree.
 */
#include "gaokao/gui/GaokaoChartKinds.h"

#include "gaokao/GaokaoCharts.h"
#include "query/gui/ChartKindExtension.h"
#include "store/Session.h"

namespace tessarin {

namespace {

// Raw score against 赋分 for one converted subject of the region.
class ConversionKind : public ChartKindExtension
{
  public:
    explicit ConversionKind(const AppContext &ctx)
        : m_ctx(ctx)
    {
    }
    QString name() const override { return conversionChartKind(); }
    QStringList scopes() const override { return {QStringLiteral("全片")}; }
    QStringList measures() const override { return {QStringLiteral("各原始分的赋分")}; }
    bool usesSchool(int) const override { return false; }
    Status load(const ChartChoices &choices, ReportChart *out) override
    {
        // A curve belongs to a single subject, so an empty choice is refused before the database
        // is read.
        if (choices.subject.isEmpty())
            return Status::failure(QStringLiteral("赋分对照按科目进行：请选择一个赋分的科目。"));
        ConversionCurve curve;
        // On failure `out` is left untouched; it is assigned only once the whole curve has been
        // read.
        if (Status s = loadConversionCurve(m_ctx.session->db(), choices.subject, &curve); !s)
            return s;
        *out = curve;
        return Status::success();
    }

  private:
    AppContext m_ctx;
};

// A histogram of 总分 with one series per 类别, for the region, a school or a class.
class CategoryTotalsKind : public ChartKindExtension
{
  public:
    explicit CategoryTotalsKind(const AppContext &ctx)
        : m_ctx(ctx)
    {
    }
    QString name() const override { return categoryTotalsChartKind(); }
    QStringList scopes() const override
    {
        return {QStringLiteral("全片"), QStringLiteral("一所学校"), QStringLiteral("一个班级")};
    }
    QStringList measures() const override { return {QStringLiteral("人数"), QStringLiteral("占本类别人数(%)")}; }
    bool usesSubject() const override { return false; }
    // Only scope 2, 一个班级, needs the class selector.
    bool usesClass(int scope) const override { return scope == 2; }
    Status load(const ChartChoices &choices, ReportChart *out) override
    {
        CategoryTotalsRequest request;
        // Scopes 1 and 2 both need a school, as a class is asked for within its school; scope 0
        // leaves both names of the request unset and covers 全片.
        if (choices.scope >= 1) {
            if (choices.school.isEmpty())
                return Status::failure(QStringLiteral("请选择一所学校！"));
            request.school = choices.school;
        }
        if (choices.scope == 2) {
            if (choices.className.isEmpty())
                return Status::failure(QStringLiteral("请选择一个班级！"));
            request.className = choices.className;
        }
        // Measure 0 gives counts, and measure 1 gives shares of the 类别's own students.
        request.shares = choices.measure == 1;
        GroupedBars bars;
        if (Status s = loadCategoryTotals(m_ctx.session->db(), request, &bars); !s)
            return s;
        *out = bars;
        return Status::success();
    }

  private:
    AppContext m_ctx;
};

// The widget and the change callback are part of the factory's signature, but neither kind needs
// them.
std::vector<std::unique_ptr<ChartKindExtension>> makeGaokaoChartKinds(const AppContext &ctx, QWidget *,
                                                                      const ChartKindExtension::Changed &)
{
    std::vector<std::unique_ptr<ChartKindExtension>> kinds;
    kinds.push_back(std::make_unique<ConversionKind>(ctx));
    kinds.push_back(std::make_unique<CategoryTotalsKind>(ctx));
    return kinds;
}

} // namespace

// name() returns this same text, so other code can refer to the kind without repeating the
// literal.
QString conversionChartKind()
{
    return QStringLiteral("赋分对照");
}

QString categoryTotalsChartKind()
{
    return QStringLiteral("类别总分分布");
}

void registerGaokaoChartKinds()
{
    registerChartKinds(QStringLiteral("gaokao-scores"), makeGaokaoChartKinds);
}

} // namespace tessarin
