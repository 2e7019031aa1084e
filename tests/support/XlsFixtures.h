#pragma once

// .xls workbooks built record by record, for the cases no writer at hand
// produces: split strings, formula results, BIFF5 code pages, damage.

#include <QByteArray>
#include <QList>
#include <QString>

namespace tessarin::test {

QByteArray le16(quint16 v);
QByteArray le32(quint32 v);
QByteArray le64(double v);

// One record: type, length, data.
QByteArray biffRecord(quint16 type, const QByteArray &data);
// Row, column and format index 15: the head of every cell record.
QByteArray cellHead(int row, int column);
// A BIFF8 string: 16-bit length, option byte, characters as UTF-16.
QByteArray wideString(const QString &text);

struct XlsSheet
{
    QString name;
    QByteArray records; // between the sheet's BOF and EOF
    quint8 visibility = 0;
    quint8 kind = 0; // 0 worksheet, 2 chart
};

// A workbook stream: BOF, `globals` (CODEPAGE, SST, ...), one BOUNDSHEET per
// sheet, EOF, then each sheet. BIFF5 (`biff5`) names sheets in GBK bytes and
// calls the stream "Book".
QByteArray xlsStream(const QList<XlsSheet> &sheets, const QByteArray &globals = {}, bool biff5 = false);
// The stream inside a compound file.
QByteArray buildXls(const QList<XlsSheet> &sheets, const QByteArray &globals = {}, bool biff5 = false);

} // namespace tessarin::test
