#pragma once

#include <QFont>

namespace tessarin {

// `base` drawn in the system's Chinese fonts (platform/SystemFonts.h), the
// preferred first: the windows, the charts and the PDF report all use it, so
// that a report embeds the font its charts and tables were measured with.
QFont chineseFont(const QFont &base = QFont());

} // namespace tessarin
