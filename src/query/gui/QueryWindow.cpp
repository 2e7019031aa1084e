/*
 * Runs the subject and school queries the user picks and lists their rows in a grid that can be
 * exported. Each query button packs its choices into a callable, runs it at once and keeps it if
 * it brought rows; when the session's results change, the kept callable runs again. Both ways end
 * in showResult, which alone puts rows into the grid. A replaced database drops the kept query and
 * empties the grid before the choice boxes are read afresh.
 */
#include "query/gui/QueryWindow.h"

#include "exchange/gui/GridExportAction.h"
#include "store/Session.h"
#include "ui/DataGrid.h"
#include "ui/DialogService.h"
#include "ui/EditorSupport.h"
#include "ui/GridColumnsView.h"
#include "ui/RecordSetModel.h"
#include "ui/WindowPlacement.h"
#include "ui/Windows.h"
#include "ui/WorkingGrid.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace tessarin {

using namespace editor;

namespace {

// These texts stand in the boxes until something is chosen; the query methods compare the current
// text with them to see that a choice is missing.
const QString ChooseSubject = QStringLiteral("请选择科目");
const QString ChooseItem = QStringLiteral("请选择查询项目");

} // namespace

QueryWindow::QueryWindow(const AppContext &ctx, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_ctx(ctx)
{
    setObjectName(QStringLiteral("Form9"));
    setWindowTitle(QStringLiteral("数据查询"));
    centreWhenFirstShown(this);
    // The controls have to exist before the connections and loadChoices below, whose slots refill
    // and hide them.
    buildControls();
    connect(m_ctx.session, &Session::databaseReplaced, this, &QueryWindow::onDatabaseReplaced);
    // A run may make or drop the 类别 of the totals before the query is repeated.
    connect(m_ctx.session, &Session::resultsChanged, this, &QueryWindow::loadCategories);
    // Qt calls slots in the order of their connection, so the categories are reloaded before this.
    // The repeated query still uses the category it was first asked with, as it holds its own copy
    // of the text.
    connect(m_ctx.session, &Session::resultsChanged, this, &QueryWindow::repeatQuery);
    loadChoices();
}

// showResult moves the rows into the model, so they are read back from there.
const RecordSet &QueryWindow::shownRows() const
{
    return m_model->recordSet();
}

void QueryWindow::buildControls()
{
    auto *subjectFrame = frame(this, "Frame2", QStringLiteral("单科查询"));
    m_subject = findBox(subjectFrame, "Combo1", ChooseSubject);
    m_subjectItem = findBox(subjectFrame, "Combo4", ChooseItem);
    m_subjectItem->setMinimumContentsLength(10);
    refill(m_subjectItem, subjectItemNames());
    auto *subjectQuery = button(subjectFrame, "Command10", QStringLiteral("查 询"));
    auto *subjectLayout = new QGridLayout(subjectFrame);
    subjectLayout->addWidget(label(subjectFrame, QStringLiteral("Label1"), QStringLiteral("科 目：")), 0, 0);
    subjectLayout->addWidget(m_subject, 0, 1);
    subjectLayout->addWidget(label(subjectFrame, QStringLiteral("Label4"), QStringLiteral("查询项目：")), 1, 0);
    subjectLayout->addWidget(m_subjectItem, 1, 1);
    subjectLayout->addWidget(subjectQuery, 0, 2, 2, 1);

    auto *schoolFrame = frame(this, "Frame1", QStringLiteral("学校班级个人查询"));
    m_school = findBox(schoolFrame, "Combo2", allChoice());
    m_class = findBox(schoolFrame, "Combo3", allChoice());
    m_schoolItem = findBox(schoolFrame, "Combo5", ChooseItem);
    refill(m_schoolItem, schoolItemNames());
    auto *schoolQuery = button(schoolFrame, "Command4", QStringLiteral("查询"));
    auto *schoolLayout = new QGridLayout(schoolFrame);
    schoolLayout->addWidget(label(schoolFrame, QStringLiteral("Label2"), QStringLiteral("学 校：")), 0, 0);
    schoolLayout->addWidget(m_school, 0, 1);
    schoolLayout->addWidget(label(schoolFrame, QStringLiteral("Label3"), QStringLiteral("班 级：")), 0, 2);
    schoolLayout->addWidget(m_class, 0, 3);
    schoolLayout->addWidget(label(schoolFrame, QStringLiteral("Label5"), QStringLiteral("查询项目：")), 1, 0);
    schoolLayout->addWidget(m_schoolItem, 1, 1, 1, 3);
    // The button spans three rows, the last of them the 类别 row, which is hidden when there are no
    // categories.
    schoolLayout->addWidget(schoolQuery, 0, 4, 3, 1);
    m_categoryLabel = label(schoolFrame, QStringLiteral("lblCategory"), QStringLiteral("类 别："));
    m_category = findBox(schoolFrame, "cmbCategory", allChoice());
    m_category->setToolTip(
        QStringLiteral("新高考考试：只看物理类或历史类的学生（个人总分名次）或该类别的平均分（校、班总分生均分）"));
    schoolLayout->addWidget(m_categoryLabel, 2, 0);
    schoolLayout->addWidget(m_category, 2, 1);

    m_model = new RecordSetModel(this);
    m_grid = createDataGrid(this, m_model);
    // The model can list its rows again without a query from this window; the caption, which is
    // made from the row count, then has to follow.
    connect(m_model, &RecordSetModel::listingRefreshed, this, &QueryWindow::onListingRefreshed);
    m_caption = label(this, QStringLiteral("DataGrid1Caption"), QString());
    m_caption->setAlignment(Qt::AlignCenter);
    m_categoryNote =
        label(this, QStringLiteral("lblCategoryNote"),
              QStringLiteral("新高考考试：总分是新高考总分，名次在类别内计算。校、班总分生均分和总分分数段人数把"
                             "物理类、历史类的学生合在一起；在“类别”中选一个类别，校、班总分生均分就显示"
                             "该类别的平均分和类别内的名次（取自类别统计表 Lbtjb）。"));
    m_categoryNote->setWordWrap(true);

    m_export = button(this, "Command5", QStringLiteral("导出查询结果到Excel"));
    m_export->setToolTip(QStringLiteral("将查询结果导出到Excel"));
    auto *exit = button(this, "Command8", QStringLiteral("退 出"));

    auto *frames = new QHBoxLayout;
    frames->addWidget(subjectFrame, 2);
    frames->addWidget(schoolFrame, 3);
    m_buttons = new QHBoxLayout;
    m_buttons->addStretch(1);
    m_buttons->addWidget(m_export);
    m_buttons->addWidget(exit);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(frames);
    layout->addWidget(m_categoryNote);
    layout->addWidget(m_caption);
    layout->addWidget(m_grid, 1);
    layout->addLayout(m_buttons);
    resize(960, 620);

    connect(subjectQuery, &QPushButton::clicked, this, &QueryWindow::querySubject);
    connect(schoolQuery, &QPushButton::clicked, this, &QueryWindow::querySchool);
    connect(m_schoolItem, &QComboBox::currentTextChanged, this, &QueryWindow::onSchoolItemChanged);
    // The classes depend on the school chosen, so they are read when the box gets the focus and
    // not at each change of school.
    onFocusIn(m_class, [this] { fillClassList(); });
    connect(m_export, &QPushButton::clicked, this, &QueryWindow::exportGrid);
    connect(exit, &QPushButton::clicked, this, &QWidget::close);

    // The same results as charts.
    auto *charts = button(this, "cmdCharts", QStringLiteral("图表分析"));
    // Index 0 is the stretch, so 图表分析 goes to 1 and 质量分析 to 2, both before the export and exit
    // buttons.
    m_buttons->insertWidget(1, charts);
    connect(charts, &QPushButton::clicked, this, [this] { windows::openCharts(m_ctx); });

    // Spread, difficulty, standard scores and admission lines.
    auto *quality = button(this, "cmdQuality", QStringLiteral("质量分析"));
    m_buttons->insertWidget(2, quality);
    connect(quality, &QPushButton::clicked, this, [this] { windows::openQuality(m_ctx); });
}

// Subjects come first, because the school choices are queried with the session's subjects. A step
// that fails is reported and the rest still runs, so one failed read does not leave the other
// boxes unfilled.
void QueryWindow::loadChoices()
{
    Session &session = *m_ctx.session;
    if (Status s = session.loadSubjects(); !s)
        refuse(m_ctx, this, s);
    QStringList subjects{allChoice()};
    for (const Subject &subject : session.subjects())
        subjects << subject.name;
    refill(m_subject, subjects);
    QStringList schools;
    if (Status s = querySchoolChoices(session.db(), session.subjects(), &schools); !s)
        refuse(m_ctx, this, s);
    // Without subjects the school list stays empty, "全部" included.
    refill(m_school, session.subjects().isEmpty() ? QStringList() : QStringList{allChoice()} + schools);
    loadCategories();
}

// The presence of any category decides whether label, box and note are shown. Without one the box
// still holds 全部, but querySchool ignores it while it is hidden. Runs at each change of results as
// well as from loadChoices.
void QueryWindow::loadCategories()
{
    QStringList categories;
    if (Status s = queryCategoryChoices(m_ctx.session->db(), &categories); !s)
        refuse(m_ctx, this, s);
    const bool gaokao = !categories.isEmpty();
    refill(m_category, gaokao ? QStringList{allChoice()} + categories : QStringList{allChoice()});
    m_categoryLabel->setVisible(gaokao);
    m_category->setVisible(gaokao);
    m_categoryNote->setVisible(gaokao);
}

void QueryWindow::fillClassList()
{
    QStringList classes;
    if (Status s = queryClassChoices(m_ctx.session->db(), m_school->currentText(), &classes); !s)
        refuse(m_ctx, this, s);
    refill(m_class, QStringList{allChoice()} + classes);
}

void QueryWindow::onSchoolItemChanged()
{
    const std::optional<QueryItem> item = schoolItemNamed(m_schoolItem->currentText());
    // A text that names no item leaves both boxes enabled; they are disabled only for an item
    // known not to use them.
    m_class->setEnabled(!item || usesClass(*item));
    m_category->setEnabled(!item || usesCategory(*item));
}

// Refuses the two placeholder texts, subject first, then runs the query for the chosen item and
// hands whatever came back to showResult, which also reports errors.
void QueryWindow::querySubject()
{
    auto tell = [this](const QString &text) {
        m_ctx.dialogs->show(this, {text, DialogService::Icon::None, QString(), DialogService::Buttons::Ok});
    };
    const QString subject = m_subject->currentText();
    if (subject == ChooseSubject) {
        tell(QStringLiteral("请选择科目！"));
        return;
    }
    if (m_subjectItem->currentText() == ChooseItem) {
        tell(QStringLiteral("请选择查询项目！"));
        return;
    }
    // A text that names no item does nothing.
    const std::optional<QueryItem> item = subjectItemNamed(m_subjectItem->currentText());
    if (!item)
        return;
    Session &session = *m_ctx.session;
    // The callable outlives this method in m_shownQuery, so item and subject are copied and later
    // changes in the boxes do not alter what is repeated. The session is held by reference and
    // must outlive the window. The item is handed back through `asked`, because repeatQuery does
    // not know which item it repeats.
    const auto query = [&session, item = *item, subject](QueryItem *asked, QueryResult *result) {
        *asked = item;
        // The subjects are read from the session at each run, so a repeat works with the list as
        // it is then.
        return runSubjectQuery(session.db(), session.subjects(), item, subject, result);
    };
    QueryItem asked;
    QueryResult result;
    const Status status = query(&asked, &result);
    // A failed or empty query does not replace the kept one: the earlier rows are still in the
    // grid, and theirs is the query to repeat.
    if (status && result.outcome == QueryResult::Outcome::Rows)
        m_shownQuery = query;
    showResult(*item, status, std::move(result));
}

// The school counterpart of querySubject. The category is passed on only if its box is not hidden;
// isVisibleTo(this) asks that relative to the window, so the answer does not depend on whether the
// window itself is on screen.
void QueryWindow::querySchool()
{
    if (m_schoolItem->currentText() == ChooseItem) {
        m_ctx.dialogs->show(this, {QStringLiteral("请选择查询项目！"), DialogService::Icon::Information,
                                   QStringLiteral("查询提示"), DialogService::Buttons::Ok});
        return;
    }
    const std::optional<QueryItem> item = schoolItemNamed(m_schoolItem->currentText());
    if (!item)
        return;
    Session &session = *m_ctx.session;
    // The 类别 counts only where it is shown and the item has it.
    const QString category =
        m_category->isVisibleTo(this) && usesCategory(*item) ? m_category->currentText() : QString();
    // School, class and category are copied as texts when the button is pressed, for the same
    // reason as the subject in querySubject.
    const auto query = [&session, item = *item,
                        where = SchoolClassChoice{m_school->currentText(), m_class->currentText(), category}](
                           QueryItem *asked, QueryResult *result) {
        *asked = item;
        return runSchoolQuery(session.db(), session.subjects(), item, where, result);
    };
    QueryItem asked;
    QueryResult result;
    const Status status = query(&asked, &result);
    if (status && result.outcome == QueryResult::Outcome::Rows)
        m_shownQuery = query;
    showResult(*item, status, std::move(result));
}

// Runs the kept query again after the results changed. Rows go through showResult like a fresh
// query; anything else empties the grid without a dialog, since the user did not ask for this run.
void QueryWindow::repeatQuery()
{
    // Nothing has been listed yet, or there is no open database to ask.
    if (!m_shownQuery || !m_ctx.session->isOpen())
        return;
    QueryItem item;
    QueryResult result;
    if (const Status status = m_shownQuery(&item, &result); status && result.outcome == QueryResult::Outcome::Rows) {
        showResult(item, status, std::move(result));
        return;
    }
    // The results it showed are gone (an item that failed, a removed subject).
    m_shownQuery = nullptr;
    // With the kept query dropped as well, the next change of results does not run it in vain; the
    // user has to press a query button again.
    m_model->setRecordSet(RecordSet());
    m_caption->clear();
    m_export->setEnabled(false);
}

// Only the outcome Rows reaches the grid and the caption. An error or any other outcome ends in a
// message, with the earlier rows left on show.
void QueryWindow::showResult(QueryItem item, const Status &status, QueryResult result)
{
    if (!status) {
        refuse(m_ctx, this, status);
        return;
    }
    const auto noData = [this] {
        m_ctx.dialogs->show(this, {noDataMessage(), DialogService::Icon::None, QString(), DialogService::Buttons::Ok});
    };
    switch (result.outcome) {
    case QueryResult::Outcome::SubjectNeeded:
        m_ctx.dialogs->show(this, {specificSubjectMessage(), DialogService::Icon::Warning, QStringLiteral("提示"),
                                   DialogService::Buttons::Ok});
        return;
    case QueryResult::Outcome::NothingToRead:
        // Nothing was read: the export button stays as it was.
        noData();
        return;
    case QueryResult::Outcome::NoRows:
        // The rows in the grid are not those of the query just asked, so they cannot be exported
        // until a query brings rows again.
        m_export->setEnabled(false);
        noData();
        return;
    case QueryResult::Outcome::Rows:
        break;
    }
    // Counted before the rows are moved into the model, as they cannot be relied on in `result`
    // afterwards.
    const int rows = result.rows.rowCount();
    m_model->setKeyedRows(m_ctx.session->db(), std::move(result.rows));
    m_grid->setCurrentIndex(m_model->index(0, 0));
    // Sets every column and not just the first: if the previous item hid column 0 and this one
    // does not, it has to be shown again.
    for (int column = 0; column < m_model->columnCount(); ++column)
        m_grid->setColumnHidden(column, column == 0 && hidesFirstColumn(item));
    // The grid keeps its own width; only the columns are sized.
    fitGridColumns(m_grid, *m_model);
    m_caption->setText(resultCaption(item, rows));
    m_export->setEnabled(true);
    // Kept for onListingRefreshed, which is told only a row count and needs the item for the
    // caption.
    m_shownItem = item;
}

// A negative count clears the caption, while 0 still gets one for the item shown last.
void QueryWindow::onListingRefreshed(int rows)
{
    // An analysis run rebuilt the table on show: the grid lists it afresh.
    if (rows < 0)
        m_caption->clear();
    else
        m_caption->setText(resultCaption(m_shownItem, rows));
}

void QueryWindow::exportGrid()
{
    exportGridToWorkbook(m_ctx, this, m_grid, QStringLiteral("查询结果"));
}

// The kept query goes first, so that a later change of results cannot bring back a question put to
// the replaced file.
void QueryWindow::onDatabaseReplaced()
{
    // Rows of the replaced file are not shown any longer.
    m_shownQuery = nullptr;
    m_model->setRecordSet(RecordSet());
    m_caption->clear();
    // Without an open database there are no choices to offer, so the window closes instead of
    // reloading them.
    if (!m_ctx.session->isOpen()) {
        close();
        return;
    }
    loadChoices();
}

namespace windows {

// Keeps to one query window: an open one is raised, found by the object name the constructor sets,
// so the two names must stay the same.
void openQuery(const AppContext &ctx)
{
    if (raiseOpen(QStringLiteral("Form9")))
        return;
    // The connection has to be open before the window is made, because its constructor already
    // reads subjects, schools and categories. If it fails, the error is reported without a parent
    // window and nothing is opened.
    if (Status s = ctx.session->openConnection(); !s) {
        editor::refuse(ctx, nullptr, s);
        return;
    }
    showTracked(new QueryWindow(ctx));
}

} // namespace windows
} // namespace tessarin
