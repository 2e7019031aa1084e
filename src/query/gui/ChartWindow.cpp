/*
 * Shows one chart at a time for the choices made in its controls, and saves or copies it. A change
 * of a control ends in updateControls, which brings the other controls into line and calls redraw;
 * redraw gets the data through load, from the query layer or from an added kind, and shows either
 * the chart or a message. m_updating keeps the signals of controls changed by the code from
 * starting this path again. m_data holds the data of the chart shown and is empty while a message
 * is shown, so the save and copy actions depend on it.
 */
#include "query/gui/ChartWindow.h"

#include "query/gui/ChartBuilder.h"
#include "store/Session.h"
#include "ui/DialogService.h"
#include "ui/Windows.h"

#include <QAreaSeries>
#include <QBarSeries>
#include <QBarSet>
#include <QBoxPlotSeries>
#include <QBoxSet>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QCursor>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineSeries>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QToolTip>
#include <QVBoxLayout>

#include <memory>

namespace tessarin {

namespace {

constexpr int SubjectBinWidth = 10;
constexpr int TotalBinWidth = 50;

// The object name is how the control can be found from outside; the width follows the entries,
// which are refilled while the window is open.
QComboBox *combo(const char *name, QWidget *parent)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    return box;
}

QPushButton *button(const char *name, const QString &text, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

} // namespace

ChartWindow::ChartWindow(const AppContext &ctx, QWidget *parent)
    : QWidget(parent)
    , m_ctx(ctx)
{
    setObjectName(QStringLiteral("frmChart"));
    setWindowTitle(QStringLiteral("图表分析"));
    buildControls();
    reloadChoices();
    // The added kinds are reset first, because reloadChoices ends in a redraw that may already ask
    // one of them for data.
    connect(ctx.session, &Session::databaseReplaced, this, [this] {
        for (const auto &kind : m_extensions)
            kind->reset();
        reloadChoices();
    });
    resize(1000, 680);
}

// Signals are connected at the end, after the controls have their first entries, so that filling
// them draws nothing. The first drawing comes from reloadChoices.
void ChartWindow::buildControls()
{
    m_kind = combo("cboKind", this);
    m_kind->addItem(QStringLiteral("成绩分布"), int(Kind::Distribution));
    m_kind->addItem(QStringLiteral("对比（平均分、优秀率、及格率）"), int(Kind::Comparison));
    m_kind->addItem(QStringLiteral("分段结构"), int(Kind::Bands));
    m_kind->addItem(QStringLiteral("箱线图（分数的离散程度）"), int(Kind::Boxes));
    // A maker must not call this callback while it runs: updateControls reads the subject and
    // scope boxes, which are created further down.
    m_extensions = makeChartKindExtensions(m_ctx, this, [this] { updateControls(); });
    for (size_t i = 0; i < m_extensions.size(); ++i) {
        const ChartKindExtension &kind = *m_extensions[i];
        // An unknown name gives -1 as an empty one does, and the kind goes to the end. The item
        // data holds the kind's index in m_extensions, so the second kind carries Extension + 1
        // whatever row it lands on.
        const int after = kind.listedAfter().isEmpty() ? -1 : m_kind->findText(kind.listedAfter());
        m_kind->insertItem(after < 0 ? m_kind->count() : after + 1, kind.name(), int(Kind::Extension) + int(i));
    }
    m_subject = combo("cboSubject", this);
    m_scope = combo("cboScope", this);
    m_school = combo("cboSchool", this);
    m_class = combo("cboClass", this);
    m_measure = combo("cboMeasure", this);
    m_measure->addItem(QStringLiteral("平均分"), int(ComparisonMeasure::Average));
    m_measure->addItem(QStringLiteral("优秀率"), int(ComparisonMeasure::ExcellentRate));
    m_measure->addItem(QStringLiteral("及格率"), int(ComparisonMeasure::PassRate));
    m_binWidth = new QSpinBox(this);
    m_binWidth->setObjectName(QStringLiteral("spnBinWidth"));
    m_binWidth->setRange(1, 500);
    m_binWidth->setValue(SubjectBinWidth);
    m_binWidth->setSuffix(QStringLiteral(" 分"));
    m_percent = new QCheckBox(QStringLiteral("按百分比"), this);
    m_percent->setObjectName(QStringLiteral("chkPercent"));
    m_valueLabels = new QCheckBox(QStringLiteral("柱上显示数值"), this);
    m_valueLabels->setObjectName(QStringLiteral("chkValueLabels"));
    m_valueLabels->setChecked(true);

    auto *controls = new QGridLayout;
    // A caption and its control take two grid columns: column 2 here means grid columns 4 and 5.
    // The check boxes below therefore start at grid column 6.
    auto add = [&](int row, int column, const QString &caption, QWidget *w) {
        controls->addWidget(new QLabel(caption, this), row, column * 2);
        controls->addWidget(w, row, column * 2 + 1);
    };
    add(0, 0, QStringLiteral("图表："), m_kind);
    add(0, 1, QStringLiteral("科目："), m_subject);
    add(0, 2, QStringLiteral("范围："), m_scope);
    add(0, 3, QStringLiteral("指标："), m_measure);
    add(1, 0, QStringLiteral("学校："), m_school);
    add(1, 1, QStringLiteral("班级："), m_class);
    add(1, 2, QStringLiteral("分数段宽："), m_binWidth);
    controls->addWidget(m_percent, 1, 6, 1, 2);
    controls->addWidget(m_valueLabels, 1, 8);
    controls->setColumnStretch(9, 1);
    // The panels of the subsystems' kinds, each shown only for its kind.
    for (const auto &kind : m_extensions) {
        // rowCount grows with each panel added, so the first panel gets row 2 and the next one row
        // 3.
        if (QWidget *panel = kind->panel())
            controls->addWidget(panel, controls->rowCount(), 0, 1, 10);
    }

    m_view = new QChartView(this);
    m_view->setObjectName(QStringLiteral("chartView"));
    m_view->setRenderHint(QPainter::Antialiasing);
    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("lblMessage"));
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    QFont big = m_message->font();
    big.setPointSizeF(big.pointSizeF() * 1.3);
    m_message->setFont(big);
    m_pages = new QStackedWidget(this);
    m_pages->addWidget(m_view);
    m_pages->addWidget(m_message);

    m_hover = new QLabel(this);
    m_hover->setObjectName(QStringLiteral("lblHover"));
    m_savePng = button("cmdSavePng", QStringLiteral("保存为PNG图片"), this);
    m_saveSvg = button("cmdSaveSvg", QStringLiteral("保存为SVG图片"), this);
    m_copy = button("cmdCopy", QStringLiteral("复制到剪贴板"), this);
    QPushButton *close = button("cmdClose", QStringLiteral("关闭"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_hover, 1);
    buttons->addWidget(m_savePng);
    buttons->addWidget(m_saveSvg);
    buttons->addWidget(m_copy);
    buttons->addWidget(close);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(controls);
    layout->addWidget(m_pages, 1);
    layout->addLayout(buttons);

    // The school box is left out: its classes have to be refilled before the chart is drawn, which
    // its own handler below does.
    for (QComboBox *box : {m_kind, m_subject, m_scope, m_measure, m_class})
        connect(box, &QComboBox::currentIndexChanged, this, [this] { updateControls(); });
    connect(m_school, &QComboBox::currentIndexChanged, this, [this] {
        if (m_updating)
            return;
        QStringList classes;
        (void)loadChartClasses(m_ctx.session->db(), m_school->currentText(), &classes);
        // Clearing and filling the class box would each start a redraw, the first with no class at
        // all. The flag holds them back, and one updateControls follows.
        m_updating = true;
        m_class->clear();
        m_class->addItems(classes);
        m_updating = false;
        updateControls();
    });
    connect(m_binWidth, &QSpinBox::valueChanged, this, [this] { updateControls(); });
    connect(m_percent, &QCheckBox::toggled, this, [this] { updateControls(); });
    connect(m_valueLabels, &QCheckBox::toggled, this, [this] { updateControls(); });
    connect(m_savePng, &QPushButton::clicked, this, &ChartWindow::onSavePng);
    connect(m_saveSvg, &QPushButton::clicked, this, &ChartWindow::onSaveSvg);
    connect(m_copy, &QPushButton::clicked, this, &ChartWindow::onCopy);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
}

// Fills subjects, schools and classes anew, which puts these boxes back on their first entries. If
// the connection cannot be opened the school and class lists stay empty, and the load that follows
// reports the failure in the window.
void ChartWindow::reloadChoices()
{
    m_updating = true;
    QStringList schools;
    if (Status s = m_ctx.session->openConnection(); s) {
        (void)m_ctx.session->loadSubjects();
        (void)loadChartSchools(m_ctx.session->db(), &schools);
    }
    m_subject->clear();
    for (const Subject &s : m_ctx.session->subjects())
        m_subject->addItem(s.name, s.name);
    // The total carries an empty string as its data; subject() returns it, and an empty subject
    // means the total in the requests.
    m_subject->addItem(QStringLiteral("总分"), QString());
    m_school->clear();
    m_school->addItems(schools);
    m_class->clear();
    // The school box now stands on its first entry, but its handler was held back by m_updating,
    // so the classes of that school are loaded here.
    if (!schools.isEmpty()) {
        QStringList classes;
        (void)loadChartClasses(m_ctx.session->db(), schools.first(), &classes);
        m_class->addItems(classes);
    }
    // Must be cleared before the call, as updateControls returns at once while it is set.
    m_updating = false;
    updateControls();
}

ChartWindow::Kind ChartWindow::kind() const
{
    // Added kinds are numbered upwards from Extension, so Extension has to stay the highest value
    // of Kind.
    const int k = m_kind->currentData().toInt();
    return k >= int(Kind::Extension) ? Kind::Extension : Kind(k);
}

QString ChartWindow::subject() const
{
    return m_subject->currentData().toString();
}

// Works in a fixed order: the scopes and measures of the chosen kind first, then the bin width,
// then what is enabled, since that depends on the scope now selected. An added kind hears of the
// choices last, and then the chart is redrawn.
void ChartWindow::updateControls()
{
    if (m_updating)
        return;
    m_updating = true;
    // The scope choices follow the chart kind; the chosen position is kept.
    const int scope = std::max(0, m_scope->currentIndex());
    QStringList scopes;
    switch (kind()) {
    case Kind::Distribution:
        scopes = {QStringLiteral("只看全片"), QStringLiteral("与一所学校对比"), QStringLiteral("与一个班级对比")};
        break;
    case Kind::Comparison:
        scopes = {QStringLiteral("各校"), QStringLiteral("一所学校的各班"), QStringLiteral("各任课教师")};
        break;
    case Kind::Bands:
    case Kind::Boxes:
        scopes = {QStringLiteral("各校"), QStringLiteral("一所学校的各班")};
        break;
    case Kind::Extension:
        break;
    }
    ChartKindExtension *added = extension();
    if (added)
        scopes = added->scopes();
    // The subsystems' kinds have measures of their own.
    const QStringList measures =
        added ? added->measures()
              : QStringList{QStringLiteral("平均分"), QStringLiteral("优秀率"), QStringLiteral("及格率")};
    QStringList shownMeasures;
    for (int i = 0; i < m_measure->count(); ++i)
        shownMeasures << m_measure->itemText(i);
    // Refilled only when the texts differ, so that a chosen measure survives other changes. The
    // item data becomes the position in the list, so load's cast to ComparisonMeasure needs that
    // enum to run from 0 in the order average, excellent rate, pass rate.
    if (shownMeasures != measures) {
        m_measure->clear();
        for (qsizetype i = 0; i < measures.size(); ++i)
            m_measure->addItem(measures[i], int(i));
    }
    QStringList current;
    for (int i = 0; i < m_scope->count(); ++i)
        current << m_scope->itemText(i);
    if (current != scopes) {
        m_scope->clear();
        m_scope->addItems(scopes);
        // Position 2 of the distribution becomes 1 when the bands, with two scopes, are chosen.
        // Bands and boxes offer the same texts, so switching between them leaves the box alone.
        m_scope->setCurrentIndex(std::min<int>(scope, int(scopes.size()) - 1));
    }
    // A subject bins by 10 points and the total by 50 until the user says otherwise.
    const bool total = subject().isEmpty();
    // Three states: -1 before the first call, then 0 for a subject and 1 for the total. The width
    // is reset only when this changes: a width of 5 is kept from one subject to another, but going
    // to the total sets 50.
    const int wasTotal = m_binWidth->property("forTotal").isValid() ? m_binWidth->property("forTotal").toBool() : -1;
    if (wasTotal != int(total)) {
        m_binWidth->setValue(total ? TotalBinWidth : SubjectBinWidth);
        m_binWidth->setProperty("forTotal", total);
    }
    const int s = m_scope->currentIndex();
    // Of the window's own kinds, scope 0 needs no school, and neither does the comparison of
    // teachers (scope 2), which covers all schools.
    m_school->setEnabled(added ? added->usesSchool(s) : s >= 1 && !(kind() == Kind::Comparison && s == 2));
    m_class->setEnabled(added ? added->usesClass(s) : kind() == Kind::Distribution && s == 2);
    // The total has no choice of measure in the comparison; load then keeps the request's default.
    m_measure->setEnabled(added || (kind() == Kind::Comparison && !total));
    m_subject->setEnabled(!added || added->usesSubject());
    for (const auto &other : m_extensions) {
        if (QWidget *panel = other->panel())
            panel->setVisible(other.get() == added);
    }
    // Called while m_updating is still set: if the kind adjusts its panel and reports a change,
    // that call returns at once, and the redraw below covers it.
    if (added)
        added->choicesChanged(choices());
    m_binWidth->setEnabled(kind() == Kind::Distribution);
    m_percent->setEnabled(kind() == Kind::Bands);
    m_valueLabels->setEnabled(kind() == Kind::Comparison);
    m_updating = false;
    redraw();
}

// Turns the controls into a request for the chosen kind. The data may be written even when a
// failure is returned, so the caller has to look at the status first.
Status ChartWindow::load(ReportChart *data)
{
    if (Status s = m_ctx.session->openConnection(); !s)
        return s;
    Database &db = m_ctx.session->db();
    const SubjectList &subjects = m_ctx.session->subjects();
    const int scope = m_scope->currentIndex();
    switch (kind()) {
    case Kind::Distribution: {
        DistributionRequest request;
        request.subject = subject();
        request.binWidth = m_binWidth->value();
        if (scope >= 1)
            request.school = m_school->currentText();
        if (scope == 2)
            request.className = m_class->currentText();
        if (scope >= 1 && request.school.isEmpty())
            return Status::failure(QStringLiteral("请选择一所学校！"));
        Distribution d;
        Status s = loadDistribution(db, subjects, request, &d);
        *data = d;
        return s;
    }
    case Kind::Comparison: {
        ComparisonRequest request;
        request.subject = subject();
        // The position in the scope box is the enum value, here and for BandScope, so the texts in
        // updateControls must keep the order of the enums.
        request.scope = ComparisonScope(scope);
        request.school = m_school->currentText();
        if (!request.subject.isEmpty())
            request.measure = ComparisonMeasure(m_measure->currentData().toInt());
        Comparison c;
        Status s = loadComparison(db, subjects, request, &c);
        *data = c;
        return s;
    }
    case Kind::Bands: {
        BandRequest request;
        request.subject = subject();
        request.scope = BandScope(scope);
        request.school = m_school->currentText();
        BandStructure b;
        Status s = loadBandStructure(db, request, &b);
        *data = b;
        return s;
    }
    case Kind::Extension:
        // extension() is not null here, since rows numbered from Extension up are made from
        // m_extensions alone.
        return extension()->load(choices(), data);
    case Kind::Boxes: {
        BoxPlotRequest request;
        request.subject = subject();
        if (scope == 1) {
            request.school = m_school->currentText();
            if (request.school.isEmpty())
                return Status::failure(QStringLiteral("请选择一所学校！"));
        }
        BoxPlot b;
        Status s = loadBoxPlot(db, subjects, request, &b);
        *data = b;
        return s;
    }
    }
    return Status::failure(QString());
}

// The window's own kinds give a negative index and so null, which the callers take to mean that no
// added kind is chosen.
ChartKindExtension *ChartWindow::extension() const
{
    const int index = m_kind->currentData().toInt() - int(Kind::Extension);
    return index >= 0 && index < int(m_extensions.size()) ? m_extensions[size_t(index)].get() : nullptr;
}

ChartChoices ChartWindow::choices() const
{
    // The values follow the field order of ChartChoices. Scope and measure are positions in the
    // lists that the kind itself returned.
    return {subject(), m_scope->currentIndex(), m_school->currentText(), m_class->currentText(),
            m_measure->currentIndex()};
}

// Loads before it touches the view. On failure the previous chart stays in the hidden view, but
// chart() no longer hands it out.
void ChartWindow::redraw()
{
    ReportChart data;
    if (Status s = load(&data); !s) {
        showMessage(s.message());
        return;
    }
    m_data = data;
    QChart *chart = makeChart(data);
    for (QAbstractSeries *series : chart->series()) {
        if (auto *line = qobject_cast<QLineSeries *>(series)) {
            connect(line, &QLineSeries::hovered, this, [this, line](const QPointF &point, bool entered) {
                // Points lie at x = 0, 1, 2 and so on, so the nearest whole number is the index of
                // the text: 1.8 gives entry 2. An index without an entry gives an empty text.
                showHover(entered, line->property("hoverTexts").toStringList().value(qRound(point.x())));
            });
        }
        if (auto *area = qobject_cast<QAreaSeries *>(series)) {
            connect(area, &QAreaSeries::hovered, this, [this, area](const QPointF &, bool entered) {
                showHover(entered, area->property("hoverTexts").toStringList().value(0));
            });
        }
        if (auto *boxes = qobject_cast<QBoxPlotSeries *>(series)) {
            for (QBoxSet *set : boxes->boxSets()) {
                connect(set, &QBoxSet::hovered, this, [this, set](bool entered) {
                    // A box is a set of its own with a single text, hence entry 0; a bar set
                    // further down has one text per bar.
                    showHover(entered, set->property("hoverTexts").toStringList().value(0));
                });
            }
        }
        auto *bars = qobject_cast<QAbstractBarSeries *>(series);
        if (!bars)
            continue;
        for (QBarSet *set : bars->barSets()) {
            connect(set, &QBarSet::hovered, this, [this, set](bool entered, int index) {
                showHover(entered, set->property("hoverTexts").toStringList().value(index));
            });
        }
    }
    // setChart takes over the new chart and gives the old one back to the caller, who has to
    // delete it. Deleting after the exchange means the view never holds a deleted chart.
    QChart *old = m_view->chart();
    m_view->setChart(chart);
    delete old;
    m_pages->setCurrentWidget(m_view);
    m_hover->clear();
    for (QPushButton *b : {m_savePng, m_saveSvg, m_copy})
        b->setEnabled(true);
}

void ChartWindow::showMessage(const QString &text)
{
    // Without data, chart() returns null and the save and copy actions do nothing, in step with
    // the disabled buttons.
    m_data.reset();
    QString shown = text;
    m_message->setText(shown.replace(QStringLiteral("\r\n\r\n"), QStringLiteral("\n\n")));
    m_pages->setCurrentWidget(m_message);
    m_hover->clear();
    for (QPushButton *b : {m_savePng, m_saveSvg, m_copy})
        b->setEnabled(false);
}

void ChartWindow::showHover(bool entered, const QString &text)
{
    m_hover->setText(entered ? text : QString());
    if (entered)
        QToolTip::showText(QCursor::pos(), text, m_view);
    else
        QToolTip::hideText();
}

QChart *ChartWindow::chart() const
{
    return m_data ? m_view->chart() : nullptr;
}

// The screen, the files and the clipboard all get their charts here, so they show the same data
// with the same check box settings. The caller owns the result.
QChart *ChartWindow::makeChart(const ReportChart &data) const
{
    return charts::buildChart(data, m_percent->isChecked(), m_valueLabels->isChecked());
}

void ChartWindow::onSavePng()
{
    if (!m_data)
        return;
    const QString path = m_ctx.dialogs->saveFile(
        this, {QStringLiteral("保存图表"), QStringLiteral("图表.png"), QStringLiteral("(PNG 图片)*.png|*.png")});
    // An empty path means that no file was chosen; it ends quietly, without a message.
    if (path.isEmpty())
        return;
    // A second chart is built from the stored data and freed on return, so that laying it out for
    // the file leaves the one on screen alone.
    std::unique_ptr<QChart> chart(makeChart(*m_data));
    if (Status s = charts::saveChartPng(chart.get(), path); !s)
        m_ctx.dialogs->show(
            this, {s.message(), DialogService::Icon::Critical, QStringLiteral("对不起！"), DialogService::Buttons::Ok});
}

void ChartWindow::onSaveSvg()
{
    if (!m_data)
        return;
    const QString path = m_ctx.dialogs->saveFile(
        this, {QStringLiteral("保存图表"), QStringLiteral("图表.svg"), QStringLiteral("(SVG 图片)*.svg|*.svg")});
    if (path.isEmpty())
        return;
    std::unique_ptr<QChart> chart(makeChart(*m_data));
    if (Status s = charts::saveChartSvg(chart.get(), path, chart->title()); !s)
        m_ctx.dialogs->show(
            this, {s.message(), DialogService::Icon::Critical, QStringLiteral("对不起！"), DialogService::Buttons::Ok});
}

void ChartWindow::onCopy()
{
    if (!m_data)
        return;
    std::unique_ptr<QChart> chart(makeChart(*m_data));
    // The picture has the default chart size, whatever the size of the window.
    QGuiApplication::clipboard()->setImage(charts::chartImage(chart.get()));
}

// Sets the controls as a user would, so each change that takes effect redraws. A text that is not
// listed, an empty school or a scope outside the list leaves that control as it is.
void ChartWindow::showChoice(const QString &kind, const QString &subject, int scope, const QString &school)
{
    // In this order: the kind sets the scopes offered, the school the classes.
    const auto pick = [](QComboBox *box, const QString &text) {
        if (const int index = box->findText(text); index >= 0)
            box->setCurrentIndex(index);
    };
    pick(m_kind, kind);
    pick(m_subject, subject);
    if (!school.isEmpty())
        pick(m_school, school);
    if (scope >= 0 && scope < m_scope->count())
        m_scope->setCurrentIndex(scope);
}

void windows::openCharts(const AppContext &ctx)
{
    // The name must match the object name set in the constructor; by it an open chart window is
    // found and raised instead of a second one being made.
    if (!raiseOpen(QStringLiteral("frmChart")))
        showTracked(new ChartWindow(ctx));
}

void windows::openChartsShowing(const AppContext &ctx, const QString &kind, const QString &subject, int scope,
                                const QString &school)
{
    openCharts(ctx);
    // Looked up by name after openCharts, so the same code serves a window just made and one that
    // was already open.
    if (auto *window = qobject_cast<ChartWindow *>(findOpen(QStringLiteral("frmChart"))))
        window->showChoice(kind, subject, scope, school);
}

} // namespace tessarin
