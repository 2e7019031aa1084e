#pragma once

#include <QUrl>

#include <functional>

namespace tessarin {

// Opens the export folder in the desktop's file browser ("是否打开所在文件夹查看？").
// Tests replace it so that no browser starts; the default is
// QDesktopServices::openUrl, which an empty opener puts back.
using FolderOpener = std::function<bool(const QUrl &)>;
void setExportFolderOpener(FolderOpener opener);
// Opens a folder of exported files through that opener.
void openExportFolder(const QString &folder);

} // namespace tessarin
