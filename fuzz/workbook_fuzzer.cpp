// libFuzzer harness for both workbook readers: every input is written to a
// file and opened as a workbook, and every sheet is read. A crash, a sanitizer
// report or a hang is a finding; a refusal with a message is the expected end.
#include "exchange/Workbook.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir;
    static const QString path = dir.filePath(QStringLiteral("input"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    std::unique_ptr<tessarin::WorkbookReader> reader;
    if (!tessarin::openWorkbook(path, &reader))
        return 0;
    for (int i = 0; i < reader->sheetNames().size(); ++i) {
        tessarin::SheetData sheet;
        (void)reader->readSheet(i, &sheet);
    }
    return 0;
}
