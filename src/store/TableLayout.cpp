#include "store/TableLayout.h"

#include "store/Database.h"
#include "store/SqlIdentifier.h"

#include <QRegularExpression>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace tessarin {

TableLayout TableLayout::parse(const QString &table, const QString &columnList)
{
    TableLayout layout{table, {}};
    int depth = 0;
    QString current;
    auto flush = [&] {
        const QString item = current.trimmed();
        current.clear();
        if (item.isEmpty())
            return;
        const qsizetype space = item.indexOf(QLatin1Char(' '));
        layout.columns.append({item.left(space).trimmed(), item.mid(space + 1).trimmed()});
    };
    for (const QChar c : columnList) {
        if (c == QLatin1Char('('))
            ++depth;
        else if (c == QLatin1Char(')'))
            --depth;
        if (c == QLatin1Char(',') && depth == 0)
            flush();
        else
            current += c;
    }
    flush();
    return layout;
}

QStringList TableLayout::columnNames() const
{
    QStringList names;
    for (const ColumnLayout &c : columns)
        names << c.name;
    return names;
}

ColumnCheck columnCheck(const ColumnLayout &column)
{
    static const QRegularExpression varchar(QStringLiteral("^varchar\\((\\d+)\\)$"),
                                            QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression decimal(QStringLiteral("^(?:numeric|decimal)\\((\\d+),(\\d+)\\)$"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QString type = column.type.trimmed();
    if (const auto m = varchar.match(type); m.hasMatch())
        return {ColumnCheck::MaxLength, m.captured(1).toInt()};
    if (const auto m = decimal.match(type); m.hasMatch())
        return {ColumnCheck::Scale, m.captured(2).toInt()};
    const QString lower = type.toLower();
    if (lower == QLatin1String("short") || lower == QLatin1String("integer") || lower == QLatin1String("long"))
        return {ColumnCheck::Integer, 0};
    if (lower == QLatin1String("single") || lower == QLatin1String("double") || lower == QLatin1String("real"))
        return {ColumnCheck::Number, 0};
    return {};
}

int sqlTextLength(std::string_view text)
{
    int length = 0;
    for (size_t i = 0; i < text.size() && text[i] != '\0';) {
        ++length;
        // A lead byte takes the continuation bytes after it.
        if (static_cast<unsigned char>(text[i++]) >= 0xC0) {
            while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
                ++i;
        }
    }
    return length;
}

QString columnDefinition(const ColumnLayout &column)
{
    const QString q = quoteIdentifier(column.name);
    const QString type = column.type.trimmed();
    auto constraint = [&](const QString &name) { return QStringLiteral(" CONSTRAINT ") + quoteIdentifier(name); };

    const ColumnCheck check = columnCheck(column);
    const QString limit = QString::number(check.limit);
    switch (check.kind) {
    case ColumnCheck::MaxLength:
        return q + QLatin1Char(' ') + type + constraint(QStringLiteral("len:%1:%2").arg(column.name, limit)) +
               QStringLiteral(" CHECK(length(%1) <= %2)").arg(q, limit);
    case ColumnCheck::Scale:
        return q + QLatin1Char(' ') + type + constraint(QStringLiteral("num:%1:%2").arg(column.name, limit)) +
               QStringLiteral(" CHECK(%1 IS NULL OR (typeof(%1) IN ('integer','real') AND %1 = round(%1, %2)))")
                   .arg(q, limit);
    case ColumnCheck::Integer:
        return q + QLatin1Char(' ') + type + constraint(QStringLiteral("int:%1").arg(column.name)) +
               QStringLiteral(" CHECK(%1 IS NULL OR typeof(%1) = 'integer')").arg(q);
    case ColumnCheck::Number:
        return q + QStringLiteral(" REAL") + constraint(QStringLiteral("real:%1").arg(column.name)) +
               QStringLiteral(" CHECK(%1 IS NULL OR typeof(%1) IN ('integer','real'))").arg(q);
    case ColumnCheck::None:
        break;
    }
    return q + QLatin1Char(' ') + type;
}

QString TableLayout::createSql() const
{
    QStringList defs;
    for (const ColumnLayout &c : columns)
        defs << columnDefinition(c);
    return QStringLiteral("CREATE TABLE ") + quoteIdentifier(name) + QLatin1Char('(') + defs.join(QLatin1Char(',')) +
           QLatin1Char(')');
}

Status readTableLayout(Database &db, const QString &table, TableLayout *out)
{
    RecordSet rows;
    if (Status s = db.query(QStringLiteral("SELECT name, type FROM pragma_table_info(?) ORDER BY cid"), {table}, &rows);
        !s)
        return s;
    if (rows.isEmpty())
        return Status::failure(QStringLiteral("表“%1”不存在！").arg(table));
    TableLayout layout{table, {}};
    for (int i = 0; i < rows.rowCount(); ++i)
        layout.columns.append({rows.text(i, 0), rows.text(i, 1)});
    *out = layout;
    return Status::success();
}

Status recreateTable(Database &db, const TableLayout &layout)
{
    if (Status s = db.dropTableIfExists(layout.name); !s)
        return s;
    return db.exec(layout.createSql());
}

double roundHalfAwayFromZero(double value, int scale)
{
    if (!std::isfinite(value))
        return value;
    const double factor = std::pow(10.0, scale);
    // Away from a half the binary value rounds as its decimal text does: the
    // two differ far less than the margin, so the text is needed only near one.
    {
        const double scaled = std::fabs(value) * factor;
        const double frac = scaled - std::floor(scaled);
        if (std::fabs(frac - 0.5) > 1e-6 * std::max(1.0, scaled))
            return std::copysign(std::floor(scaled + 0.5) / factor, value);
    }
    // Decide on the shortest decimal text that reads back as `value`, so that a
    // binary neighbour of a half (2.675 is 2.67499999...) still rounds up.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.15g", value);
    const double decimalValue = std::strtod(buffer, nullptr);
    const double scaled = std::fabs(decimalValue) * factor;
    double rounded = std::floor(scaled + 0.5);
    // Guard against the product itself landing just below a half.
    const double frac = scaled - std::floor(scaled);
    if (std::fabs(frac - 0.5) < 1e-7 * std::max(1.0, scaled))
        rounded = std::floor(scaled) + 1.0;
    return std::copysign(rounded / factor, value);
}

} // namespace tessarin
