// The menu item "为各校生成成绩包": the folder, the question before writing
// into school folders that exist, the progress with 停止 and the end message.
// The packages are written by packages/gui/SchoolPackages.h.
#include "exchange/GroupExport.h"
#include "exchange/gui/ExportCommands.h"
#include "packages/PackageFolders.h"
#include "packages/gui/SchoolPackages.h"
#include "store/Session.h"
#include "ui/DialogService.h"
#include "ui/Windows.h"

#include <QProgressDialog>

namespace tessarin {

namespace {

// Shows the step of the package run; its button stops the run after the file
// being written, which is then not saved.
class PackageProgressDialog
{
  public:
    explicit PackageProgressDialog(QWidget *parent)
        : m_dialog(parent)
    {
        m_dialog.setObjectName(QStringLiteral("packageProgress"));
        m_dialog.setWindowTitle(QStringLiteral("为各校生成成绩包"));
        m_dialog.setCancelButtonText(QStringLiteral("停止"));
        m_dialog.setWindowModality(Qt::WindowModal);
        m_dialog.setMinimumDuration(300);
        // Left on, these two would reset and hide the dialog by itself once its value reached the
        // maximum; here it stays until it is destroyed.
        m_dialog.setAutoClose(false);
        m_dialog.setAutoReset(false);
    }

    // The returned function holds a pointer to this object, so it must not be called after the
    // dialog is gone.
    PackageProgressFn callback()
    {
        return [this](int step, int steps, const QString &text) {
            // While only workbooks are left, the same text arrives again at each poll; an
            // unchanged label is not set anew.
            if (m_dialog.labelText() != text)
                m_dialog.setLabelText(text);
            // The maximum comes first so that the value below is measured against the right range.
            m_dialog.setMaximum(steps);
            // A window-modal dialog handles pending events here, so the stop
            // button is heard.
            m_dialog.setValue(step - 1);
            return !m_dialog.wasCanceled();
        };
    }

  private:
    QProgressDialog m_dialog;
};

void tell(const AppContext &ctx, QWidget *parent, const QString &text, DialogService::Icon icon,
          const QString &title = QStringLiteral("提示！"))
{
    ctx.dialogs->show(parent, {text, icon, title, DialogService::Buttons::Ok});
}

} // namespace

namespace windows {

// Settles everything that needs no writing first: connection, subjects, schools, then the folder
// and the consent to overwrite. Each of these can end the command with nothing written. After the
// run exactly one of three endings is shown: failure, stopped or done.
void runSchoolPackages(const AppContext &ctx, QWidget *parent)
{
    Session &session = *ctx.session;
    if (Status s = session.openConnection(); !s) {
        tell(ctx, parent, s.message(), DialogService::Icon::Critical, QStringLiteral("对不起！"));
        return;
    }
    (void)session.loadSubjects();
    if (session.subjects().isEmpty()) {
        tell(ctx, parent, noSubjectsToExportMessage(), DialogService::Icon::Information);
        return;
    }
    QStringList schools;
    QStringList names;
    // Loaded here for the folder names, which the question about existing folders needs;
    // writeSchoolPackages() loads the list again for itself.
    if (Status s = loadPackageSchools(session.db(), &schools, &names); !s) {
        tell(ctx, parent, s.message(), DialogService::Icon::Information);
        return;
    }
    const QString folder = ctx.dialogs->chooseFolder(parent, QStringLiteral("请选择或新建保存各校成绩包的文件夹。"));
    // An empty path means no folder was chosen, so the command ends without a message.
    if (folder.isEmpty())
        return;
    if (isRootFolder(folder)) {
        tell(ctx, parent, rootFolderMessage(), DialogService::Icon::Information, rootFolderTitle());
        return;
    }
    if (const QStringList existing = existingPackageFolders(folder, names); !existing.isEmpty()) {
        const QString question =
            DialogService::joinLines({existingFoldersText(folder, existing) + QStringLiteral("。"),
                                      QStringLiteral("是否覆盖其中的成绩包文件？（文件夹里的其他文件不受影响）")});
        // Anything but a Yes ends the command before a file is touched.
        if (ctx.dialogs->show(parent, {question, DialogService::Icon::Question, QStringLiteral("温馨提示"),
                                       DialogService::Buttons::YesNo}) != DialogService::Answer::Yes)
            return;
    }

    PackageSummary summary;
    Status status;
    {
        // The inner block destroys the progress dialog before a message is shown, so the two never
        // stand on screen together.
        PackageProgressDialog progress(parent);
        status = writeSchoolPackages(session, folder, progress.callback(), &summary);
    }
    // Must be tested before the outcome: when a report fails, the workbook thread is stopped too,
    // so the summary says Stopped although the run ended in an error.
    if (!status) {
        tell(ctx, parent,
             DialogService::joinLines(
                 {status.message(),
                  QStringLiteral("已经完成 %1 所学校的成绩包（%2 个文件）。").arg(summary.schools).arg(summary.files)}),
             DialogService::Icon::Critical, QStringLiteral("错误提示信息"));
        return;
    }
    if (summary.outcome == PackageSummary::Outcome::Stopped) {
        tell(ctx, parent,
             QStringLiteral("已停止：完成了 %1 所学校的成绩包（%2 个文件），正在生成的文件没有保存。")
                 .arg(summary.schools)
                 .arg(summary.files),
             DialogService::Icon::Information);
        return;
    }
    // Reached only by a full run; result tables that were missing do not count as a failure but
    // are passed on to be named in this message.
    const QString done =
        DialogService::joinLines({packagesDoneMessage(folder, summary.schools, summary.files, summary.missing),
                                  QStringLiteral("是否打开所在文件夹查看？")});
    if (ctx.dialogs->show(parent, {done, DialogService::Icon::Information, QStringLiteral("提示！"),
                                   DialogService::Buttons::YesNo}) == DialogService::Answer::Yes)
        openExportFolder(folder);
}

} // namespace windows

} // namespace tessarin
