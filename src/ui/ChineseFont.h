#pragma once

#include <QFont>

namespace tessarin {

// `base` drawn in the system's Chinese fonts (platform/SystemFonts.h), the
// preferred first: the windows' interface font. Charts, pictures and reports
// put the font the program carries before these (ui/ReportFont.h).
QFont chineseFont(const QFont &base = QFont());

} // namespace tessarin
