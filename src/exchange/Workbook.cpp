/*
 * The format-neutral part of workbook handling: cell values, the sheet grid in memory, and the
 * choice of reader or writer. Reading picks the format by the file's first bytes, writing by the
 * path's extension. SheetBuilder guards the size of a grid before SheetData grows it, and
 * streamRows() walks a finished grid row by row.
 */
#include "exchange/Workbook.h"

#include "exchange/WorkbookFormats.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>

namespace tessarin {

Cell Cell::fromText(QString t)
{
    Cell c;
    c.kind = Kind::Text;
    c.text = std::move(t);
    return c;
}

Cell Cell::fromNumber(double n)
{
    Cell c;
    c.kind = Kind::Number;
    c.number = n;
    return c;
}

Cell Cell::fromBoolean(bool b)
{
    Cell c;
    c.kind = Kind::Boolean;
    c.boolean = b;
    return c;
}

QString Cell::toText() const
{
    switch (kind) {
    case Kind::Empty:
        return {};
    case Kind::Text:
        return text;
    case Kind::Boolean:
        return boolean ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case Kind::Number:
        // The 1e15 bound keeps the cast to qint64 in range: 20230101.0 gives 20230101. Everything
        // else gets 15 significant digits, which hides binary rounding, so 0.1 + 0.2 shows as 0.3.
        if (std::isfinite(number) && number == std::trunc(number) && std::fabs(number) < 1e15)
            return QString::number(qint64(number));
        return QString::number(number, 'g', 15);
    }
    return {};
}

const Cell &SheetData::cell(int row, int column) const
{
    // Rows differ in length, so a position outside them is normal; the shared empty cell gives the
    // reference something lasting to point to. A reference into `rows` holds only until the sheet
    // next changes.
    static const Cell empty;
    if (row < 0 || column < 0 || size_t(row) >= rows.size())
        return empty;
    const std::vector<Cell> &r = rows[size_t(row)];
    return size_t(column) < r.size() ? r[size_t(column)] : empty;
}

std::vector<Cell> SheetData::header() const
{
    std::vector<Cell> h;
    for (int c = 0; c < usedColumns; ++c)
        h.push_back(cell(0, c));
    return h;
}

// An empty value is ignored and does not clear a cell already set, so the used area never shrinks.
// row and column must not be negative.
void SheetData::set(int row, int column, Cell value)
{
    if (value.isEmpty())
        return;
    // Grows only what is needed: setting row 4, column 2 in an empty sheet makes five rows, the
    // first four without cells and the last with three, and a used area of 5 x 3.
    if (size_t(row) >= rows.size())
        rows.resize(size_t(row) + 1);
    std::vector<Cell> &r = rows[size_t(row)];
    if (size_t(column) >= r.size())
        r.resize(size_t(column) + 1);
    r[size_t(column)] = std::move(value);
    usedRows = std::max(usedRows, row + 1);
    usedColumns = std::max(usedColumns, column + 1);
}

bool SheetBuilder::set(int row, int column, Cell cell)
{
    if (cell.isEmpty())
        return true;
    const size_t have = size_t(row) < m_sheet->rows.size() ? m_sheet->rows[size_t(row)].size() : 0;
    // Only new slots are charged: in a row of 3 cells, column 9 adds 10 - 3 = 7 and column 1 adds
    // 0. The check comes before the set, so a refused cell changes neither the sheet nor the
    // count.
    const qint64 added = size_t(column) >= have ? qint64(column) + 1 - qint64(have) : 0;
    if (m_slots + added > kMaxCellSlots)
        return false;
    m_slots += added;
    m_sheet->set(row, column, std::move(cell));
    return true;
}

Status streamRows(const SheetData &sheet, const RowVisitor &visit, const ReadProgress &progress)
{
    const size_t count = sheet.rows.size();
    for (size_t r = 0; r < count; ++r) {
        const std::vector<Cell> &cells = sheet.rows[r];
        if (cells.empty())
            continue; // a row is only as long as its last value
        if (Status s = visit(int(r), cells); !s)
            return s;
        // Reports after row indexes 4095, 8191 and so on; an empty row at such an index was
        // skipped above and reports nothing.
        if (progress && r % 4096 == 4095)
            progress(double(r + 1) / double(count));
    }
    if (progress)
        progress(1);
    return Status::success();
}

QString damagedWorkbookMessage(const QString &path, const QString &detail)
{
    return QStringLiteral("无法读取工作簿 %1：%2").arg(QDir::toNativeSeparators(path), detail);
}

Status openWorkbook(const QString &path, std::unique_ptr<WorkbookReader> *reader)
{
    // Cleared first, so the failures returned below leave the caller with a null reader.
    reader->reset();
    QFile file(path);
    if (!file.exists())
        return Status::failure(QStringLiteral("找不到文件：%1").arg(QDir::toNativeSeparators(path)));
    if (!file.open(QIODevice::ReadOnly))
        return Status::failure(QStringLiteral("无法打开文件：%1").arg(QDir::toNativeSeparators(path)));
    // A shorter file simply gives fewer bytes, which then match no signature they cannot fill. The
    // file is closed before a reader is given the path.
    const QByteArray magic = file.read(8);
    file.close();

    static const QByteArray zipMagic("PK\x03\x04", 4);
    static const QByteArray compoundMagic("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    Status status;
    if (magic.startsWith(zipMagic))
        *reader = openXlsxWorkbook(path, &status);
    else if (magic == compoundMagic)
        *reader = openXlsWorkbook(path, &status);
    else
        return Status::failure(QStringLiteral("文件 %1 不是 Excel 工作簿（.xls 或 .xlsx），无法导入！")
                                   .arg(QDir::toNativeSeparators(path)));
    return status;
}

Status readSheetByName(WorkbookReader &reader, const QString &sheetName, SheetData *out)
{
    // indexOf() compares case-sensitively and gives -1 when the name is absent.
    const int index = int(reader.sheetNames().indexOf(sheetName));
    if (index < 0)
        return Status::failure(QStringLiteral("工作簿中没有名为“%1”的工作表！").arg(sheetName));
    return reader.readSheet(index, out);
}

WorkbookFormat formatForPath(const QString &path)
{
    // Only the part after the last dot counts: a.XLS is Xls, while a.xls.xlsx and a name without
    // an extension are Xlsx.
    return QFileInfo(path).suffix().compare(QLatin1String("xls"), Qt::CaseInsensitive) == 0 ? WorkbookFormat::Xls
                                                                                            : WorkbookFormat::Xlsx;
}

std::unique_ptr<WorkbookWriter> createWorkbookWriter(const QString &path, WorkbookFormat format)
{
    return format == WorkbookFormat::Xls ? createXlsWriter(path) : createXlsxWriter(path);
}

QString sheetNameProblem(const QString &name)
{
    if (name.isEmpty())
        return QStringLiteral("工作表名称不能为空");
    // size() counts UTF-16 units, so a character outside the basic plane counts as two.
    if (name.size() > 31)
        return QStringLiteral("工作表名称“%1”超过 31 个字符").arg(name);
    for (const QChar c : name) {
        if (QStringLiteral(":\\/?*[]").contains(c))
            return QStringLiteral("工作表名称“%1”中不能有 : \\ / ? * [ ]").arg(name);
    }
    if (name.startsWith(QLatin1Char('\'')) || name.endsWith(QLatin1Char('\'')))
        return QStringLiteral("工作表名称“%1”不能以单引号开头或结尾").arg(name);
    return {};
}

} // namespace tessarin
