/*
 * Lets the user pick a workbook and one of its sheets and hands both to importWorksheet. The table
 * is fixed when the window is built; it decides the suggested file name, whether the absence
 * checkbox is shown and which editor follows. Browsing stores the path and lists the sheets, and
 * the import reads both back from the window, asking about replacement and reporting progress
 * through callbacks while it runs. A finished import closes the window and opens the table's
 * editor, a cancelled one just closes it, and other outcomes leave it open for another try.
 */
#include "exchange/gui/ImportWindow.h"

#include "ui/DialogService.h"
#include "ui/Windows.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>

namespace tessarin {

ImportWindow::ImportWindow(const AppContext &ctx, ImportTable table, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_ctx(ctx)
    , m_table(table)
{
    setObjectName(QStringLiteral("Form4"));
    setWindowTitle(QStringLiteral("Excel数据导入"));

    m_pathLabel = new QLabel(QStringLiteral("Excel工作簿："), this);
    m_pathLabel->setObjectName(QStringLiteral("Label1"));
    m_path = new QLineEdit(QStringLiteral("Excel工作簿路径和名称"), this);
    m_path->setObjectName(QStringLiteral("Text1"));
    m_path->setReadOnly(true); // shown only: the import uses the browsed path
    m_browse = new QPushButton(QStringLiteral("浏　览"), this);
    m_browse->setObjectName(QStringLiteral("Command1"));
    m_browse->setToolTip(QStringLiteral("点击打开数据所在工作簿。"));
    m_sheetLabel = new QLabel(QStringLiteral("工作表："), this);
    m_sheetLabel->setObjectName(QStringLiteral("Label2"));
    m_sheets = new QListWidget(this);
    m_sheets->setObjectName(QStringLiteral("List1"));
    m_import = new QPushButton(QStringLiteral("导  入"), this);
    m_import->setObjectName(QStringLiteral("Command2"));
    m_quit = new QPushButton(QStringLiteral("退　出"), this);
    m_quit->setObjectName(QStringLiteral("Command3"));
    // Absence marks are a choice of the score import only, made anew each time.
    m_absent = new QCheckBox(absentChoiceCaption(), this);
    m_absent->setObjectName(QStringLiteral("chkAbsent"));
    m_absent->setToolTip(QStringLiteral("分数列中的空白单元格和“缺考”“缺”“缺席”“免考”“-”“—”“/”按缺考导入，"
                                        "成绩留空（不计入名次）；不勾选时遇到这样的单元格就停止导入。"));
    m_absent->setChecked(false);
    m_absent->setVisible(table == ImportTable::Scores);
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("ProgressBar1"));
    m_progress->hide();

    auto *grid = new QGridLayout(this);
    grid->addWidget(m_pathLabel, 0, 0);
    grid->addWidget(m_path, 0, 1);
    grid->addWidget(m_browse, 0, 2);
    grid->addWidget(m_sheetLabel, 1, 0, Qt::AlignTop);
    // Spans rows 1 and 2, so the import and quit buttons can stand one above the other beside the
    // list.
    grid->addWidget(m_sheets, 1, 1, 2, 1);
    grid->addWidget(m_import, 1, 2, Qt::AlignTop);
    grid->addWidget(m_quit, 2, 2, Qt::AlignTop);
    grid->addWidget(m_absent, 3, 1);
    grid->addWidget(m_progress, 4, 0, 1, 3);
    resize(560, 300);

    connect(m_browse, &QPushButton::clicked, this, &ImportWindow::browse);
    connect(m_import, &QPushButton::clicked, this, &ImportWindow::runImport);
    // The first click of the pair has already selected the item, so runImport finds it through
    // selectedItems and the signal's item argument can be dropped.
    connect(m_sheets, &QListWidget::itemDoubleClicked, this, &ImportWindow::runImport);
    connect(m_quit, &QPushButton::clicked, this, &QWidget::close);
}

void ImportWindow::browse()
{
    const QString path = m_ctx.dialogs->openFile(this, {QStringLiteral("请选择要导入的Excel文件！"),
                                                        importTitle(m_table) + QStringLiteral(".xls"),
                                                        QStringLiteral("Excel(*.xls;*.xlsx)|*.xls;*.xlsx")});
    // A cancelled dialog keeps the earlier path and its sheet list.
    if (path.isEmpty())
        return;
    m_workbookPath = path;
    m_path->setText(QDir::toNativeSeparators(path));
    // Cleared before the new workbook is read: if that fails, the list stays empty instead of
    // offering the previous file's sheets under the new path.
    m_sheets->clear();
    QStringList names;
    if (Status s = listWorkbookSheets(path, &names); !s) {
        m_ctx.dialogs->show(this,
                            {QStringLiteral("出错了！\r\n\r\n 错误描述：") + s.message(), DialogService::Icon::Critical,
                             QStringLiteral("错误提示信息"), DialogService::Buttons::Ok});
        return;
    }
    m_sheets->addItems(names);
}

void ImportWindow::runImport()
{
    ImportRequest request;
    request.table = m_table;
    request.workbookPath = m_workbookPath;
    // The table is tested as well as the box, so the choice cannot reach an import of subjects or
    // classes.
    request.absentAsEmpty = m_table == ImportTable::Scores && m_absent->isChecked();
    const QList<QListWidgetItem *> selected = m_sheets->selectedItems();
    // With no sheet selected the name goes on empty; importWorksheet has to deal with it.
    request.sheetName = selected.isEmpty() ? QString() : selected.first()->text();
    request.askReplace = [this] {
        switch (m_ctx.dialogs->show(this, {replaceQuestionText(), DialogService::Icon::Question,
                                           QStringLiteral("温馨提示"), DialogService::Buttons::YesNoCancel})) {
        case DialogService::Answer::Yes:
            return ReplaceAnswer::Replace;
        case DialogService::Answer::No:
            return ReplaceAnswer::Keep;
        // Anything but a clear yes or no, such as a dismissed question, cancels and so replaces
        // nothing.
        default:
            return ReplaceAnswer::Cancel;
        }
    };
    // The import blocks the window; the bar is painted as it moves.
    request.progress = [this](int done, int total) {
        // The maximum goes first because QProgressBar ignores a value outside its range: 150 of
        // 200 would be dropped while the maximum was still 100.
        m_progress->setMaximum(total);
        m_progress->setValue(done);
        m_progress->show();
        m_progress->repaint();
    };

    const ImportResult result = importWorksheet(*m_ctx.session, request);
    for (const ImportMessage &m : result.messages) {
        if (m.error)
            m_ctx.dialogs->show(this, {m.text, DialogService::Icon::Critical, QStringLiteral("错误提示信息"),
                                       DialogService::Buttons::Ok});
        else
            m_ctx.dialogs->show(
                this, {m.text, DialogService::Icon::Information, QStringLiteral("提示！"), DialogService::Buttons::Ok});
    }
    switch (result.outcome) {
    case ImportResult::Outcome::Imported:
        m_import->setEnabled(false);
        m_progress->hide();
        close();
        // Runs after close() yet still reads m_table and m_ctx: even a widget set to delete on
        // close is destroyed later, from the event loop.
        openEditor();
        break;
    case ImportResult::Outcome::Cancelled:
        close();
        break;
    default:
        m_progress->setValue(0);
        break;
    }
}

void ImportWindow::openEditor()
{
    switch (m_table) {
    case ImportTable::Subjects:
        windows::openSubjectSetup(m_ctx, false);
        break;
    case ImportTable::Classes:
        windows::openClassEditor(m_ctx);
        break;
    case ImportTable::Scores:
        windows::openScoreEditor(m_ctx);
        break;
    }
}

namespace windows {

// Any target other than subjects or classes opens the score import. The window has no parent
// widget, so it is placed by hand: with the active window centred at (800, 450), a 560 by 300
// window has its own centre at (279, 149) and moves to (521, 301). With no active window the
// position is left to the system.
void openImport(const AppContext &ctx, ImportTarget target)
{
    const ImportTable table = target == ImportTarget::Subjects  ? ImportTable::Subjects
                              : target == ImportTarget::Classes ? ImportTable::Classes
                                                                : ImportTable::Scores;
    auto *window = new ImportWindow(ctx, table);
    // Centred on the window it was opened from.
    if (QWidget *owner = QApplication::activeWindow())
        window->move(owner->geometry().center() - window->rect().center());
    showTracked(window);
}

} // namespace windows

} // namespace tessarin
