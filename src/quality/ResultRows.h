#pragma once

#include "store/RowStream.h"

#include <QString>

#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessarin {

// Rows of a small result table gathered in memory, typed as the database
// stores them, and handed to it in one insert (far cheaper than a statement
// per row). Texts are borrowed: each must outlive the insert (the exam
// image's texts do, and so do those kept by ResultTexts).
class ResultRows : public RowSource
{
  public:
    explicit ResultRows(int columns)
        : m_columns(columns)
    {
    }

    ResultRows &null() { return add({}); }
    ResultRows &integer(qint64 value) { return add({Kind::Integer, {.integer = value}, {}}); }
    ResultRows &real(double value) { return add({Kind::Real, {.real = value}, {}}); }
    ResultRows &real(const std::optional<double> &value) { return value ? real(*value) : null(); }
    // A missing text (null data) is stored as NULL.
    ResultRows &text(std::string_view utf8) { return utf8.data() ? add({Kind::Text, {}, utf8}) : null(); }

    int columnCount() const { return m_columns; }
    qint64 rowCount() const override { return qint64(m_cells.size()) / m_columns; }
    void value(qint64 row, int column, Cell &cell) const override;

  private:
    enum class Kind : unsigned char { Null, Integer, Real, Text };
    struct Value
    {
        Kind kind = Kind::Null;
        union {
            qint64 integer;
            double real;
        } number{.integer = 0};
        std::string_view text;
    };
    ResultRows &add(const Value &value)
    {
        m_cells.push_back(value);
        return *this;
    }

    int m_columns;
    std::vector<Value> m_cells;
};

// The UTF-8 of the texts a computation adds to its rows (subject and line
// names), kept at fixed addresses for as long as the rows that borrow them.
class ResultTexts
{
  public:
    std::string_view keep(const QString &text)
    {
        const QByteArray utf8 = text.toUtf8();
        return m_texts.emplace_back(utf8.constData(), size_t(utf8.size()));
    }

  private:
    std::deque<std::string> m_texts; // grows without moving what it holds
};

} // namespace tessarin
