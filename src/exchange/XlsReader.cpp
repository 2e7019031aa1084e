// .xls reading through FreeXL. FreeXL does not evaluate or read formula
// cells: they come back empty. So that a refused empty cell can say that it
// holds a formula, the sheet's records are scanned for formula cells here.
#include "exchange/CompoundFile.h"
#include "exchange/WorkbookFormats.h"

#include <QDate>
#include <QFile>
#include <QSet>
#include <QtEndian>

#include <freexl.h>

namespace tessarin {

namespace {

QString freexlProblem(int code)
{
    switch (code) {
    case FREEXL_FILE_NOT_FOUND:
        return QStringLiteral("文件不存在或无法读取");
    case FREEXL_INSUFFICIENT_MEMORY:
        return QStringLiteral("内存不足");
    case FREEXL_BIFF_WORKBOOK_NOT_FOUND:
        return QStringLiteral("文件中没有 Excel 工作簿数据");
    case FREEXL_BIFF_INVALID_BOF:
    case FREEXL_BIFF_INVALID_SST:
    case FREEXL_BIFF_ILLEGAL_SST_INDEX:
        return QStringLiteral("工作簿记录已损坏（错误 %1）").arg(code);
    case FREEXL_CRAFTED_FILE:
        return QStringLiteral("文件已严重损坏");
    default:
        return QStringLiteral("文件已损坏或不是 Excel 97-2003 工作簿（错误 %1）").arg(code);
    }
}

// FreeXL shows cells of a date format as text; a spreadsheet stores them as
// serial numbers (days since 1899-12-30, or 1904-01-01 in the 1904 system).
bool dateTextToSerial(const char *text, bool dates1904, double *serial)
{
    const QString t = QString::fromUtf8(text).trimmed();
    const QDate epoch = dates1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30);
    double days = 0;
    QString timePart;
    if (t.size() >= 10 && t.at(4) == QLatin1Char('-')) {
        const QDate date = QDate::fromString(t.left(10), QStringLiteral("yyyy-MM-dd"));
        if (!date.isValid())
            return false;
        days = double(epoch.daysTo(date));
        timePart = t.mid(10).trimmed();
    } else {
        timePart = t;
    }
    if (!timePart.isEmpty()) {
        const QStringList hms = timePart.split(QLatin1Char(':'));
        if (hms.size() < 2)
            return false;
        double seconds = 0;
        for (qsizetype i = 0; i < hms.size(); ++i)
            seconds = seconds * 60 + hms.at(i).toDouble();
        if (hms.size() == 2)
            seconds *= 60;
        days += seconds / 86400.0;
    }
    *serial = days;
    return true;
}

// Positions (row << 16 | column) of the formula cells of every worksheet, by
// sheet name, read from the BIFF8 records.
QHash<QString, QSet<quint32>> scanFormulaCells(const QString &path)
{
    QHash<QString, QSet<quint32>> result;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return result;
    const QByteArray bytes = file.readAll();
    QByteArray stream;
    if (!readCompoundStream(bytes, QStringLiteral("Workbook"), &stream) &&
        !readCompoundStream(bytes, QStringLiteral("Book"), &stream))
        return result;
    const auto u16 = [&](qsizetype at) { return qFromLittleEndian<quint16>(stream.constData() + at); };
    const auto u32 = [&](qsizetype at) { return qFromLittleEndian<quint32>(stream.constData() + at); };

    QList<QPair<QString, quint32>> sheets;
    for (qsizetype at = 0; at + 4 <= stream.size();) {
        const quint16 type = u16(at);
        const quint16 size = u16(at + 2);
        const qsizetype data = at + 4;
        if (data + size > stream.size())
            break;
        if (type == 0x0085 && size >= 8) { // BOUNDSHEET
            const int length = quint8(stream.at(data + 6));
            const bool wide = stream.at(data + 7) & 1;
            QString name;
            for (int i = 0; i < length && data + 8 + (i + 1) * (wide ? 2 : 1) <= data + size; ++i)
                name += wide ? QChar(u16(data + 8 + i * 2)) : QChar(quint8(stream.at(data + 8 + i)));
            sheets.append({name, u32(data)});
        }
        if (type == 0x000A) // end of the globals
            break;
        at = data + size;
    }
    for (const auto &[name, offset] : std::as_const(sheets)) {
        QSet<quint32> cells;
        for (qsizetype at = offset; at + 4 <= stream.size();) {
            const quint16 type = u16(at);
            const quint16 size = u16(at + 2);
            const qsizetype data = at + 4;
            if (data + size > stream.size() || type == 0x000A)
                break;
            if (type == 0x0006 && size >= 4) // FORMULA
                cells.insert(quint32(u16(data)) << 16 | u16(data + 2));
            at = data + size;
        }
        result.insert(name, cells);
    }
    return result;
}

class XlsReader : public WorkbookReader
{
  public:
    ~XlsReader() override
    {
        if (m_handle)
            freexl_close(m_handle);
    }

    Status open(const QString &path)
    {
        m_path = path;
        const int code = freexl_open(QFile::encodeName(path).constData(), &m_handle);
        if (code != FREEXL_OK) {
            m_handle = nullptr;
            return damaged(freexlProblem(code));
        }
        unsigned int info = 0;
        if (freexl_get_info(m_handle, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK && info == FREEXL_BIFF_OBFUSCATED)
            return damaged(QStringLiteral("工作簿设有密码保护，请先取消密码再导入"));
        if (freexl_get_info(m_handle, FREEXL_BIFF_DATEMODE, &info) == FREEXL_OK)
            m_dates1904 = info == FREEXL_BIFF_DATEMODE_1904;
        unsigned int count = 0;
        if (freexl_get_info(m_handle, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK)
            return damaged(QStringLiteral("无法读取工作表列表"));
        for (unsigned int i = 0; i < count && i < 0xFFFF; ++i) {
            const char *name = nullptr;
            if (freexl_get_worksheet_name(m_handle, quint16(i), &name) != FREEXL_OK || !name)
                return damaged(QStringLiteral("无法读取工作表名称"));
            m_names << QString::fromUtf8(name);
        }
        return Status::success();
    }

    QStringList sheetNames() const override { return m_names; }

    Status readSheet(int index, SheetData *out) override
    {
        *out = SheetData();
        if (index < 0 || index >= m_names.size())
            return Status::failure(QStringLiteral("工作簿中没有第 %1 个工作表！").arg(index + 1));
        if (freexl_select_active_worksheet(m_handle, quint16(index)) != FREEXL_OK)
            return damaged(QStringLiteral("无法选择工作表“%1”").arg(m_names.at(index)));
        unsigned int rows = 0;
        unsigned short columns = 0;
        if (freexl_worksheet_dimensions(m_handle, &rows, &columns) != FREEXL_OK)
            return damaged(QStringLiteral("无法读取工作表“%1”的大小").arg(m_names.at(index)));
        if (rows > unsigned(kMaxSheetRows) || columns > kMaxSheetColumns)
            return damaged(QStringLiteral("工作表“%1”的大小无效").arg(m_names.at(index)));
        SheetData sheet;
        for (unsigned int r = 0; r < rows; ++r) {
            for (unsigned short c = 0; c < columns; ++c) {
                FreeXL_CellValue value;
                const int code = freexl_get_cell_value(m_handle, r, c, &value);
                if (code != FREEXL_OK)
                    return damaged(QStringLiteral("第%1行第%2列无法读取（错误 %3）").arg(r + 1).arg(c + 1).arg(code));
                switch (value.type) {
                case FREEXL_CELL_INT:
                    sheet.set(int(r), c, Cell::fromNumber(value.value.int_value));
                    break;
                case FREEXL_CELL_DOUBLE:
                    sheet.set(int(r), c, Cell::fromNumber(value.value.double_value));
                    break;
                case FREEXL_CELL_TEXT:
                case FREEXL_CELL_SST_TEXT:
                    sheet.set(int(r), c, Cell::fromText(QString::fromUtf8(value.value.text_value)));
                    break;
                case FREEXL_CELL_DATE:
                case FREEXL_CELL_DATETIME:
                case FREEXL_CELL_TIME: {
                    double serial = 0;
                    if (dateTextToSerial(value.value.text_value, m_dates1904, &serial))
                        sheet.set(int(r), c, Cell::fromNumber(serial));
                    else
                        sheet.set(int(r), c, Cell::fromText(QString::fromUtf8(value.value.text_value)));
                    break;
                }
                default:
                    break;
                }
            }
        }
        markFormulaCells(m_names.at(index), &sheet);
        *out = std::move(sheet);
        return Status::success();
    }

  private:
    void markFormulaCells(const QString &name, SheetData *sheet)
    {
        if (!m_scanned) {
            m_formulas = scanFormulaCells(m_path);
            m_scanned = true;
        }
        for (const quint32 position : m_formulas.value(name)) {
            const int row = int(position >> 16);
            const int column = int(position & 0xFFFF);
            if (sheet->cell(row, column).isEmpty()) {
                Cell cell;
                cell.formula = true;
                sheet->set(row, column, cell);
            }
        }
    }

    Status damaged(const QString &detail) const { return Status::failure(damagedWorkbookMessage(m_path, detail)); }

    QString m_path;
    const void *m_handle = nullptr;
    QStringList m_names;
    bool m_dates1904 = false;
    bool m_scanned = false;
    QHash<QString, QSet<quint32>> m_formulas;
};

} // namespace

std::unique_ptr<WorkbookReader> openXlsWorkbook(const QString &path, Status *status)
{
    auto reader = std::make_unique<XlsReader>();
    *status = reader->open(path);
    if (!*status)
        return nullptr;
    return reader;
}

} // namespace tessarin
