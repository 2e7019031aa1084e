// The whole-file operations of the "系统设置" menu: the questions and file
// dialogs around the store's re-initialisation, backup, restore and compaction.
#include "store/Maintenance.h"
#include "store/Session.h"
#include "ui/DialogService.h"
#include "ui/Windows.h"

#include <QDir>
#include <QFileInfo>

namespace tessarin::windows {

namespace {

// Shared by the backup, restore and compaction dialogs, so the three offer the same kind of file.
const QString DataFilter = QStringLiteral("(data)*.dat|*.dat");

void reportSuccess(const AppContext &ctx, QWidget *parent, const QString &text)
{
    ctx.dialogs->show(parent,
                      {text, DialogService::Icon::Information, QStringLiteral("提示！"), DialogService::Buttons::Ok});
}

// Shows the store's message unchanged, so the wording a user reads on failure is decided where the
// Status is made.
void reportFailure(const AppContext &ctx, QWidget *parent, const Status &status)
{
    ctx.dialogs->show(
        parent, {status.message(), DialogService::Icon::Warning, QStringLiteral("提示！"), DialogService::Buttons::Ok});
}

// The overwrite question of backup and compaction; true when the user lets the
// chosen file be replaced (or there is none yet).
bool mayReplace(const AppContext &ctx, QWidget *parent, const QString &path)
{
    // The store's check comes before the overwrite question, so the user is not asked to replace a
    // file that would be refused anyway.
    if (Status s = checkCopyTarget(*ctx.session, path); !s) {
        reportFailure(ctx, parent, s);
        return false;
    }
    if (!QFileInfo::exists(path))
        return true;
    // Only an explicit Yes lets the file be replaced; every other answer makes the caller stop
    // without a message.
    return ctx.dialogs->show(parent, DialogService::replaceQuestion(path)) == DialogService::Answer::Yes;
}

} // namespace

// The question comes before the session is touched, so any answer but Yes leaves the data as it
// was.
void runReinitialize(const AppContext &ctx, QWidget *parent)
{
    if (ctx.dialogs->show(parent, {QStringLiteral("  这样会清空系统内所有录入的数据！你确定初始化系统吗？"),
                                   DialogService::Icon::Question, QStringLiteral("温馨提示"),
                                   DialogService::Buttons::YesNo}) != DialogService::Answer::Yes)
        return;
    if (Status s = reinitializeDatabase(*ctx.session); !s) {
        reportFailure(ctx, parent, s);
        return;
    }
    reportSuccess(ctx, parent, QStringLiteral("系统初始化完成！"));
}

void runBackup(const AppContext &ctx, QWidget *parent)
{
    const QString target = ctx.dialogs->openFile(
        parent, {QStringLiteral("请选择源文件保存的位置和输入文件名！"), QStringLiteral("data.dat"), DataFilter});
    // An empty path means no file was chosen. Testing it first keeps mayReplace from checking an
    // empty name and reporting an error for it.
    if (target.isEmpty() || !mayReplace(ctx, parent, target))
        return;
    if (Status s = backupDatabase(*ctx.session, target); !s) {
        reportFailure(ctx, parent, s);
        return;
    }
    reportSuccess(ctx, parent, QStringLiteral("数据库备份成功！"));
}

void runRestore(const AppContext &ctx, QWidget *parent)
{
    const QString source =
        ctx.dialogs->openFile(parent, {QStringLiteral("请选择源文件！"), QStringLiteral("data.dat"), DataFilter});
    if (source.isEmpty())
        return;
    // Filled by restoreDatabase with the path of the copy of the former database. If it stays
    // empty, the success message has one line instead of two.
    QString safetyCopy;
    if (Status s = restoreDatabase(*ctx.session, source, &safetyCopy); !s) {
        reportFailure(ctx, parent, s);
        return;
    }
    QStringList lines{QStringLiteral("数据库恢复成功！")};
    if (!safetyCopy.isEmpty())
        lines << QStringLiteral("还原前的数据库已另存为“%1”。").arg(QDir::toNativeSeparators(safetyCopy));
    reportSuccess(ctx, parent, DialogService::joinLines(lines));
}

// Follows the same steps as runBackup, but chooses the target with the save dialog and writes a
// compacted database there.
void runCompactCopy(const AppContext &ctx, QWidget *parent)
{
    const QString target = ctx.dialogs->saveFile(
        parent, {QStringLiteral("请选择要保存数据库文件的位置！"), QStringLiteral("Data.dat"), DataFilter});
    if (target.isEmpty() || !mayReplace(ctx, parent, target))
        return;
    if (Status s = compactDatabase(*ctx.session, target); !s) {
        reportFailure(ctx, parent, s);
        return;
    }
    reportSuccess(ctx, parent, QStringLiteral("数据库压缩成功！"));
}

} // namespace tessarin::windows
