#pragma once

class QCoreApplication;

namespace tessarin {

// Loads Qt's own Chinese texts (qtbase_zh_CN: 是/否/取消, 保存, 文件名 …) into
// the application, so the standard buttons and file dialogs speak the
// program's language whatever the system's locale. Looked for beside the
// program first (a copied installation), then in Qt's translations folder.
// Call before the first window; false when no translation was found, and the
// standard texts stay English.
bool installChineseTranslations(QCoreApplication &app);

} // namespace tessarin
