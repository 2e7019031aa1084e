/*
 * Tests the possible help files in order of preference and returns the first one that exists.
 */
#include "store/HelpFile.h"

#include <QDir>
#include <QFileInfo>

namespace tessarin {

QString helpFileToOpen(const QString &dataDir, const QString &programDir)
{
    const QString candidates[] = {QDir(dataDir).filePath(QStringLiteral("help.chm")),
                                  QDir(programDir).filePath(QStringLiteral("help.html"))};
    for (const QString &path : candidates) {
        // A folder of that name does not count.
        if (QFileInfo(path).isFile())
            return path;
    }
    return {};
}

} // namespace tessarin
