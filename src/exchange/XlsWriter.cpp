// .xls writing: a BIFF8 workbook stream (texts in the shared string table,
// numbers as NUMBER records) inside a compound file. No library here writes
// this format, and the few records below are all that readers need.
#include "exchange/CompoundFile.h"
#include "exchange/WorkbookFormats.h"
#include "store/FileReplace.h"

#include <QDir>
#include <QHash>
#include <QSaveFile>
#include <QtEndian>

namespace tessarin {

namespace {

// Encodes cells as they arrive and builds the file only on saving. addSheet opens a sheet, and
// writeText and writeNumber append finished records to the sheet added last, so a sheet must exist
// first, an earlier one can't be returned to, and rows may not go backwards. Texts go into one
// table shared by the workbook, and cells hold indexes into it. save() then lays out the global
// records, the string table and the sheets in one stream, wraps that in the compound file and
// writes it to disk.
constexpr int kXlsMaxRows = 65536;
constexpr int kXlsMaxColumns = 256;
// Counts the data after the 4-byte record header. appendSharedStrings is what splits data to keep
// within it.
constexpr int kMaxRecordData = 8224;
constexpr quint16 kCellXf = 15; // the one cell format, after the 15 style formats

class Bytes
{
  public:
    QByteArray data;
    void u8(quint8 v) { data.append(char(v)); }
    void u16(quint16 v)
    {
        char b[2];
        qToLittleEndian(v, b);
        data.append(b, 2);
    }
    void u32(quint32 v)
    {
        char b[4];
        qToLittleEndian(v, b);
        data.append(b, 4);
    }
    void f64(double v)
    {
        char b[8];
        qToLittleEndian(v, b);
        data.append(b, 8);
    }
    void utf16(const QString &s)
    {
        for (const QChar c : s)
            u16(c.unicode());
    }
};

// Writes type and length as two bytes each, then the data. Nothing is split here and the length is
// cut to 16 bits, so callers must pass data that fits one record.
void appendRecord(QByteArray &stream, quint16 type, const QByteArray &data)
{
    Bytes r;
    r.u16(type);
    r.u16(quint16(data.size()));
    stream += r.data;
    stream += data;
}

struct Sheet
{
    QString name;
    QByteArray cells; // LABELSST and NUMBER records in the order written
    // The row of the latest accepted cell, kept by checkCell to refuse a step backwards. -1 lets
    // row 0 come first.
    int lastRow = -1;
    int maxRow = -1;
    int maxColumn = -1;
};

class XlsWriter : public WorkbookWriter
{
  public:
    explicit XlsWriter(const QString &path)
        : m_path(path)
    {
    }

    Status addSheet(const QString &name) override
    {
        if (const QString problem = sheetNameProblem(name); !problem.isEmpty())
            return failed(problem);
        // Names that differ only in case count as the same sheet, so "Data" and "DATA" can't both
        // be added.
        for (const Sheet &s : m_sheets) {
            if (s.name.compare(name, Qt::CaseInsensitive) == 0)
                return failed(QStringLiteral("工作表名称“%1”重复").arg(name));
        }
        m_sheets.push_back({name, {}, -1, -1, -1});
        return Status::success();
    }

    Status writeText(int row, int column, const QString &text) override
    {
        if (Status s = checkCell(row, column); !s)
            return s;
        if (text.isEmpty()) // an empty text is an empty cell
            return Status::success();
        // Counted in UTF-16 units, as is the 16-bit length in the string table. The row has
        // already been noted by checkCell at this point, even when the text is refused.
        if (text.size() > 32767)
            return failed(QStringLiteral("第%1行第%2列的文字超过 32767 个字符").arg(row + 1).arg(column + 1));
        // The index is the text's position in m_strings, so the list and the hash must grow
        // together. Writing "A", "B", "A" stores indexes 0, 1, 0, with two strings and three
        // references.
        auto it = m_stringIndex.constFind(text);
        if (it == m_stringIndex.constEnd()) {
            it = m_stringIndex.insert(text, quint32(m_strings.size()));
            m_strings.append(text);
        }
        // Counts repeats as well; the table's header carries this total beside the number of
        // distinct strings.
        ++m_stringRefs;
        Bytes r;
        r.u16(quint16(row));
        r.u16(quint16(column));
        r.u16(kCellXf);
        r.u32(*it);
        appendRecord(m_sheets.back().cells, 0x00FD, r.data); // LABELSST
        return Status::success();
    }

    Status writeNumber(int row, int column, double value) override
    {
        if (Status s = checkCell(row, column); !s)
            return s;
        Bytes r;
        r.u16(quint16(row));
        r.u16(quint16(column));
        r.u16(kCellXf);
        r.f64(value);
        appendRecord(m_sheets.back().cells, 0x0203, r.data); // NUMBER
        return Status::success();
    }

    // Building the stream changes no member. QSaveFile writes to a temporary file and replaces the
    // target on commit, so a failed open, a short write or a failed commit leaves an existing
    // workbook as it was.
    Status save() override
    {
        if (m_sheets.empty())
            return failed(QStringLiteral("工作簿中没有工作表"));
        const QByteArray file = buildCompoundFile(QStringLiteral("Workbook"), workbookStream());
        QSaveFile out(m_path);
        if (!out.open(QIODevice::WriteOnly) || out.write(file) != file.size() || !out.commit())
            return failed(saveFailureReason(m_path, out.errorString()));
        return Status::success();
    }

  private:
    // Checks the position and also records it, so it must run once before a cell is encoded. Equal
    // rows pass, and columns within a row may come in any order. Empty texts pass through here too
    // and so widen the sheet's stated extent.
    Status checkCell(int row, int column)
    {
        if (m_sheets.empty())
            return failed(QStringLiteral("还没有添加工作表"));
        if (row < 0 || row >= kXlsMaxRows || column < 0 || column >= kXlsMaxColumns)
            return failed(QStringLiteral(".xls 工作表最多 65536 行、256 列，第%1行第%2列超出了这个范围，请保存为 .xlsx")
                              .arg(row + 1)
                              .arg(column + 1));
        Sheet &sheet = m_sheets.back();
        if (row < sheet.lastRow)
            return failed(QStringLiteral("行必须自上而下写入"));
        sheet.lastRow = row;
        sheet.maxRow = std::max(sheet.maxRow, row);
        sheet.maxColumn = std::max(sheet.maxColumn, column);
        return Status::success();
    }

    Status failed(const QString &detail) const
    {
        // The two-argument arg() fills both places in one pass, so a "%1" inside the path is not
        // taken for a placeholder.
        return Status::failure(QStringLiteral("保存工作簿 %1 失败：%2").arg(QDir::toNativeSeparators(m_path), detail));
    }

    // Opens a substream: callers pass 0x0005 for the workbook globals and 0x0010 for a sheet.
    static QByteArray bof(quint16 kind)
    {
        Bytes r;
        r.u16(0x0600); // BIFF8
        r.u16(kind);
        r.u16(0x0DBB);
        r.u16(0x07CC);
        r.u32(0x00000041);
        r.u32(0x00000006);
        return r.data;
    }

    // The shared string table, split into CONTINUE records where it outgrows
    // one record. A string's header never splits; its characters may, and the
    // continuation then starts with the option byte again. Every string is
    // written as UTF-16.
    void appendSharedStrings(QByteArray &stream) const
    {
        QList<QByteArray> records;
        Bytes current;
        current.u32(quint32(m_stringRefs));
        current.u32(quint32(m_strings.size()));
        const auto flush = [&] {
            records.append(current.data);
            current.data.clear();
        };
        for (const QString &s : m_strings) {
            // A string that fits a record of its own is not split: readers
            // handle a split string less well than a short record.
            const qsizetype whole = 3 + 2 * s.size();
            // Starts a new record if the string would overflow this one, unless it is too long for
            // any record and its 3-byte header plus one character still fit here. With 8000 bytes
            // used, 200 characters (403 bytes) move to a new record, while 5000 characters (10003
            // bytes) begin in this one.
            if (current.data.size() + whole > kMaxRecordData &&
                (whole <= kMaxRecordData || current.data.size() + 5 > kMaxRecordData))
                flush();
            current.u16(quint16(s.size()));
            current.u8(0x01);
            qsizetype done = 0;
            while (done < s.size()) {
                // Rounding down keeps both bytes of a character in one record. For the 5000
                // characters above, 8003 bytes are used after the header, so 110 go here, 4111
                // into the next record and 779 into a third.
                qsizetype room = (kMaxRecordData - current.data.size()) / 2;
                if (room == 0) {
                    flush();
                    current.u8(0x01);
                    room = (kMaxRecordData - 1) / 2;
                }
                const qsizetype n = std::min(room, s.size() - done);
                current.utf16(s.mid(done, n));
                done += n;
            }
        }
        // The two counts are written in any case, so a workbook without texts still gets a table,
        // with both counts zero.
        flush();
        for (int i = 0; i < records.size(); ++i)
            appendRecord(stream, i == 0 ? 0x00FC : 0x003C, records.at(i));
    }

    // Sheet offsets are unknown while the globals are being built, so each BOUNDSHEET gets a zero
    // that is overwritten once its sheet's position is known.
    QByteArray workbookStream() const
    {
        QByteArray globals;
        appendRecord(globals, 0x0809, bof(0x0005));
        appendRecord(globals, 0x0042, QByteArray("\xB0\x04", 2)); // CODEPAGE: UTF-16
        {
            Bytes w; // WINDOW1
            w.u16(0);
            w.u16(0);
            w.u16(0x4000);
            w.u16(0x2000);
            w.u16(0x0038);
            w.u16(0);
            w.u16(0);
            w.u16(1);
            w.u16(0x0258);
            appendRecord(globals, 0x003D, w.data);
        }
        for (int i = 0; i < 4; ++i) {
            Bytes f; // FONT: 宋体 11pt
            // Height in twentieths of a point: 11 * 20 = 220.
            f.u16(220);
            f.u16(0);
            f.u16(0x7FFF);
            f.u16(400);
            f.u16(0);
            f.u8(0);
            f.u8(0);
            f.u8(0x86); // GB2312 character set
            f.u8(0);
            const QString face = QStringLiteral("宋体");
            f.u8(quint8(face.size()));
            f.u8(0x01);
            f.utf16(face);
            appendRecord(globals, 0x0031, f.data);
        }
        // The bound is inclusive: 16 records, so that index 15, which the cell records cite, is
        // the last one.
        for (int i = 0; i <= kCellXf; ++i) {
            Bytes x; // XF: 15 style formats, then the cell format
            const bool style = i < kCellXf;
            x.u16(0);
            x.u16(0);
            x.u16(style ? 0xFFF5 : 0x0001);
            x.u8(0x20);
            x.u8(0);
            x.u8(0);
            x.u8(style ? 0x00 : 0xF8);
            x.u32(0);
            x.u32(0);
            x.u16(0x20C0);
            appendRecord(globals, 0x00E0, x.data);
        }
        appendRecord(globals, 0x0293, QByteArray("\x00\x80\x00\xFF", 4)); // STYLE: Normal
        QList<qsizetype> sheetOffsetAt;
        for (const Sheet &sheet : m_sheets) {
            Bytes b; // BOUNDSHEET; the stream offset is filled in below
            b.u32(0);
            b.u8(0);
            b.u8(0);
            b.u8(quint8(sheet.name.size()));
            b.u8(0x01);
            b.utf16(sheet.name);
            // Must be taken before the record is appended: the offset field is the first of its
            // data, 4 bytes past the record's start.
            sheetOffsetAt.append(globals.size() + 4);
            appendRecord(globals, 0x0085, b.data);
        }
        appendSharedStrings(globals);
        appendRecord(globals, 0x000A, {});

        // The globals stay at the front, so positions noted in them hold in the full stream.
        QByteArray stream = globals;
        for (size_t i = 0; i < m_sheets.size(); ++i) {
            const Sheet &sheet = m_sheets[i];
            // The current length is where this sheet's BOF is about to go, so this has to precede
            // the next append.
            qToLittleEndian(quint32(stream.size()), stream.data() + sheetOffsetAt.at(qsizetype(i)));
            appendRecord(stream, 0x0809, bof(0x0010));
            Bytes d; // DIMENSIONS: first row, last row + 1, first column, last column + 1
            d.u32(0);
            // A sheet without cells has -1 here and gets 0; the last allowed row, 65535, gives
            // 65536, which needs the 32-bit field.
            d.u32(quint32(sheet.maxRow + 1));
            d.u16(0);
            d.u16(quint16(sheet.maxColumn + 1));
            d.u16(0);
            appendRecord(stream, 0x0200, d.data);
            stream += sheet.cells;
            Bytes w; // WINDOW2: grid lines, headers; the first sheet is the active one
            w.u16(i == 0 ? 0x06B6 : 0x00B6);
            w.u16(0);
            w.u16(0);
            w.u32(0x40);
            w.u16(0);
            w.u16(0);
            w.u32(0);
            appendRecord(stream, 0x023E, w.data);
            appendRecord(stream, 0x000A, {});
        }
        return stream;
    }

    QString m_path;
    // In the order added, which is also their order in the file; the last one receives the cells.
    std::vector<Sheet> m_sheets;
    QList<QString> m_strings;
    QHash<QString, quint32> m_stringIndex;
    qint64 m_stringRefs = 0;
};

} // namespace

// The path is only stored here; the disk is first touched in save().
std::unique_ptr<WorkbookWriter> createXlsWriter(const QString &path)
{
    return std::make_unique<XlsWriter>(path);
}

} // namespace tessarin
