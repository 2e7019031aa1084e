// The menu item "生成空表": the blank entry workbook through the save dialog.
#include "exchange/BlankWorkbook.h"
#include "store/Session.h"
#include "ui/DialogService.h"
#include "ui/Windows.h"

#include <QFileInfo>

namespace tessarin::windows {

void runCreateBlankWorkbook(const AppContext &ctx, QWidget *parent)
{
    (void)ctx.session->loadSubjects();
    if (ctx.session->subjects().isEmpty()) {
        askOpenSubjectSetup(ctx, parent);
        return;
    }
    // Always offered as .xls, whatever spreadsheet program is installed.
    const QString path = ctx.dialogs->saveFile(parent, {QStringLiteral("请选择要保存Excel文件的位置！"),
                                                        blankWorkbookFileName(), QStringLiteral("(Excel)*.xls|*.xls")});
    if (path.isEmpty())
        return;
    if (QFileInfo::exists(path) &&
        ctx.dialogs->show(parent, DialogService::replaceQuestion(path)) != DialogService::Answer::Yes)
        return;
    // The old file is replaced only once the new one is complete.
    if (Status s = writeBlankWorkbook(path, ctx.session->subjects()); !s) {
        ctx.dialogs->show(parent, {s.message(), DialogService::Icon::Critical, QStringLiteral("错误提示信息"),
                                   DialogService::Buttons::Ok});
        return;
    }
    ctx.dialogs->show(parent, {workbookSavedMessage(path), DialogService::Icon::None, QStringLiteral("OK!"),
                               DialogService::Buttons::Ok});
}

} // namespace tessarin::windows
