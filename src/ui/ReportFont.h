#pragma once

#include "store/Status.h"

#include <QString>
#include <QStringList>

namespace tessarin {

// The one font reports, charts and chart pictures are drawn in, on every
// system: WenQuanYi Micro Hei, whose file the program carries (wqy-microhei.ttc
// in the fonts folder beside the program; on Linux also the system's own
// copy). Drawn in the same font file, a report has the same pages and line
// breaks wherever it is printed, and the PDF embeds that font. The windows
// keep the system's interface font (ui/ChineseFont.h).

// The environment variable that names the one folder to look in instead.
inline constexpr const char *ReportFontFolderVariable = "TESSARIN_FONT_DIR";

// Looks for the font file and registers it with Qt on the first call (a
// QGuiApplication must exist; both programs call it when they start), then
// gives the same answer: success, or the Chinese message that says no file
// could be drawn. A report or picture is refused before any file is begun.
Status useReportFont();

// The family registered; empty when there is none.
QString reportFontFamily();

// The folders the font file is looked for in, in order.
QStringList reportFontFolders();

// Forgets the font registered, so that the next call looks again (after the
// folder variable changed).
void forgetReportFont();

} // namespace tessarin
