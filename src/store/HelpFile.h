#pragma once

#include <QString>

namespace tessarin {

// The file the help menu opens: help.chm in the data folder when it is there,
// else the guide shipped next to the program (help.html); empty when neither
// exists (then nothing is opened and nothing is said).
QString helpFileToOpen(const QString &dataDir, const QString &programDir);

} // namespace tessarin
