// libFuzzer harness for both workbook readers: every input is written to a
// file and opened as a workbook, and every sheet is read whole and streamed
// row by row. A crash, a sanitizer report, a hang, or a streamed row that
// differs from the sheet read whole is a finding; a refusal with a message is
// the expected end.
#include "exchange/Workbook.h"

#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace {

bool same(const tessarin::Cell &a, const tessarin::Cell &b)
{
    const bool numbers = a.number == b.number || (std::isnan(a.number) && std::isnan(b.number));
    return a.kind == b.kind && a.boolean == b.boolean && numbers && a.text == b.text;
}

// Streams the sheet and checks each row against the sheet read whole; then
// streams it again and stops at the first row.
void streamAgainst(tessarin::WorkbookReader &reader, int index, const tessarin::SheetData *whole)
{
    int delivered = 0;
    bool differs = false; // counts only when the stream ends well: then each row came once
    double lastShare = 0;
    const tessarin::Status streamed = reader.streamSheet(
        index,
        [&](int row, const std::vector<tessarin::Cell> &cells) {
            if (cells.empty() || cells.back().isEmpty())
                __builtin_trap(); // a row ends with its last value
            for (size_t c = 0; whole && c < cells.size(); ++c)
                differs = differs || !same(cells[c], whole->cell(row, int(c)));
            ++delivered;
            return tessarin::Status::success();
        },
        [&](double share) {
            if (share < lastShare || share > 1)
                __builtin_trap();
            lastShare = share;
        });
    if (streamed && whole) {
        int rows = 0;
        for (const auto &row : whole->rows)
            rows += !row.empty();
        if (differs || rows != delivered || lastShare != 1)
            __builtin_trap();
    }
    const tessarin::Status stopped = reader.streamSheet(index, [](int, const std::vector<tessarin::Cell> &) {
        return tessarin::Status::failure(QStringLiteral("stop"));
    });
    if (delivered > 0 && streamed && stopped.message() != QLatin1String("stop"))
        __builtin_trap();
}

} // namespace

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
        const bool read = bool(reader->readSheet(i, &sheet));
        streamAgainst(*reader, i, read ? &sheet : nullptr);
    }
    return 0;
}
