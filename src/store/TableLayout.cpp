#include "store/TableLayout.h"

#include "store/Database.h"
#include "store/SqlIdentifier.h"

#include <QRegularExpression>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>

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

namespace {

// 10^0 … 10^22, each exact in a double.
constexpr int kExactPowersOfTen = 22;
constexpr double kPowersOfTen[kExactPowersOfTen + 1] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                        1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                                        1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
// From here on every double is a whole number.
constexpr double kTwoTo52 = 0x1p52;

// |value| rounded at `scale` decimals as its shortest round-trip decimal text
// reads: the digits of that text cut after the scale, up by one when the
// first digit cut is 5 or more. Exact at every magnitude, and slower than the
// binary shortcut, which leaves only the values near a half to it.
double roundShortestText(double magnitude, int scale)
{
    // d.ddddde±x: up to 17 digits and an exponent of at most three.
    char text[32];
    const auto [end, error] = std::to_chars(text, text + sizeof text, magnitude, std::chars_format::scientific);
    if (error != std::errc())
        return magnitude;
    char digits[24];
    int count = 0;
    const char *p = text;
    for (; p != end && *p != 'e'; ++p) {
        if (*p != '.')
            digits[count++] = *p;
    }
    int exponent = 0;
    std::from_chars(p + 1 + (p[1] == '+'), end, exponent);
    // The digits kept: those before the point (exponent + 1) and `scale` after it.
    const int kept = exponent + 1 + scale;
    if (kept >= count)
        return magnitude; // no more decimals than the scale: nothing to round
    if (kept < 0)
        return 0.0; // the first digit cut is a leading zero
    std::uint64_t units = 0;
    for (int i = 0; i < kept; ++i)
        units = units * 10 + std::uint64_t(digits[i] - '0');
    units += digits[kept] >= '5' ? 1 : 0;
    // Two exact operands and one division: the double nearest the decimal.
    if (units <= (std::uint64_t(1) << 53) && scale <= kExactPowersOfTen)
        return double(units) / kPowersOfTen[scale];
    char decimal[48];
    const int length =
        std::snprintf(decimal, sizeof decimal, "%llue-%d", static_cast<unsigned long long>(units), scale);
    double result = 0.0;
    std::from_chars(decimal, decimal + length, result);
    return result;
}

} // namespace

double roundHalfAwayFromZero(double value, int scale)
{
    if (!std::isfinite(value) || scale < 0)
        return value;
    const double magnitude = std::fabs(value);
    double rounded = 0.0;
    // The scaled value differs from the scaled decimal text by less than two
    // units in its last place (half a unit between the value and its text,
    // half a unit in the product). Whenever its fraction lies further than
    // that from a half, both round alike, and the binary value decides.
    const double scaled = scale <= kExactPowersOfTen ? magnitude * kPowersOfTen[scale] : kTwoTo52;
    const double fraction = scaled - std::floor(scaled);
    if (scaled < kTwoTo52 && std::fabs(fraction - 0.5) > scaled * 0x1p-50)
        rounded = (std::floor(scaled) + (fraction > 0.5 ? 1.0 : 0.0)) / kPowersOfTen[scale];
    else
        rounded = roundShortestText(magnitude, scale);
    // A value that rounds to nothing is a plain zero, not a negative one.
    return rounded == 0.0 ? 0.0 : std::copysign(rounded, value);
}

} // namespace tessarin
