#include "exchange/GridExport.h"

#include "exchange/OfficeVersion.h"
#include "exchange/Workbook.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cmath>

namespace tessarin {

namespace {

// The bounds of an .xls sheet.
constexpr int XlsRows = 65536;
constexpr int XlsColumns = 256;

// A text that reads back exactly as written once stored as a number.
bool readsAsNumber(const QString &text, double *value)
{
    bool ok = false;
    const double number = text.toDouble(&ok);
    if (!ok || !std::isfinite(number) || QString::number(number, 'g', 15) != text)
        return false;
    *value = number;
    return true;
}

Status writeCells(WorkbookWriter &writer, const GridTexts &grid)
{
    if (Status s = writer.addSheet(QStringLiteral("Sheet1")); !s)
        return s;
    const int columns = int(grid.captions.size());
    for (int column = 0; column < columns; ++column) {
        if (Status s = writer.writeText(0, column, grid.captions.at(column)); !s)
            return s;
    }
    for (int row = 0; row < grid.rowCount; ++row) {
        for (int column = 0; column < columns; ++column) {
            const QString text = grid.text(row, column);
            double number = 0;
            // An empty cell is left empty.
            if (text.isEmpty())
                continue;
            const Status s = readsAsNumber(text, &number) ? writer.writeNumber(row + 1, column, number)
                                                          : writer.writeText(row + 1, column, text);
            if (!s)
                return s;
        }
    }
    return writer.save();
}

} // namespace

QString gridExportExtension()
{
    return workbookExtensionFor(GetInstalledOfficeVersion()).extension;
}

Status writeGridWorkbook(const GridTexts &grid, const QString &stem, const QString &extension, QString *path)
{
    QString kind = extension;
    if (kind == QLatin1String(".xls") && (grid.rowCount + 1 > XlsRows || grid.captions.size() > XlsColumns))
        kind = QStringLiteral(".xlsx");

    // Qt answers an empty path when TMPDIR names no folder: never fall back
    // to the root of the file system.
    const QString temporary = QDir::tempPath();
    if (temporary.isEmpty() || !QFileInfo(temporary).isDir())
        return Status::failure(QStringLiteral("无法建立临时文件夹：系统的临时文件夹不存在（TMPDIR）"));
    QTemporaryDir folder(temporary + QStringLiteral("/tessarin-export-XXXXXX"));
    if (!folder.isValid())
        return Status::failure(QStringLiteral("无法建立临时文件夹：%1").arg(folder.errorString()));
    const QString file = folder.filePath(stem + kind);
    std::unique_ptr<WorkbookWriter> writer = createWorkbookWriter(file, formatForPath(file));
    if (Status s = writeCells(*writer, grid); !s)
        return s; // the folder goes with `folder`
    // The workbook now belongs to the user: the folder stays.
    folder.setAutoRemove(false);
    *path = file;
    return Status::success();
}

} // namespace tessarin
