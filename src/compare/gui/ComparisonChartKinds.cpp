// The comparison's chart kinds in the chart window: 进退步 (from the last
// comparison) and 历次趋势 (across chosen earlier exams and this one).
#include "compare/ExamTrend.h"
#include "compare/ProgressChart.h"
#include "compare/gui/ComparisonWindowRegistration.h"
#include "compare/gui/TrendExamList.h"
#include "compare/gui/ValueAddedChartKinds.h"
#include "query/gui/ChartKindExtension.h"
#include "store/Session.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace tessarin {

namespace {

// Keeps nothing between drawings but the context, so each load() asks the database afresh for the
// chart.
class ProgressKind : public ChartKindExtension
{
  public:
    explicit ProgressKind(const AppContext &ctx)
        : m_ctx(ctx)
    {
    }

    QString name() const override { return QStringLiteral("进退步"); }
    // The position in this list comes back as choices.scope, so load() takes 1 to mean the classes
    // of one school. Reordering the texts changes what is loaded.
    QStringList scopes() const override { return {QStringLiteral("各校"), QStringLiteral("一所学校的各班")}; }
    // load() casts the chosen position straight to ProgressMeasure, so the order here must be that
    // of the enumerators.
    QStringList measures() const override { return {QStringLiteral("排名进退"), QStringLiteral("比均率进退")}; }
    QString listedAfter() const override { return QStringLiteral("分段结构"); }

    Status load(const ChartChoices &choices, ReportChart *out) override
    {
        ProgressRequest request;
        request.subject = choices.subject;
        request.classesOfSchool = choices.scope == 1;
        request.school = choices.school;
        request.measure = ProgressMeasure(choices.measure);
        Comparison c;
        // The local comparison is copied to *out whatever the status says, so the caller has to
        // look at the status before drawing.
        const Status s = loadProgressChart(m_ctx.session->db(), request, &c);
        *out = c;
        return s;
    }

  private:
    AppContext m_ctx;
};

// Unlike 进退步, this kind has controls of its own, a student box and the list of earlier exams, and
// load() reads them directly because ChartChoices does not carry them.
class TrendKind : public ChartKindExtension
{
  public:
    TrendKind(const AppContext &ctx, QWidget *parent, const Changed &changed)
        : m_ctx(ctx)
        , m_panel(new QWidget(parent))
    {
        m_student = new QLineEdit(m_panel);
        m_student->setObjectName(QStringLiteral("txtTrendStudent"));
        m_student->setPlaceholderText(QStringLiteral("考号或姓名，按回车"));
        m_exams = new TrendExamList(ctx, m_panel);
        auto *layout = new QGridLayout(m_panel);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new QLabel(QStringLiteral("学生："), m_panel), 0, 0);
        layout->addWidget(m_student, 0, 1);
        layout->addWidget(m_exams, 1, 0, 1, 3);
        layout->setColumnStretch(2, 1);
        // editingFinished comes on Enter or when the box loses the focus, so a half-typed name
        // does not redraw the chart. The panel is the context object of both connections, which
        // therefore end with it.
        QObject::connect(m_student, &QLineEdit::editingFinished, m_panel, changed);
        QObject::connect(m_exams, &TrendExamList::changed, m_panel, changed);
    }

    QString name() const override { return QStringLiteral("历次趋势"); }
    // The order is that of TrendTarget, to which load() casts the position. usesClass() and
    // choicesChanged() rely on it too: 0 is the student, 2 the class.
    QStringList scopes() const override
    {
        return {QStringLiteral("一名学生"), QStringLiteral("一所学校"), QStringLiteral("一个班级")};
    }
    QStringList measures() const override { return {QStringLiteral("片名次"), QStringLiteral("比均率")}; }
    bool usesSubject() const override { return false; } // the total and every subject are drawn
    bool usesClass(int scope) const override { return scope == 2; }
    QWidget *panel() const override { return m_panel; }
    // The student box counts for scope 0 alone. Disabling it keeps its text, which is there again
    // when the user returns to that scope.
    void choicesChanged(const ChartChoices &choices) override { m_student->setEnabled(choices.scope == 0); }
    void reset() override { m_exams->reset(); }

    Status load(const ChartChoices &choices, ReportChart *out) override
    {
        // The pointers refer to exams owned by the list, so they are used within this call and not
        // kept.
        std::vector<const TrendExam *> exams = m_exams->exams();
        if (exams.empty())
            return Status::failure(QStringLiteral("请在下面添加要比较的往次考试（存档的考试或备份文件）。"));
        // This exam is read at every drawing: its results may have been rerun.
        TrendExam current;
        // A failure here, like the empty list above, returns before *out is touched.
        if (Status s = readCurrentTrendExam(*m_ctx.session, &current); !s)
            return s;
        // Appended last because the exams run from oldest to newest: with two earlier exams, this
        // one is the third point. It is a local, so buildTrend() must be done with it before
        // load() returns.
        exams.push_back(&current);
        TrendRequest request;
        request.target = TrendTarget(choices.scope);
        request.student = m_student->text();
        request.school = choices.school;
        request.className = choices.className;
        request.measure = TrendMeasure(choices.measure);
        Trend trend;
        const Status s = buildTrend(exams, request, &trend);
        *out = trend;
        return s;
    }

  private:
    AppContext m_ctx;
    QWidget *m_panel;                 // owned by the window
    QLineEdit *m_student = nullptr;   // txtTrendStudent: 考号 or 姓名
    TrendExamList *m_exams = nullptr; // pnlTrend
};

// Matches the factory signature registerChartKinds() takes. The parent and the callback go to the
// trend kind alone, the one with a panel that can change.
std::vector<std::unique_ptr<ChartKindExtension>> makeComparisonChartKinds(const AppContext &ctx, QWidget *parent,
                                                                          const ChartKindExtension::Changed &changed)
{
    std::vector<std::unique_ptr<ChartKindExtension>> kinds;
    kinds.push_back(std::make_unique<ProgressKind>(ctx));
    kinds.push_back(std::make_unique<TrendKind>(ctx, parent, changed));
    return kinds;
}

} // namespace

void registerComparisonWindows()
{
    // The functions are registered, not finished kinds, since a kind needs a context and a parent
    // widget that are passed in when the factory is called.
    registerChartKinds(QStringLiteral("comparison"), makeComparisonChartKinds);
    registerChartKinds(QStringLiteral("value-added"), makeValueAddedChartKinds);
}

} // namespace tessarin
