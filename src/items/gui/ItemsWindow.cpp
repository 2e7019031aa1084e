/*
 * Edits one subject's items as text in a grid and hands that text to the core for checking and
 * storing. The subject box decides what the rest works on: changing it runs loadItems(), which
 * rebuilds the grid from the database and writes the status line. Added, changed and deleted rows
 * live in the grid until saveItems() reads the cells back. Saving and importing settings both ask
 * mayReplaceScores() first and end in loadItems(), while the score import leaves the grid as it
 * is.
 */
#include "items/gui/ItemsWindow.h"

#include "exchange/BlankWorkbook.h"
#include "items/ItemScoreImport.h"
#include "items/ItemSettings.h"
#include "items/ItemTemplate.h"
#include "items/gui/ItemWindows.h"
#include "store/Database.h"
#include "store/Session.h"
#include "ui/DialogService.h"
#include "ui/EditorSupport.h"
#include "ui/FollowSession.h"
#include "ui/WindowPlacement.h"
#include "ui/Windows.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tessarin {

using namespace editor;

namespace {

const QStringList &gridColumns()
{
    static const QStringList columns{QStringLiteral("题号"), QStringLiteral("满分"),   QStringLiteral("题型"),
                                     QStringLiteral("答案"), QStringLiteral("漏选分"), QStringLiteral("知识点")};
    return columns;
}

const QString kWorkbookFilter = QStringLiteral("Excel 工作簿 (*.xls;*.xlsx)|*.xls;*.xlsx");

} // namespace

ItemsWindow::ItemsWindow(const AppContext &ctx, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_ctx(ctx)
{
    setObjectName(QStringLiteral("frmItems"));
    setWindowTitle(QStringLiteral("小题设置与小题分"));
    centreWhenFirstShown(this);
    buildControls();
    // Set up after buildControls() because the callback fills the subject box and the grid.
    // Subjects come first, since loadItems() takes its subject from the box, and loadItems() is
    // called here because loadSubjects() keeps the box from signalling the change.
    followSession(this, m_ctx.session, [this] {
        loadSubjects();
        loadItems();
    });
}

void ItemsWindow::buildControls()
{
    m_subject = new QComboBox(this);
    m_subject->setObjectName(QStringLiteral("cboSubject"));
    m_grid = new QTableWidget(0, int(gridColumns().size()), this);
    m_grid->setObjectName(QStringLiteral("grdItems"));
    m_grid->setHorizontalHeaderLabels(gridColumns());
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_add = button(this, "cmdAdd", QStringLiteral("添加小题"));
    m_delete = button(this, "cmdDelete", QStringLiteral("删除小题"));
    m_save = button(this, "cmdSave", QStringLiteral("保存设置"));
    m_importSettings = button(this, "cmdImportSettings", QStringLiteral("从工作簿导入设置"));
    m_template = button(this, "cmdTemplate", QStringLiteral("生成空白录入表"));
    m_importScores = button(this, "cmdImportScores", QStringLiteral("导入小题分"));
    auto *exit = button(this, "cmdExit", QStringLiteral("退 出"));
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("prgImport"));
    m_progress->setVisible(false);
    m_status = label(this, QStringLiteral("lblStatus"), QString());
    m_status->setWordWrap(true);

    auto *top = new QHBoxLayout;
    top->addWidget(label(this, QStringLiteral("Label1"), QStringLiteral("科 目：")));
    top->addWidget(m_subject, 1);
    top->addStretch(2);
    auto *edits = new QHBoxLayout;
    for (QPushButton *b : {m_add, m_delete, m_save, m_importSettings, m_template})
        edits->addWidget(b);
    edits->addStretch(1);
    auto *scores = new QHBoxLayout;
    scores->addWidget(m_importScores);
    scores->addWidget(m_progress, 1);
    scores->addWidget(exit);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_grid, 1);
    layout->addLayout(edits);
    layout->addWidget(m_status);
    layout->addLayout(scores);
    resize(820, 600);

    connect(m_subject, &QComboBox::currentTextChanged, this, &ItemsWindow::loadItems);
    connect(m_add, &QPushButton::clicked, this, &ItemsWindow::addItem);
    connect(m_delete, &QPushButton::clicked, this, &ItemsWindow::deleteItem);
    connect(m_save, &QPushButton::clicked, this, &ItemsWindow::saveItems);
    connect(m_importSettings, &QPushButton::clicked, this, &ItemsWindow::importSettings);
    connect(m_template, &QPushButton::clicked, this, &ItemsWindow::writeTemplate);
    connect(m_importScores, &QPushButton::clicked, this, &ItemsWindow::importScores);
    connect(exit, &QPushButton::clicked, this, &QWidget::close);
}

void ItemsWindow::loadSubjects()
{
    Session &session = *m_ctx.session;
    if (Status s = session.loadSubjects(); !s)
        refuse(m_ctx, this, s);
    QStringList names;
    for (const Subject &s : session.subjects())
        names << s.name;
    // Must be read before clear() empties the box. The blocker lasts to the end of the function,
    // so neither the refill nor setCurrentText() sets off loadItems() on a half-filled box.
    const QString shown = m_subject->currentText();
    const QSignalBlocker block(m_subject);
    m_subject->clear();
    m_subject->addItems(names);
    if (names.contains(shown))
        m_subject->setCurrentText(shown);
    // The handlers behind these buttons don't test for an empty subject themselves; switching the
    // buttons off keeps them from running without one.
    const bool any = !names.isEmpty();
    for (QPushButton *b : {m_add, m_delete, m_save, m_importSettings, m_template, m_importScores})
        b->setEnabled(any);
}

QString ItemsWindow::subject() const
{
    return m_subject->currentText();
}

void ItemsWindow::loadItems()
{
    // Cleared before anything can return early, so an empty subject or a failed load doesn't leave
    // another subject's items in the grid.
    m_grid->setRowCount(0);
    if (subject().isEmpty()) {
        m_status->setText(QStringLiteral("你还没有设置科目！"));
        return;
    }
    ItemSettingList items;
    if (Status s = loadItemSettings(m_ctx.session->db(), subject(), &items); !s) {
        refuse(m_ctx, this, s);
        return;
    }
    m_grid->setRowCount(int(items.size()));
    for (int r = 0; r < items.size(); ++r) {
        const ItemSetting &item = items[r];
        // The order follows gridColumns(), and addItem() and saveItems() rely on the same
        // positions. A partial score of zero becomes an empty cell.
        const QStringList values{item.number,
                                 tenthsText(item.fullTenths),
                                 item.objective ? objectiveTypeName() : subjectiveTypeName(),
                                 item.key,
                                 item.partialTenths ? tenthsText(item.partialTenths) : QString(),
                                 item.points.join(pointSeparator())};
        for (int c = 0; c < values.size(); ++c)
            m_grid->setItem(r, c, new QTableWidgetItem(values[c]));
    }
    showStatus();
}

void ItemsWindow::showStatus()
{
    Database &db = m_ctx.session->db();
    const QString scores =
        hasItemScores(db, subject()) ? QStringLiteral("已导入小题分") : QStringLiteral("还没有导入小题分");
    m_status->setText(QStringLiteral("科目“%1”：%2道小题，%3。").arg(subject()).arg(m_grid->rowCount()).arg(scores));
}

// Without stored scores there is nothing to lose, so it returns true without a question. Otherwise
// anything but Yes stops the caller. Nothing is cleared here, so it has to run before the call
// that replaces the settings.
bool ItemsWindow::mayReplaceScores()
{
    if (!hasItemScores(m_ctx.session->db(), subject()))
        return true;
    return m_ctx.dialogs->show(this, {QStringLiteral("新的小题设置将清除科目“%1”已导入的小题分，"
                                                     "之后需要重新导入小题分。要继续吗？")
                                          .arg(subject()),
                                      DialogService::Icon::Question, QStringLiteral("提示！"),
                                      DialogService::Buttons::YesNo}) == DialogService::Answer::Yes;
}

void ItemsWindow::addItem()
{
    const int row = m_grid->rowCount();
    m_grid->insertRow(row);
    // With 5 rows the new one has index 5 and is offered the number 6. The type starts as
    // subjective, and the cursor goes to column 1, the full mark, the first cell left blank.
    const QStringList values{QString::number(row + 1), QString(), subjectiveTypeName(), {}, {}, {}};
    for (int c = 0; c < values.size(); ++c)
        m_grid->setItem(row, c, new QTableWidgetItem(values[c]));
    m_grid->setCurrentCell(row, 1);
}

void ItemsWindow::deleteItem()
{
    // The current row is -1 when the grid has no current cell. Removing a row changes the grid
    // alone; the stored settings stay as they are until saveItems().
    const int row = m_grid->currentRow();
    if (row < 0)
        return;
    if (confirmDelete(m_ctx, this))
        m_grid->removeRow(row);
}

// Checks the whole grid before asking about the scores, and asks before writing, so a bad entry or
// a No leaves the database untouched.
void ItemsWindow::saveItems()
{
    QList<ItemSettingEntry> entries;
    for (int r = 0; r < m_grid->rowCount(); ++r) {
        const auto text = [&](int c) { return m_grid->item(r, c) ? m_grid->item(r, c)->text() : QString(); };
        entries.append({text(0), text(1), text(2), text(3), text(4), text(5)});
    }
    ItemSettingList items;
    if (Status s = parseItemSettings(entries, 1, &items); !s) {
        refuse(m_ctx, this, s);
        return;
    }
    if (!mayReplaceScores())
        return;
    QString warning;
    if (Status s = replaceItemSettings(m_ctx.session->db(), subject(), items, &warning); !s) {
        refuse(m_ctx, this, s);
        return;
    }
    notify(m_ctx, this,
           warning.isEmpty() ? QStringLiteral("小题设置已保存！")
                             : DialogService::joinLines({QStringLiteral("小题设置已保存！"), warning}));
    loadItems();
}

void ItemsWindow::importSettings()
{
    const QString path =
        m_ctx.dialogs->openFile(this, {QStringLiteral("选择小题设置工作簿"), QString(), kWorkbookFilter});
    // The order of the tests matters: a cancelled file dialog gives an empty path and ends here
    // without the question about the scores.
    if (path.isEmpty() || !mayReplaceScores())
        return;
    QString warning;
    int imported = 0;
    if (Status s = importItemSettings(m_ctx.session->db(), subject(), path, {}, &warning, &imported); !s) {
        refuse(m_ctx, this, s);
        return;
    }
    const QString done = QStringLiteral("科目“%1”的小题设置导入完毕，共%2题。").arg(subject()).arg(imported);
    notify(m_ctx, this, warning.isEmpty() ? done : DialogService::joinLines({done, warning}));
    loadItems();
}

// The core is given the database and the subject but not the grid, so rows not yet saved have no
// part in the workbook.
void ItemsWindow::writeTemplate()
{
    const QString path = m_ctx.dialogs->saveFile(
        this, {QStringLiteral("保存小题录入表"), QStringLiteral("%1小题录入表.xlsx").arg(subject()), kWorkbookFilter});
    if (path.isEmpty())
        return;
    if (Status s = writeItemTemplate(m_ctx.session->db(), subject(), path); !s) {
        refuse(m_ctx, this, s);
        return;
    }
    notify(m_ctx, this, workbookSavedMessage(path));
}

void ItemsWindow::importScores()
{
    const QString path =
        m_ctx.dialogs->openFile(this, {QStringLiteral("选择小题分工作簿"), QString(), kWorkbookFilter});
    if (path.isEmpty())
        return;
    m_progress->setVisible(true);
    m_progress->setRange(0, 1000); // the share of the sheet read
    m_progress->setValue(0);
    // Resets the text, because the callback of an earlier import left its row count in the format.
    m_progress->setFormat(QStringLiteral("%p%"));
    m_importScores->setEnabled(false);
    // Paints the empty bar before the import takes over the GUI thread. Clicks and keys are held
    // back here and in the callback, so they can't start another handler in the middle of the
    // import.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    ItemScoreCounts counts;
    const Status s = importItemScores(
        m_ctx.session->db(), subject(), path, {},
        [this](int rows, double share) {
            // A share of 0.25 sets 250 of 1000, which the bar shows as 25%. In the format, arg()
            // fills in %1 and leaves %p for the progress bar.
            m_progress->setValue(int(share * 1000));
            m_progress->setFormat(QStringLiteral("已检查 %1 行（%p%）").arg(rows));
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        },
        &counts);
    // Restored before the status is tested, so that a failed import also gives the button back.
    m_progress->setVisible(false);
    m_importScores->setEnabled(true);
    if (!s) {
        refuse(m_ctx, this, s);
        return;
    }
    const QString message = itemScoreImportMessage(subject(), counts);
    m_status->setText(message);
    notify(m_ctx, this, message);
}

namespace windows {

void openItems(const AppContext &ctx)
{
    // The name must match the object name set in the constructor, so that an open window is raised
    // instead of a second one built.
    if (raiseOpen(QStringLiteral("frmItems")))
        return;
    // Opened before the window is built, because its loading reads the database. On failure no
    // window appears and the message has no parent.
    if (Status s = ctx.session->openConnection(); !s) {
        editor::refuse(ctx, nullptr, s);
        return;
    }
    showTracked(new ItemsWindow(ctx));
}

} // namespace windows
} // namespace tessarin
