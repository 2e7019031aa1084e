/*
 * Shows the result tables of the quality analysis, one tab per view, narrowed by school, subject
 * and 类别. Control runs through refresh(), which queries the current view with the chosen filters
 * whenever a tab or filter changes; no result is kept apart from the model. When the session
 * changes, loadChoices() first refills the filters in silence and refresh() then runs once. A
 * tab's index is its position in qualityViews(), and both showView() and currentView() depend on
 * that.
 */
#include "quality/gui/QualityWindow.h"

#include "exchange/gui/GridExportAction.h"
#include "quality/CategoryLines.h"
#include "quality/QualityTables.h"
#include "quality/gui/CategoryLinesFrame.h"
#include "store/Session.h"
#include "ui/DataGrid.h"
#include "ui/EditorSupport.h"
#include "ui/FollowSession.h"
#include "ui/GridColumnsView.h"
#include "ui/RecordSetModel.h"
#include "ui/WindowPlacement.h"
#include "ui/Windows.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QVBoxLayout>

namespace tessarin {

using namespace editor;

QualityWindow::QualityWindow(const AppContext &ctx, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_ctx(ctx)
{
    setObjectName(QStringLiteral("frmQuality"));
    setWindowTitle(QStringLiteral("质量分析"));
    centreWhenFirstShown(this);
    // The controls must exist before the session is followed, because the callback below fills and
    // reads them.
    buildControls();
    followSession(this, m_ctx.session, [this] {
        loadChoices();
        refresh();
    });
}

void QualityWindow::showView(QualityView view)
{
    // A change of tab triggers refresh() through currentChanged; asking for the tab already shown
    // emits nothing and leaves the table as it is.
    m_tabs->setCurrentIndex(int(qualityViews().indexOf(view)));
}

void QualityWindow::buildControls()
{
    m_tabs = new QTabBar(this);
    m_tabs->setObjectName(QStringLiteral("tabQuality"));
    for (QualityView view : qualityViews())
        m_tabs->addTab(qualityViewTitle(view));
    m_school = findBox(this, "cboSchool", allChoice());
    m_school->setEditable(false);
    m_subject = findBox(this, "cboSubject", allChoice());
    m_subject->setEditable(false);
    m_category = findBox(this, "cboCategory", allChoice());
    m_category->setEditable(false);
    m_categoryLabel = label(this, QStringLiteral("Label3"), QStringLiteral("类 别："));
    m_linesBox = new QGroupBox(QStringLiteral("类别分数线（新高考）"), this);
    m_linesBox->setObjectName(QStringLiteral("groupCategoryLines"));
    m_categoryLines = new CategoryLinesFrame(m_ctx, m_linesBox);
    (new QVBoxLayout(m_linesBox))->addWidget(m_categoryLines);

    m_model = new RecordSetModel(this);
    m_grid = createDataGrid(this, m_model);
    m_caption = label(this, QStringLiteral("DataGrid1Caption"), QString());
    m_caption->setAlignment(Qt::AlignCenter);
    m_export = button(this, "cmdExport", QStringLiteral("导出到Excel"));
    m_export->setToolTip(QStringLiteral("将表格中显示的内容导出到Excel"));
    auto *exit = button(this, "cmdExit", QStringLiteral("退 出"));

    auto *filters = new QHBoxLayout;
    filters->addWidget(label(this, QStringLiteral("Label1"), QStringLiteral("学 校：")));
    filters->addWidget(m_school, 1);
    filters->addWidget(label(this, QStringLiteral("Label2"), QStringLiteral("科 目：")));
    filters->addWidget(m_subject, 1);
    filters->addWidget(m_categoryLabel);
    filters->addWidget(m_category, 1);
    filters->addStretch(2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_export);
    buttons->addWidget(exit);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    layout->addLayout(filters);
    layout->addWidget(m_caption);
    layout->addWidget(m_grid, 1);
    layout->addWidget(m_linesBox);
    layout->addLayout(buttons);
    resize(1100, 640);

    // Connected last on purpose: the first addTab() already makes a tab current and emits
    // currentChanged, and refresh() would then use a model and caption not yet created.
    connect(m_tabs, &QTabBar::currentChanged, this, &QualityWindow::refresh);
    connect(m_school, &QComboBox::currentTextChanged, this, &QualityWindow::refresh);
    connect(m_subject, &QComboBox::currentTextChanged, this, &QualityWindow::refresh);
    connect(m_category, &QComboBox::currentTextChanged, this, &QualityWindow::refresh);
    connect(m_export, &QPushButton::clicked, this,
            [this] { exportGridToWorkbook(m_ctx, this, m_grid, qualityViewTitle(currentView())); });
    // Closes just this window; the session stays open.
    connect(exit, &QPushButton::clicked, this, &QWidget::close);
}

void QualityWindow::loadChoices()
{
    Session &session = *m_ctx.session;
    // A failure is reported and the filling goes on with whatever subjects the session holds, so
    // the boxes still offer the choice of all.
    if (Status s = session.loadSubjects(); !s)
        refuse(m_ctx, this, s);
    QStringList subjects{allChoice()};
    for (const Subject &subject : session.subjects())
        subjects << subject.name;
    // The total is offered like a subject, at the end: with 语文 and 数学 the box lists the choice of
    // all, 语文, 数学, 总分.
    subjects << totalName();
    QStringList schools;
    if (Status s = querySchoolChoices(session.db(), session.subjects(), &schools); !s)
        refuse(m_ctx, this, s);
    QStringList categories;
    if (Status s = categoryChoices(session.db(), &categories); !s)
        refuse(m_ctx, this, s);
    // Refilling changes the current text, which would run refresh() for each box, with some
    // filters new and others still old. The blockers last until the function returns, so the
    // caller has to refresh afterwards.
    const QSignalBlocker blockSchool(m_school);
    const QSignalBlocker blockSubject(m_subject);
    const QSignalBlocker blockCategory(m_category);
    refill(m_subject, subjects);
    refill(m_school, QStringList{allChoice()} + schools);
    refill(m_category, QStringList{allChoice()} + categories);
    // A 新高考 exam: its 类别 and their lines.
    const bool gaokao = !categories.isEmpty();
    // An exam without 类别 shows neither this filter nor the box of lines.
    m_category->setVisible(gaokao);
    m_categoryLabel->setVisible(gaokao);
    m_linesBox->setVisible(gaokao);
    if (gaokao)
        m_categoryLines->reset();
}

QualityView QualityWindow::currentView() const
{
    // The fallback covers an index outside the list, such as the -1 of a tab bar without a current
    // tab.
    return qualityViews().value(m_tabs->currentIndex(), QualityView::Region);
}

// Every change of tab or filter shows the table afresh.
void QualityWindow::refresh()
{
    const QualityView view = currentView();
    // Disabling a box does not clear it: its choice is back in force on the next view that uses
    // it, and its text is passed to the query below in any case.
    m_school->setEnabled(filtersBySchool(view));
    m_subject->setEnabled(filtersBySubject(view));
    // The 类别 filter belongs to the two views about admission lines, whose tables carry a 类别 column
    // in a 新高考 exam.
    m_category->setEnabled(view == QualityView::Lines || view == QualityView::NearLine);
    Session &session = *m_ctx.session;
    QueryResult result;
    if (Status s =
            queryQuality(session.db(), session.subjects(), view,
                         {m_school->currentText(), m_subject->currentText(), m_category->currentText()}, &result);
        !s) {
        // The previous rows and caption stay on screen, although the filters have already been
        // switched to the new view.
        refuse(m_ctx, this, s);
        return;
    }
    // Counted before the rows are moved into the model; the export button and the caption need the
    // number afterwards.
    const int rows = result.rows.rowCount();
    m_model->setKeyedRows(session.db(), std::move(result.rows));
    fitGridColumns(m_grid, *m_model);
    m_export->setEnabled(rows > 0);
    switch (result.outcome) {
    case QueryResult::Outcome::Rows:
        m_grid->setCurrentIndex(m_model->index(0, 0));
        m_caption->setText(QStringLiteral("%1：共有记录：%2条。").arg(qualityViewTitle(view)).arg(rows));
        break;
    case QueryResult::Outcome::NoRows:
        m_caption->setText(noDataMessage());
        break;
    default:
        m_caption->setText(QStringLiteral("还没有质量分析结果：请在“数据分析”中勾选“质量分析指标”后分析。"));
        break;
    }
}

namespace windows {

void openQuality(const AppContext &ctx)
{
    // The name must match the object name set in the constructor, by which an open window is found
    // again instead of a second one being created.
    if (raiseOpen(QStringLiteral("frmQuality")))
        return;
    // The connection comes first because the window reads its choices and tables from the
    // session's database. On failure no window is created, so the message has no parent.
    if (Status s = ctx.session->openConnection(); !s) {
        editor::refuse(ctx, nullptr, s);
        return;
    }
    showTracked(new QualityWindow(ctx));
}

} // namespace windows
} // namespace tessarin
