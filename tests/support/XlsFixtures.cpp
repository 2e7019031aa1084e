/*
 * Assembles .xls workbooks from raw records. The little-endian helpers and biffRecord form the
 * bytes, xlsStream arranges them into a workbook stream with correct sheet offsets, and buildXls
 * wraps that stream in a compound file. Record contents passed by a test go in unchanged, so it
 * can supply malformed ones.
 */
#include "XlsFixtures.h"

#include "exchange/CompoundFile.h"
#include "platform/CodePages.h"

#include <QtEndian>

#include <cstring>

namespace tessarin::test {

QByteArray le16(quint16 v)
{
    char b[2];
    qToLittleEndian(v, b);
    return QByteArray(b, 2);
}

QByteArray le32(quint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    return QByteArray(b, 4);
}

QByteArray le64(double v)
{
    quint64 bits;
    // Copies the bit pattern of the double, as a cast would convert its value.
    std::memcpy(&bits, &v, sizeof bits);
    char b[8];
    qToLittleEndian(bits, b);
    return QByteArray(b, 8);
}

QByteArray biffRecord(quint16 type, const QByteArray &data)
{
    return le16(type) + le16(quint16(data.size())) + data;
}

QByteArray cellHead(int row, int column)
{
    return le16(quint16(row)) + le16(quint16(column)) + le16(15);
}

// "AB" becomes 02 00 01 41 00 42 00.
QByteArray wideString(const QString &text)
{
    QByteArray b = le16(quint16(text.size())) + QByteArray(1, '\x01');
    for (const QChar c : text)
        b += le16(c.unicode());
    return b;
}

QByteArray xlsStream(const QList<XlsSheet> &sheets, const QByteArray &globals, bool biff5)
{
    const auto bof = [&](quint16 kind) {
        return biffRecord(0x0809, le16(biff5 ? 0x0500 : 0x0600) + le16(kind) + QByteArray(biff5 ? 4 : 12, '\0'));
    };
    QList<QByteArray> boundSheets;
    for (const XlsSheet &s : sheets) {
        QByteArray name;
        if (biff5) {
            // The length byte counts encoded bytes here but UTF-16 units below: "一班" has 4 and 2.
            // The name must be encodable in the code page.
            const QByteArray bytes = *platform::encodeCodePage(936, s.name);
            name = QByteArray(1, char(bytes.size())) + bytes;
        } else {
            name = QByteArray(1, char(s.name.size())) + QByteArray(1, '\x01');
            for (const QChar c : s.name)
                name += le16(c.unicode());
        }
        boundSheets.append(QByteArray(1, char(s.visibility)) + QByteArray(1, char(s.kind)) + name);
    }
    // Sheet offsets stand ahead of the sheets, so the size of the globals is worked out first. The
    // 4 is the closing EOF; each BOUNDSHEET adds a 4-byte header and a 4-byte offset. One BIFF8
    // sheet "A" without globals gives 20 + 4 + 14 = 38, where its BOF begins.
    qsizetype globalsSize = bof(0x0005).size() + globals.size() + 4;
    for (const QByteArray &b : boundSheets)
        globalsSize += 4 + 4 + b.size();
    QByteArray stream = bof(0x0005) + globals;
    QByteArray body;
    for (int i = 0; i < sheets.size(); ++i) {
        // Uses the body's size before this sheet is added, which is the sheet's own start.
        stream += biffRecord(0x0085, le32(quint32(globalsSize + body.size())) + boundSheets.at(i));
        body += bof(sheets.at(i).kind == 2 ? 0x0020 : 0x0010) + sheets.at(i).records + biffRecord(0x000A, {});
    }
    stream += biffRecord(0x000A, {});
    return stream + body;
}

QByteArray buildXls(const QList<XlsSheet> &sheets, const QByteArray &globals, bool biff5)
{
    return buildCompoundFile(biff5 ? QStringLiteral("Book") : QStringLiteral("Workbook"),
                             xlsStream(sheets, globals, biff5));
}

} // namespace tessarin::test
