/*
 * Turns query results and rows already in memory into CSV text. Both writers go the same way:
 * UTF-8 is set on the stream, the column names form the header, and each value passes through
 * csvValue for its text and then csvField for its quoting. Lines end in CR-LF, and the stream is
 * flushed once at the end.
 */
#include "cli/Csv.h"

#include "store/SqlIdentifier.h"

namespace tessarin::cli {

QString quoteTable(const QString &table)
{
    return quoteIdentifier(table);
}

QString csvField(const QString &text)
{
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n'))
        && !text.contains(QLatin1Char('\r')))
        return text;
    QString quoted = text;
    // Inner quotes are doubled before the outer pair is added, or that pair would be doubled too:
    // a"b becomes "a""b".
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString csvValue(const QVariant &value)
{
    // A missing value and an empty string both come out as an empty field.
    if (value.isNull())
        return {};
    if (value.typeId() == QMetaType::Double)
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    return value.toString();
}

void writeCsv(Statement &stmt, QTextStream &out)
{
    out.setEncoding(QStringConverter::Utf8);
    QStringList header;
    for (int i = 0; i < stmt.columnCount(); ++i)
        header << csvField(stmt.columnName(i));
    out << header.join(QLatin1Char(',')) << "\r\n";
    while (stmt.next()) {
        QStringList fields;
        for (int i = 0; i < stmt.columnCount(); ++i)
            fields << csvField(csvValue(stmt.value(i)));
        out << fields.join(QLatin1Char(',')) << "\r\n";
    }
    out.flush();
}

void writeCsv(const RecordSet &rows, QTextStream &out)
{
    out.setEncoding(QStringConverter::Utf8);
    QStringList header;
    for (const QString &column : rows.columns())
        header << csvField(column);
    out << header.join(QLatin1Char(',')) << "\r\n";
    for (int row = 0; row < rows.rowCount(); ++row) {
        QStringList fields;
        for (int column = 0; column < rows.columnCount(); ++column)
            fields << csvField(csvValue(rows.value(row, column)));
        out << fields.join(QLatin1Char(',')) << "\r\n";
    }
    out.flush();
}

} // namespace tessarin::cli
