// .xls reading: the workbook stream of a compound file, BIFF8 (Excel 97 and
// later) or BIFF5 (Excel 5.0/95, whose 8-bit texts follow the CODEPAGE
// record). Every length and offset a record gives is checked against the
// record and the stream before it is used; anything that does not fit is a
// damaged file, refused with a message.
#include "exchange/BiffRecords.h"
#include "exchange/CompoundFile.h"
#include "exchange/WorkbookFormats.h"

#include <QFile>

namespace tessarin {

namespace {

using biff::Record;
using biff::RecordCursor;
using biff::RecordReader;
namespace type = biff::type;

struct SheetEntry
{
    QString name;
    quint32 offset = 0; // of the sheet's BOF record in the stream
};

// A reason a workbook cannot be read; empty when it reads.
using Problem = QString;

Problem recordProblem(const Record &r)
{
    return QStringLiteral("位置 %1 处的记录（类型 0x%2）已损坏").arg(r.offset).arg(r.type, 4, 16, QLatin1Char('0'));
}

Problem truncatedProblem(qsizetype at)
{
    return QStringLiteral("位置 %1 处的记录超出了数据流的末尾").arg(at);
}

// The workbook-wide records before the sheets: version, code page, sheet list
// and shared strings.
class Globals
{
  public:
    Problem read(const QByteArray &stream)
    {
        RecordCursor cursor(stream, 0);
        Record r;
        if (cursor.next(&r) != RecordCursor::Step::Record || r.type != type::kBof || r.size < 4)
            return QStringLiteral("不是 Excel 97-2003 工作簿");
        RecordReader bof(r);
        version = bof.u16();
        if (bof.u16() != 0x0005)
            return QStringLiteral("工作簿的第一部分不是全局数据");
        if (version != biff::kBiff8 && version != biff::kBiff5)
            return QStringLiteral("不支持这个版本的 Excel 格式（0x%1），请另存为 .xls 或 .xlsx")
                .arg(version, 4, 16, QLatin1Char('0'));

        std::vector<std::pair<QByteArray, quint32>> narrowNames; // BIFF5: decoded once the code page is known
        for (;;) {
            switch (cursor.next(&r)) {
            case RecordCursor::Step::End:
                return QStringLiteral("工作簿数据不完整");
            case RecordCursor::Step::Damaged:
                return truncatedProblem(cursor.position());
            case RecordCursor::Step::Record:
                break;
            }
            if (r.type == type::kEof)
                break;
            RecordReader data(r);
            switch (r.type) {
            case type::kFilePass:
                return QStringLiteral("工作簿设有密码保护，请先取消密码再导入");
            case type::kCodePage:
                codePage = data.u16();
                break;
            case type::kBoundSheet: {
                const quint32 offset = data.u32();
                data.u8(); // visibility: hidden sheets are listed like the others
                const quint8 kind = data.u8();
                const quint8 length = data.u8();
                if (version == biff::kBiff8) {
                    const bool wide = data.u8() & 0x01;
                    const QString name = data.characters(length, wide);
                    if (kind == 0 && data.ok())
                        sheets.push_back({name, offset});
                } else {
                    const QByteArray name = data.bytes(length);
                    if (kind == 0 && data.ok())
                        narrowNames.push_back({name, offset});
                }
                break;
            }
            case type::kSst:
                while (cursor.peekType() == type::kContinue) {
                    Record more;
                    if (cursor.next(&more) != RecordCursor::Step::Record)
                        return truncatedProblem(cursor.position());
                    data.append(more);
                }
                if (Problem p = readSharedStrings(data); !p.isEmpty())
                    return p;
                break;
            default:
                break;
            }
            if (!data.ok())
                return recordProblem(r);
        }
        for (const auto &[name, offset] : narrowNames)
            sheets.push_back({biff::decodeCodePage(codePage, name), offset});
        return {};
    }

    quint16 version = 0;
    int codePage = 1252;
    std::vector<SheetEntry> sheets;
    QList<QString> strings;

  private:
    // The strings of the SST record and its CONTINUE records. A string may
    // carry formatting runs and Far East phonetic data after its characters;
    // both are skipped.
    Problem readSharedStrings(RecordReader &data)
    {
        data.u32(); // references in the workbook
        const quint32 count = data.u32();
        for (quint32 i = 0; i < count && data.ok(); ++i) {
            if (data.atEnd())
                break; // fewer strings than the count claims: a cell that asks for a missing one is refused
            const quint16 length = data.u16();
            const quint8 options = data.u8();
            const quint16 runs = (options & 0x08) ? data.u16() : 0;
            const quint32 phonetic = (options & 0x04) ? data.u32() : 0;
            QString text = data.characters(length, options & 0x01);
            data.skip(qint64(runs) * 4);
            data.skip(phonetic);
            if (data.ok())
                strings.append(std::move(text));
        }
        return data.ok() ? Problem() : QStringLiteral("共享字符串表已损坏");
    }
};

// The cells of one worksheet's records.
class SheetParser
{
  public:
    SheetParser(const Globals &globals, SheetData *sheet)
        : m_globals(globals)
        , m_sheet(sheet)
        , m_out(sheet)
    {
    }

    Problem read(const QByteArray &stream, quint32 offset)
    {
        if (offset >= quint64(stream.size()))
            return QStringLiteral("工作表的位置超出了数据流");
        RecordCursor cursor(stream, qsizetype(offset));
        Record r;
        if (cursor.next(&r) != RecordCursor::Step::Record || r.type != type::kBof || r.size < 4)
            return QStringLiteral("工作表的位置上没有工作表");
        // Charts and other objects embedded in the sheet are substreams of
        // their own, each from a BOF to its EOF.
        int depth = 1;
        while (depth > 0) {
            switch (cursor.next(&r)) {
            case RecordCursor::Step::End:
                return QStringLiteral("工作表数据不完整");
            case RecordCursor::Step::Damaged:
                return truncatedProblem(cursor.position());
            case RecordCursor::Step::Record:
                break;
            }
            if (r.type == type::kBof) {
                ++depth;
                continue;
            }
            if (r.type == type::kEof) {
                --depth;
                continue;
            }
            if (depth > 1)
                continue;
            RecordReader data(r);
            if (r.type == type::kString) {
                while (cursor.peekType() == type::kContinue) {
                    Record more;
                    if (cursor.next(&more) != RecordCursor::Step::Record)
                        return truncatedProblem(cursor.position());
                    data.append(more);
                }
            }
            if (Problem p = cellRecord(r, data); !p.isEmpty())
                return p;
            if (!data.ok())
                return recordProblem(r);
        }
        return {};
    }

  private:
    Problem cellRecord(const Record &r, RecordReader &data)
    {
        // A formula's text result is the next STRING record; another cell
        // between them means the formula had none.
        if (isCell(r.type))
            m_pendingString = false;
        switch (r.type) {
        case type::kDimensions:
            reserveRows(r);
            return {};
        case type::kNumber: {
            const quint16 row = data.u16();
            const quint16 column = data.u16();
            data.u16();
            return put(data, row, column, Cell::fromNumber(data.f64()));
        }
        case type::kRk: {
            const quint16 row = data.u16();
            const quint16 column = data.u16();
            data.u16();
            return put(data, row, column, Cell::fromNumber(biff::rkValue(data.u32())));
        }
        case type::kMulRk:
            return mulRk(r, data);
        case type::kLabelSst: {
            const quint16 row = data.u16();
            const quint16 column = data.u16();
            data.u16();
            const quint32 index = data.u32();
            if (data.ok() && index >= quint32(m_globals.strings.size()))
                return QStringLiteral("第%1行第%2列引用了不存在的共享字符串 %3")
                    .arg(row + 1)
                    .arg(column + 1)
                    .arg(index);
            return put(data, row, column, Cell::fromText(data.ok() ? m_globals.strings.at(index) : QString()));
        }
        case type::kLabel:
        case type::kRString: {
            const quint16 row = data.u16();
            const quint16 column = data.u16();
            data.u16();
            return put(data, row, column, Cell::fromText(text(data)));
        }
        case type::kBoolErr: {
            const quint16 row = data.u16();
            const quint16 column = data.u16();
            data.u16();
            const quint8 value = data.u8();
            const bool error = data.u8() != 0;
            return put(data, row, column, error ? Cell::fromText(biff::errorText(value)) : Cell::fromBoolean(value));
        }
        case type::kFormula:
            return formula(data);
        case type::kString:
            if (!m_pendingString)
                return {}; // a STRING without its formula: nothing to fill
            m_pendingString = false;
            return put(data, m_pendingRow, m_pendingColumn, Cell::fromText(text(data)));
        default:
            return {};
        }
    }

    // A formula cell holds the result saved with it: a number, or a marker
    // for a boolean, an error, an empty text, or a text that follows in a
    // STRING record.
    Problem formula(RecordReader &data)
    {
        const quint16 row = data.u16();
        const quint16 column = data.u16();
        data.u16();
        char result[8];
        for (char &b : result)
            b = char(data.u8());
        if (!data.ok())
            return {};
        if (quint8(result[6]) != 0xFF || quint8(result[7]) != 0xFF) {
            RecordReader number(Record{type::kNumber, 0, result, 8});
            return put(data, row, column, Cell::fromNumber(number.f64()));
        }
        switch (quint8(result[0])) {
        case 0x00:
            m_pendingString = true;
            m_pendingRow = row;
            m_pendingColumn = column;
            return {};
        case 0x01:
            return put(data, row, column, Cell::fromBoolean(result[2] != 0));
        case 0x02:
            return put(data, row, column, Cell::fromText(biff::errorText(quint8(result[2]))));
        default: // an empty text
            return {};
        }
    }

    Problem mulRk(const Record &r, RecordReader &data)
    {
        if (r.size < 12 || (r.size - 6) % 6 != 0)
            return recordProblem(r);
        const quint16 row = data.u16();
        const quint16 first = data.u16();
        const int count = int((r.size - 6) / 6);
        for (int i = 0; i < count; ++i) {
            data.u16();
            if (Problem p = put(data, row, first + i, Cell::fromNumber(biff::rkValue(data.u32()))); !p.isEmpty())
                return p;
        }
        return {};
    }

    // A LABEL or STRING text: BIFF8 stores its own byte/UTF-16 choice, BIFF5
    // bytes of the workbook's code page.
    QString text(RecordReader &data)
    {
        const quint16 length = data.u16();
        if (m_globals.version == biff::kBiff8) {
            const bool wide = data.u8() & 0x01;
            return data.characters(length, wide);
        }
        return biff::decodeCodePage(m_globals.codePage, data.bytes(length));
    }

    static bool isCell(quint16 t)
    {
        switch (t) {
        case type::kNumber:
        case type::kRk:
        case type::kMulRk:
        case type::kLabelSst:
        case type::kLabel:
        case type::kRString:
        case type::kBoolErr:
        case type::kFormula:
        case type::kBlank:
        case type::kMulBlank:
            return true;
        default:
            return false;
        }
    }

    // Only a hint at the rows to come: writers leave it out or get it wrong,
    // so a short one is no damage to the cells.
    void reserveRows(const Record &r)
    {
        RecordReader data(r);
        quint32 lastRow = 0;
        if (m_globals.version == biff::kBiff8) {
            data.u32();
            lastRow = data.u32();
        } else {
            data.u16();
            lastRow = data.u16();
        }
        if (data.ok())
            m_sheet->rows.reserve(std::min<quint32>(lastRow, 65536));
    }

    Problem put(const RecordReader &data, int row, int column, Cell cell)
    {
        if (!data.ok())
            return {}; // the caller reports the short record
        if (column >= kMaxSheetColumns)
            return QStringLiteral("第%1行第%2列超出了工作表的范围").arg(row + 1).arg(column + 1);
        if (!m_out.set(row, column, std::move(cell)))
            return QStringLiteral("单元格太多，超出了本系统能导入的范围");
        return {};
    }

    const Globals &m_globals;
    SheetData *m_sheet;
    SheetBuilder m_out;
    bool m_pendingString = false;
    int m_pendingRow = 0;
    int m_pendingColumn = 0;
};

class XlsReader : public WorkbookReader
{
  public:
    Status open(const QString &path)
    {
        m_path = path;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return damaged(file.errorString());
        if (file.size() > kMaxPartBytes)
            return damaged(QStringLiteral("文件有 %1 字节，超过了工作簿的合理大小").arg(file.size()));
        const QByteArray bytes = file.readAll();
        // Excel 97 and later call the stream "Workbook", Excel 5.0/95 "Book".
        Status s = readCompoundStream(bytes, QStringLiteral("Workbook"), &m_stream);
        if (!s && readCompoundStream(bytes, QStringLiteral("Book"), &m_stream))
            s = Status::success();
        if (!s)
            return damaged(s.message());
        if (Problem p = m_globals.read(m_stream); !p.isEmpty())
            return damaged(p);
        for (const SheetEntry &sheet : m_globals.sheets)
            m_names << sheet.name;
        return Status::success();
    }

    QStringList sheetNames() const override { return m_names; }

    Status readSheet(int index, SheetData *out) override
    {
        *out = SheetData();
        if (index < 0 || index >= m_names.size())
            return Status::failure(QStringLiteral("工作簿中没有第 %1 个工作表！").arg(index + 1));
        SheetData sheet;
        SheetParser parser(m_globals, &sheet);
        if (Problem p = parser.read(m_stream, m_globals.sheets[size_t(index)].offset); !p.isEmpty())
            return damaged(QStringLiteral("工作表“%1”：%2").arg(m_names.at(index), p));
        *out = std::move(sheet);
        return Status::success();
    }

    // An .xls sheet holds at most 65,536 rows and its cells may be stored in
    // any order, so it is read whole and then handed over row by row.
    Status streamSheet(int index, const RowVisitor &visit, const ReadProgress &progress) override
    {
        SheetData sheet;
        if (Status s = readSheet(index, &sheet); !s)
            return s;
        return streamRows(sheet, visit, progress);
    }

  private:
    Status damaged(const QString &detail) const { return Status::failure(damagedWorkbookMessage(m_path, detail)); }

    QString m_path;
    QByteArray m_stream;
    Globals m_globals;
    QStringList m_names;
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
