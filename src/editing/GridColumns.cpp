#include "editing/GridColumns.h"

namespace tessarin {

namespace {

constexpr int TwipsPerCharacter = 300;

bool isNumericValue(const QVariant &value)
{
    if (value.isNull())
        return false;
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Double:
        return true;
    default:
        break;
    }
    // Text that reads as a number counts as one.
    const QString text = value.toString().trimmed();
    if (text.isEmpty())
        return false;
    bool ok = false;
    text.toDouble(&ok);
    return ok;
}

// A text that sorts between "a" and "z" or between "A" and "Z": it starts with
// a Latin letter and does not sort after the last one ("abc" does, "zz" not).
bool readsAsLatin(const QString &text)
{
    auto between = [&](QLatin1StringView low, QLatin1StringView high) {
        return QString::compare(text, low) >= 0 && QString::compare(text, high) <= 0;
    };
    return between(QLatin1StringView("a"), QLatin1StringView("z")) ||
           between(QLatin1StringView("A"), QLatin1StringView("Z"));
}

} // namespace

QString listingText(const QVariant &value)
{
    if (value.isNull())
        return {};
    if (value.typeId() == QMetaType::Double)
        return QString::number(value.toDouble(), 'g', 15);
    return value.toString();
}

QList<int> fitGridColumnTwips(const RecordSet &rows, int currentRow)
{
    QList<int> widths;
    if (rows.isEmpty())
        return widths;
    const bool hasCurrent = currentRow >= 0 && currentRow < rows.rowCount();
    widths.reserve(rows.columnCount());
    for (int column = 0; column < rows.columnCount(); ++column) {
        qsizetype characters = rows.columns().at(column).size();
        for (int row = 0; row < rows.rowCount(); ++row) {
            const QVariant &value = rows.value(row, column);
            if (!value.isNull())
                characters = std::max(characters, listingText(value).size());
        }
        // Kept in half characters so that 7 / 2 stays 3.5 characters.
        qsizetype halves = characters * 2;
        if (hasCurrent) {
            const QVariant &current = rows.value(currentRow, column);
            if (isNumericValue(current) || readsAsLatin(listingText(current)))
                halves = characters;
        }
        widths.append(int(halves * TwipsPerCharacter / 2));
    }
    return widths;
}

} // namespace tessarin
