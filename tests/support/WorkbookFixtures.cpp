/*
 * Writes .xlsx packages without a zip or spreadsheet library. xlsxEntries composes the XML parts
 * and links them by relationship ids, buildZip lays the parts out as an uncompressed archive, and
 * buildXlsx chains the two. A test can take the list from xlsxEntries, change, drop or add parts,
 * and pass it to buildZip itself to get a damaged or unusual package. Numbers in the archive are
 * little-endian on every machine, through put16 and put32.
 */
#include "WorkbookFixtures.h"

#include <QFile>
#include <QtEndian>

#include <gtest/gtest.h>

namespace tessarin::test {

namespace {

// The CRC-32 that zip uses, worked a byte at a time through a table; the text "123456789" gives
// 0xCBF43926.
quint32 crc32(const QByteArray &data)
{
    static quint32 table[256];
    static bool ready = false;
    // The table is filled on the first call and kept for later ones.
    if (!ready) {
        for (quint32 i = 0; i < 256; ++i) {
            quint32 c = i;
            // Eight shifts, one for each bit of the index; the polynomial is mixed in when the bit
            // shifted out is 1.
            for (int k = 0; k < 8; ++k)
                c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[i] = c;
        }
        ready = true;
    }
    // Starting from all ones makes leading zero bytes count; the result is inverted again at the
    // end.
    quint32 crc = 0xFFFFFFFFu;
    for (const char ch : data)
        crc = table[(crc ^ quint8(ch)) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

void put16(QByteArray &b, quint16 v)
{
    char x[2];
    qToLittleEndian(v, x);
    b.append(x, 2);
}

void put32(QByteArray &b, quint32 v)
{
    char x[4];
    qToLittleEndian(v, x);
    b.append(x, 4);
}

} // namespace

// Writes each entry's header, name and data to `out` while collecting its directory record in
// `central`, which is appended after the last entry.
QByteArray buildZip(const QList<ZipEntry> &entries)
{
    QByteArray out;
    QByteArray central;
    for (const ZipEntry &e : entries) {
        const QByteArray name = e.name.toUtf8();
        const quint32 crc = crc32(e.data);
        const quint32 size = quint32(e.data.size());
        // Any claim from 0 upwards is used as given; a negative one means the real size.
        const quint32 claimed = e.claimedSize >= 0 ? quint32(e.claimedSize) : size;
        // Taken before the local header is written, since the directory must point at the header's
        // first byte. After a first entry with a one-byte name and 5 bytes of data, the second
        // starts at 30 + 1 + 5 = 36.
        const quint32 offset = quint32(out.size());
        put32(out, 0x04034b50);
        put16(out, 20);
        put16(out, 0x0800); // UTF-8 names
        put16(out, 0);      // stored
        put16(out, 0);
        // The DOS date for 1 January 1980 (year 0, month 1, day 1), with time 0 before it. Being
        // fixed, it makes equal entries give equal bytes.
        put16(out, 0x21);
        put32(out, crc);
        // The stored size stays true even when the other is a false claim, so a reader can still
        // find the end of the data.
        put32(out, size);
        put32(out, claimed);
        put16(out, quint16(name.size()));
        put16(out, 0);
        out += name;
        out += e.data;

        // The directory repeats the local header's values, so both places make the same claim
        // about the size.
        put32(central, 0x02014b50);
        put16(central, 20);
        put16(central, 20);
        put16(central, 0x0800);
        put16(central, 0);
        put16(central, 0);
        put16(central, 0x21);
        put32(central, crc);
        put32(central, size);
        put32(central, claimed);
        put16(central, quint16(name.size()));
        put16(central, 0);
        put16(central, 0);
        put16(central, 0);
        put16(central, 0);
        put32(central, 0);
        put32(central, offset);
        central += name;
    }
    // Noted before the directory is appended, because the end record has to state where it begins.
    const quint32 centralOffset = quint32(out.size());
    out += central;
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    // The entry count is written twice: for this disk and for the whole archive, which are the
    // same here.
    put16(out, quint16(entries.size()));
    put16(out, quint16(entries.size()));
    put32(out, quint32(central.size()));
    put32(out, centralOffset);
    put16(out, 0);
    return out;
}

// The content types, workbook and relationships grow side by side, one piece for each sheet, and
// are closed only after the optional shared strings have been added.
QList<ZipEntry> xlsxEntries(const QList<XlsxSheet> &sheets, const QByteArray &sharedStrings)
{
    const QByteArray main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    const QByteArray rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    QByteArray types =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        "<Override PartName=\"/xl/workbook.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>";
    QByteArray workbook = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<workbook xmlns=\"" + main +
                          "\" xmlns:r=\"" + rel + "\"><sheets>";
    QByteArray workbookRels = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                              "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    QList<ZipEntry> sheetEntries;
    for (int i = 0; i < sheets.size(); ++i) {
        // One number, counted from 1, ties the file name, sheetId and rId together; the workbook
        // finds its sheet through the matching relationship.
        const QByteArray n = QByteArray::number(i + 1);
        types += "<Override PartName=\"/xl/worksheets/sheet" + n +
                 ".xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>";
        // The name is escaped for use in an attribute ("A&B" becomes "A&amp;B"), whereas sheetData
        // goes in raw and must already be XML.
        workbook += "<sheet name=\"" + sheets[i].name.toHtmlEscaped().toUtf8() + "\" sheetId=\"" + n + "\" r:id=\"rId" +
                    n + "\"/>";
        workbookRels += "<Relationship Id=\"rId" + n + "\" Type=\"" + rel + "/worksheet\" Target=\"worksheets/sheet" +
                        n + ".xml\"/>";
        sheetEntries.append({QStringLiteral("xl/worksheets/sheet%1.xml").arg(i + 1),
                             "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<worksheet xmlns=\"" +
                                 main + "\" xmlns:r=\"" + rel + "\"><sheetData>" + sheets[i].sheetData +
                                 "</sheetData></worksheet>"});
    }
    workbook += "</sheets></workbook>";
    QList<ZipEntry> entries;
    // Null, not empty, leaves the part out: an empty but non-null array still produces an empty
    // <sst>.
    if (!sharedStrings.isNull()) {
        types += "<Override PartName=\"/xl/sharedStrings.xml\" "
                 "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/>";
        // "rIdS" cannot clash with the numbered ids of the sheets.
        workbookRels += "<Relationship Id=\"rIdS\" Type=\"" + rel + "/sharedStrings\" Target=\"sharedStrings.xml\"/>";
        entries.append({QStringLiteral("xl/sharedStrings.xml"),
                        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<sst xmlns=\"" + main + "\">" +
                            sharedStrings + "</sst>"});
    }
    types += "</Types>";
    workbookRels += "</Relationships>";
    // Each prepend goes in front of the one before, so the final order is content types, package
    // relationships, workbook, its relationships, shared strings, sheets.
    entries.prepend({QStringLiteral("xl/_rels/workbook.xml.rels"), workbookRels});
    entries.prepend({QStringLiteral("xl/workbook.xml"), workbook});
    entries.prepend({QStringLiteral("_rels/.rels"),
                     "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                     "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                     "<Relationship Id=\"rId1\" Type=\"" +
                         rel +
                         "/officeDocument\" Target=\"xl/workbook.xml\"/>"
                         "</Relationships>"});
    entries.prepend({QStringLiteral("[Content_Types].xml"), types});
    entries.append(sheetEntries);
    return entries;
}

QByteArray buildXlsx(const QList<XlsxSheet> &sheets, const QByteArray &sharedStrings)
{
    return buildZip(xlsxEntries(sheets, sharedStrings));
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

} // namespace tessarin::test
