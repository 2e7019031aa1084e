#include "store/GridColumns.h"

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

// The length of listingText(value), without making the text for the common
// kinds: a whole examination's listing has millions of values.
qsizetype listingTextLength(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::LongLong: {
        const qlonglong number = value.toLongLong();
        qsizetype digits = number < 0 ? 2 : 1;
        for (qulonglong rest = number < 0 ? 0 - qulonglong(number) : qulonglong(number); rest >= 10; rest /= 10)
            ++digits;
        return digits;
    }
    case QMetaType::QString:
        return static_cast<const QString *>(value.constData())->size();
    default:
        return listingText(value).size();
    }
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
    // Row by row, the way the rows lie in memory.
    std::vector<qsizetype> longest;
    for (const QString &caption : rows.columns())
        longest.push_back(caption.size());
    for (int row = 0; row < rows.rowCount(); ++row) {
        const std::vector<QVariant> &values = rows.row(row);
        for (size_t column = 0; column < std::min(values.size(), longest.size()); ++column) {
            if (!values[column].isNull())
                longest[column] = std::max(longest[column], listingTextLength(values[column]));
        }
    }
    for (int column = 0; column < rows.columnCount(); ++column) {
        const qsizetype characters = longest[size_t(column)];
        // Kept in half characters so that 7 / 2 stays 3.5 characters.
        qsizetype halves = characters * 2;
        if (hasCurrent) {
            const QVariant &current = rows.value(currentRow, column);
            if (isNumericValue(current) || readsAsLatin(listingText(current)))
                halves = characters;
        }
        // Never narrower than the caption: "平均分排名" stays readable.
        halves = std::max(halves, 2 * rows.columns()[column].size());
        widths.append(int(halves * TwipsPerCharacter / 2));
    }
    return widths;
}

} // namespace tessarin
