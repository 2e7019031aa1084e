/*
 * Walks a workbook stream record by record and turns the bytes of each record into numbers and
 * text. The cursor checks a record's header and body against the stream before it hands out a
 * pointer into that stream, so the stream must outlive both the records and the readers built on
 * them. A reader strings a record and its appended continuations together as pieces. Numeric and
 * raw byte reads go through take(), while characters() moves over the pieces itself because a
 * continued string carries an extra option byte at each break.
 */
#include "exchange/BiffRecords.h"

#include "platform/CodePages.h"

#include <QtEndian>

#include <cstring>

namespace tessarin::biff {

RecordCursor::RecordCursor(const QByteArray &stream, qsizetype offset)
    : m_stream(stream)
    , m_at(offset)
{
}

// On End or Damaged neither the record nor the position changes. One to three stray bytes at the
// end count as damage, since a header needs four.
RecordCursor::Step RecordCursor::next(Record *record)
{
    if (m_at < 0 || m_at > m_stream.size())
        return Step::Damaged;
    if (m_at == m_stream.size())
        return Step::End;
    if (m_stream.size() - m_at < 4)
        return Step::Damaged;
    const char *header = m_stream.constData() + m_at;
    const quint16 size = qFromLittleEndian<quint16>(header + 2);
    // Compares the size with what remains after the header, so nothing is added to the offset
    // before the body is known to fit. A 10-byte body moves the cursor by 14.
    if (m_stream.size() - m_at - 4 < size)
        return Step::Damaged;
    record->type = qFromLittleEndian<quint16>(header);
    record->offset = m_at;
    record->data = header + 4;
    record->size = size;
    m_at += 4 + size;
    return Step::Record;
}

// Checks only that a header fits, so next() can still report damage for the same record.
int RecordCursor::peekType() const
{
    if (m_at < 0 || m_stream.size() - m_at < 4)
        return -1;
    return qFromLittleEndian<quint16>(m_stream.constData() + m_at);
}

RecordReader::RecordReader(const Record &record)
{
    m_pieces.push_back({record.data, record.size});
}

void RecordReader::append(const Record &continuation)
{
    m_pieces.push_back({continuation.data, continuation.size});
}

bool RecordReader::advanceIfPieceDone()
{
    // Loops because a continuation may be empty. At the end of the last piece the position stays
    // put, so m_piece remains a valid index.
    while (m_piece < m_pieces.size() && m_at == m_pieces[m_piece].size) {
        if (m_piece + 1 == m_pieces.size())
            return false;
        ++m_piece;
        m_at = 0;
    }
    return m_piece < m_pieces.size();
}

bool RecordReader::atEnd() const
{
    // A failed reader counts as finished, which lets a loop that runs until atEnd() stop.
    if (!m_ok)
        return true;
    for (size_t p = m_piece; p < m_pieces.size(); ++p) {
        if ((p == m_piece ? m_pieces[p].size - m_at : m_pieces[p].size) > 0)
            return false;
    }
    return true;
}

// Copies across piece borders, or only moves forward when out is null. A failed read may already
// have consumed bytes, and m_ok then blocks further reads.
bool RecordReader::take(void *out, qsizetype n)
{
    char *to = static_cast<char *>(out);
    while (m_ok && n > 0) {
        if (!advanceIfPieceDone()) {
            m_ok = false;
            break;
        }
        const Piece &piece = m_pieces[m_piece];
        const qsizetype chunk = std::min(n, piece.size - m_at);
        if (to) {
            std::memcpy(to, piece.data + m_at, size_t(chunk));
            to += chunk;
        }
        m_at += chunk;
        n -= chunk;
    }
    return m_ok;
}

quint8 RecordReader::u8()
{
    quint8 v = 0;
    return take(&v, 1) ? v : 0;
}

quint16 RecordReader::u16()
{
    char b[2];
    return take(b, 2) ? qFromLittleEndian<quint16>(b) : 0;
}

quint32 RecordReader::u32()
{
    char b[4];
    return take(b, 4) ? qFromLittleEndian<quint32>(b) : 0;
}

double RecordReader::f64()
{
    char b[8];
    if (!take(b, 8))
        return 0;
    const quint64 bits = qFromLittleEndian<quint64>(b);
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

void RecordReader::skip(qint64 bytes)
{
    while (m_ok && bytes > 0) {
        // Splits the distance so that each part fits qsizetype even where that is 32 bits wide.
        const qsizetype n = qsizetype(std::min<qint64>(bytes, 1 << 30));
        take(nullptr, n);
        bytes -= n;
    }
}

QString RecordReader::characters(int count, bool wide)
{
    QString text;
    text.reserve(count);
    while (m_ok && count > 0) {
        // Checked only while characters are still due, so a string ending exactly at the border
        // leaves the next piece's option byte unread.
        if (m_at == m_pieces[m_piece].size) {
            // The characters go on in the next CONTINUE record, which says
            // again whether they are stored as bytes or as UTF-16.
            if (m_piece + 1 == m_pieces.size()) {
                m_ok = false;
                break;
            }
            ++m_piece;
            m_at = 0;
            wide = u8() & 0x01;
            continue;
        }
        const Piece &piece = m_pieces[m_piece];
        const qsizetype room = piece.size - m_at;
        const char *p = piece.data + m_at;
        if (wide) {
            if (room < 2) { // a character cut in half
                m_ok = false;
                break;
            }
            const int n = int(std::min<qsizetype>(count, room / 2));
            for (int i = 0; i < n; ++i)
                text.append(QChar(qFromLittleEndian<quint16>(p + 2 * i)));
            m_at += 2 * n;
            count -= n;
        } else {
            const int n = int(std::min<qsizetype>(count, room));
            text.append(QLatin1StringView(p, n));
            m_at += n;
            count -= n;
        }
    }
    return m_ok ? text : QString();
}

QByteArray RecordReader::bytes(int count)
{
    QByteArray b(count, Qt::Uninitialized);
    return take(b.data(), count) ? b : QByteArray();
}

double rkValue(quint32 rk)
{
    double v;
    if (rk & 0x02) {
        // The signed shift keeps negative integers negative. For example, 0x16 gives 5, and 0x17
        // also has the low bit set and gives 0.05.
        v = double(qint32(rk) >> 2);
    } else {
        const quint64 bits = quint64(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&v, &bits, sizeof v);
    }
    return (rk & 0x01) ? v / 100 : v;
}

QString decodeCodePage(int codePage, const QByteArray &bytes)
{
    if (std::optional<QString> text = platform::decodeCodePage(codePage, bytes))
        return *std::move(text);
    return QString::fromLatin1(bytes);
}

QString errorText(quint8 code)
{
    switch (code) {
    case 0x00:
        return QStringLiteral("#NULL!");
    case 0x07:
        return QStringLiteral("#DIV/0!");
    case 0x0F:
        return QStringLiteral("#VALUE!");
    case 0x17:
        return QStringLiteral("#REF!");
    case 0x1D:
        return QStringLiteral("#NAME?");
    case 0x24:
        return QStringLiteral("#NUM!");
    case 0x2A:
        return QStringLiteral("#N/A");
    default:
        return QStringLiteral("#N/A");
    }
}

} // namespace tessarin::biff
