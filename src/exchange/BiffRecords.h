#pragma once

// The record layer of an .xls workbook stream (BIFF5 and BIFF8): records one
// after another, each checked against the stream before its data is used, and
// the byte and string reads that every record's fields go through, each
// checked against the record.

#include <QByteArray>
#include <QString>

#include <vector>

namespace tessarin::biff {

namespace type {
constexpr quint16 kFormula = 0x0006;
constexpr quint16 kEof = 0x000A;
constexpr quint16 kFilePass = 0x002F;
constexpr quint16 kContinue = 0x003C;
constexpr quint16 kCodePage = 0x0042;
constexpr quint16 kBoundSheet = 0x0085;
constexpr quint16 kMulRk = 0x00BD;
constexpr quint16 kMulBlank = 0x00BE;
constexpr quint16 kRString = 0x00D6;
constexpr quint16 kSst = 0x00FC;
constexpr quint16 kLabelSst = 0x00FD;
constexpr quint16 kBlank = 0x0201;
constexpr quint16 kDimensions = 0x0200;
constexpr quint16 kNumber = 0x0203;
constexpr quint16 kLabel = 0x0204;
constexpr quint16 kBoolErr = 0x0205;
constexpr quint16 kString = 0x0207;
constexpr quint16 kRk = 0x027E;
constexpr quint16 kBof = 0x0809;
} // namespace type

constexpr quint16 kBiff5 = 0x0500;
constexpr quint16 kBiff8 = 0x0600;

struct Record
{
    quint16 type = 0;
    qsizetype offset = 0; // of the record header in the stream
    const char *data = nullptr;
    qsizetype size = 0;
};

// Walks the records of a stream from an offset. next() stops at the end of
// the stream, and fails on a header or a body that the stream cannot hold.
class RecordCursor
{
  public:
    RecordCursor(const QByteArray &stream, qsizetype offset);

    enum class Step { Record, End, Damaged };
    Step next(Record *record);
    // The type of the record next() would return, or -1 at the end.
    int peekType() const;
    qsizetype position() const { return m_at; }

  private:
    const QByteArray &m_stream;
    qsizetype m_at;
};

// One record's data and, for the records that may spill over, the CONTINUE
// records after it, read as one sequence. A read never goes past the last
// piece; a failed read leaves ok() false and every later read fails too.
class RecordReader
{
  public:
    explicit RecordReader(const Record &record);
    // Adds the data of a CONTINUE record that follows.
    void append(const Record &continuation);

    bool ok() const { return m_ok; }
    bool atEnd() const;
    quint8 u8();
    quint16 u16();
    quint32 u32();
    double f64();
    void skip(qint64 bytes);

    // `count` characters stored as bytes (low bytes of UTF-16) or as UTF-16.
    // Where the characters run on into the next CONTINUE record, that record
    // opens with a new option byte that says how the rest is stored.
    QString characters(int count, bool wide);
    // Bytes of an 8-bit string (BIFF5), decoded by the caller's code page.
    QByteArray bytes(int count);

  private:
    bool take(void *out, qsizetype n);
    bool advanceIfPieceDone();

    struct Piece
    {
        const char *data;
        qsizetype size;
    };
    std::vector<Piece> m_pieces;
    size_t m_piece = 0;
    qsizetype m_at = 0;
    bool m_ok = true;
};

// The value of an RK number: a 30-bit integer or the high bits of a double,
// possibly divided by 100.
double rkValue(quint32 rk);

// Decodes 8-bit text of a workbook's code page (CODEPAGE record): 936 is GBK,
// 950 Big5, 1252 Western, ... Unknown pages read as Latin-1.
QString decodeCodePage(int codePage, const QByteArray &bytes);

// The text Excel shows for a BOOLERR or formula error code ("#DIV/0!").
QString errorText(quint8 code);

} // namespace tessarin::biff
