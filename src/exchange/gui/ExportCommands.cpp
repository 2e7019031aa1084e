// The menu "数据输出": the items of "手动导出统计结果到Excel" and
// "一键导出所有表". The questions are asked here; the workbooks are written by
// the core (exchange/TableExport.h, exchange/GroupExport.h).
#include "exchange/gui/ExportCommands.h"

#include "exchange/ExportAllCatalogue.h"
#include "exchange/GroupExport.h"
#include "exchange/OfficeVersion.h"
#include "store/Session.h"
#include "ui/DialogService.h"
#include "ui/Windows.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProgressDialog>

namespace tessarin {

namespace {

bool openWithDesktop(const QUrl &url)
{
    return QDesktopServices::openUrl(url);
}

FolderOpener &folderOpener()
{
    static FolderOpener opener = openWithDesktop;
    return opener;
}

// A progress bar that appears when an export takes longer than a moment. Its
// button stops the export; a file that was there stays as it was.
void setUpExportProgress(QProgressDialog &dialog)
{
    dialog.setObjectName(QStringLiteral("exportProgress"));
    dialog.setWindowTitle(QStringLiteral("数据导出"));
    dialog.setCancelButtonText(QStringLiteral("停止"));
    dialog.setWindowModality(Qt::WindowModal);
    dialog.setMinimumDuration(400);
    dialog.setAutoClose(false);
    dialog.setAutoReset(false);
}

// The progress of one workbook.
class ExportProgressDialog
{
  public:
    explicit ExportProgressDialog(QWidget *parent)
        : m_dialog(parent)
    {
        setUpExportProgress(m_dialog);
    }

    ExportProgressFn callback()
    {
        return [this](const ExportProgress &p) {
            const QString label = QStringLiteral("正在导出“%1”……").arg(p.sheet);
            if (m_dialog.labelText() != label)
                m_dialog.setLabelText(label);
            m_dialog.setMaximum(int(std::min<qint64>(p.total, INT_MAX)));
            // A window-modal dialog handles pending events here, so the stop
            // button is heard.
            m_dialog.setValue(int(std::min<qint64>(p.done, INT_MAX)));
            return !m_dialog.wasCanceled();
        };
    }

  private:
    QProgressDialog m_dialog;
};

// The progress of the export of all tables: the workbooks being written and
// how far all of them have come. Its button stops every workbook being written.
class ExportAllProgressDialog
{
  public:
    explicit ExportAllProgressDialog(QWidget *parent)
        : m_dialog(parent)
    {
        setUpExportProgress(m_dialog);
    }

    ParallelExportPoll callback()
    {
        return [this](const ParallelExportProgress &p) {
            const QString label = QStringLiteral("正在导出 %1 个工作簿（已完成 %2 个）：%3")
                                      .arg(p.workbooks)
                                      .arg(p.finished)
                                      .arg(p.writing.join(QStringLiteral("、")));
            if (m_dialog.labelText() != label)
                m_dialog.setLabelText(label);
            m_dialog.setMaximum(p.workbooks * 1000);
            m_dialog.setValue(p.permille); // handles pending events: the stop button is heard
            return !m_dialog.wasCanceled();
        };
    }

  private:
    QProgressDialog m_dialog;
};

void tell(const AppContext &ctx, QWidget *parent, const QString &text, const QString &title = QStringLiteral("提示！"))
{
    ctx.dialogs->show(parent, {text, DialogService::Icon::Information, title, DialogService::Buttons::Ok});
}

void showFailure(const AppContext &ctx, QWidget *parent, const QString &text)
{
    ctx.dialogs->show(
        parent, {text, DialogService::Icon::Critical, QStringLiteral("错误提示信息"), DialogService::Buttons::Ok});
}

// Shows what an export that did not write its file has to say; false then.
bool reportUnwritten(const AppContext &ctx, QWidget *parent, const ExportResult &result)
{
    switch (result.outcome) {
    case ExportResult::Outcome::Written:
        return true;
    case ExportResult::Outcome::NoData:
        tell(ctx, parent, result.message);
        break;
    case ExportResult::Outcome::Failed:
        showFailure(ctx, parent, result.message);
        break;
    case ExportResult::Outcome::Stopped: // the user's own choice: nothing to say
        break;
    }
    return false;
}

} // namespace

void setExportFolderOpener(FolderOpener opener)
{
    folderOpener() = opener ? std::move(opener) : FolderOpener(openWithDesktop);
}

void openExportFolder(const QString &folder)
{
    folderOpener()(QUrl::fromLocalFile(QFileInfo(folder).absoluteFilePath()));
}

namespace windows {

void runTableExport(const AppContext &ctx, QWidget *parent, const QString &menuItem)
{
    const TableExportItem *item = findTableExportItem(menuItem);
    if (!item)
        return;
    Session &session = *ctx.session;
    (void)session.loadSubjects();
    // A single table is looked at before the file is asked for; the
    // per-subject exports find a subject without rows only while writing.
    if (session.subjects().isEmpty() ||
        (item->procedure == TableExportItem::Procedure::Table && !tableHasRows(session.db(), item->table))) {
        tell(ctx, parent, noExportDataMessage());
        return;
    }
    const WorkbookExtension kind = workbookExtensionFor(GetInstalledOfficeVersion());
    const QString path = ctx.dialogs->saveFile(
        parent, {QStringLiteral("请选择要保存Excel文件的位置！"), item->title + kind.extension, kind.filter});
    if (path.isEmpty())
        return;
    if (QFileInfo::exists(path) &&
        ctx.dialogs->show(parent, DialogService::replaceQuestion(path)) != DialogService::Answer::Yes)
        return;

    ExportResult result;
    {
        ExportProgressDialog progress(parent);
        result = exportTableItem(session.db(), session.subjects(), *item, path, progress.callback());
    }
    if (!reportUnwritten(ctx, parent, result))
        return;
    ctx.dialogs->show(parent, {QStringLiteral("数据成功导出，文件已经保存到：\r\n\r\n") +
                                   QDir::toNativeSeparators(path) + QStringLiteral("！"),
                               DialogService::Icon::None, QStringLiteral("数据导出完成!"), DialogService::Buttons::Ok});
}

void runExportAll(const AppContext &ctx, QWidget *parent)
{
    Session &session = *ctx.session;
    (void)session.loadSubjects();
    if (session.subjects().isEmpty()) {
        tell(ctx, parent, noSubjectsToExportMessage());
        return;
    }
    const QString folder = ctx.dialogs->chooseFolder(parent, QStringLiteral("请选择或新建保存导出数据的文件夹。"));
    if (folder.isEmpty())
        return;
    if (isRootFolder(folder)) {
        tell(ctx, parent, rootFolderMessage(), rootFolderTitle());
        return;
    }
    if (Status s = checkExportFolder(folder); !s) {
        showFailure(ctx, parent, s.message());
        return;
    }

    const QString extension = workbookExtensionFor(GetInstalledOfficeVersion()).extension;
    const QList<WorkbookJob> jobs = exportAllJobs(session.db(), session.subjects(), folder, extension);
    // Every question is asked before the first workbook is begun: the
    // workbooks are then written side by side.
    QList<WorkbookJob> toWrite;
    for (const WorkbookJob &job : std::as_const(jobs)) {
        if (!QFileInfo::exists(job.path) ||
            ctx.dialogs->show(parent, DialogService::replaceQuestion(job.path, DialogService::Buttons::OkCancel)) ==
                DialogService::Answer::Ok)
            toWrite << job;
    }

    QList<ExportResult> results;
    {
        ExportAllProgressDialog progress(parent);
        results = writeWorkbooksInParallel(toWrite,
                                           readOnlyConnections(session.databasePath(), session.settings().databaseKey),
                                           exportThreadCount(), progress.callback());
    }
    // What the workbooks that were not written have to say, in their order;
    // a stop ends the export without the final question.
    bool stopped = false;
    for (const ExportResult &result : std::as_const(results)) {
        stopped = stopped || result.outcome == ExportResult::Outcome::Stopped;
        reportUnwritten(ctx, parent, result);
    }
    if (stopped)
        return;

    if (ctx.dialogs->show(parent, {QStringLiteral("所有数据导出完成！是否打开所在文件夹查看？"),
                                   DialogService::Icon::Information, QStringLiteral("导出结果提示"),
                                   DialogService::Buttons::YesNo}) == DialogService::Answer::Yes)
        openExportFolder(folder);
}

} // namespace windows

} // namespace tessarin
