#pragma once

// Small workbooks built byte by byte, as other spreadsheet programs write
// them, without any office program.

#include <QByteArray>
#include <QList>
#include <QString>

namespace tessarin::test {

struct ZipEntry
{
    QString name;
    QByteArray data;
    // When set, the local and central headers claim this uncompressed size
    // instead of the real one (a zip bomb's lie).
    qint64 claimedSize = -1;
};

// A zip archive with stored (uncompressed) entries.
QByteArray buildZip(const QList<ZipEntry> &entries);

struct XlsxSheet
{
    QString name;
    QByteArray sheetData; // the XML inside <sheetData>
};

// A complete .xlsx package: content types, relationships, workbook, the
// sheets and, when given, the shared strings part (the XML inside <sst>).
QList<ZipEntry> xlsxEntries(const QList<XlsxSheet> &sheets, const QByteArray &sharedStrings = {});
QByteArray buildXlsx(const QList<XlsxSheet> &sheets, const QByteArray &sharedStrings = {});

void writeBytes(const QString &path, const QByteArray &bytes);

} // namespace tessarin::test
