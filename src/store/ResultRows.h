#pragma once

#include "store/RowStream.h"

#include <QString>

#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessarin {

struct TableLayout;

// Rows of a small result table gathered in memory, typed as the database
// stores them, and handed to it in one insert (far cheaper than a statement
// per row). Decimals are kept as whole counts of tenths or hundredths, so
// that what is written is known exactly. Texts are borrowed: each must
// outlive the insert (the exam image's texts do, and so do those kept by
// ResultTexts).
class ResultRows : public RowSource
{
  public:
    explicit ResultRows(int columns)
        : m_columns(columns)
    {
    }

    ResultRows &null() { return add(Kind::Null, 0); }
    ResultRows &integer(qint64 value) { return add(Kind::Integer, value); }
    ResultRows &tenths(qint64 count) { return add(Kind::Tenths, count); }
    ResultRows &hundredths(qint64 count) { return add(Kind::Hundredths, count); }
    // NULL for an empty value.
    ResultRows &hundredths(const std::optional<qint64> &count) { return count ? hundredths(*count) : null(); }
    // Three decimals (coefficients such as a reliability); NULL for an empty
    // value. The engine checks their scale.
    ResultRows &thousandths(const std::optional<qint64> &count)
    {
        return count ? add(Kind::Thousandths, *count) : null();
    }
    ResultRows &tenths(const std::optional<qint64> &count) { return count ? tenths(*count) : null(); }
    // A missing text (null data) is stored as NULL.
    ResultRows &text(std::string_view utf8)
    {
        if (!utf8.data())
            return null();
        m_cells.push_back({Kind::Text, 0, utf8});
        return *this;
    }

    int columnCount() const { return m_columns; }
    qint64 rowCount() const override { return qint64(m_cells.size()) / m_columns; }
    void value(qint64 row, int column, Cell &cell) const override;
    void reserveRows(qint64 rows) { m_cells.reserve(size_t(rows * m_columns)); }
    // How the engine must check these rows against `layout`, whose columns
    // they fill in order: not at all when every value is shown to meet its
    // column's check (store/ProvenChecks.h), as the rows' kinds and sizes
    // tell.
    RowChecks checksFor(const TableLayout &layout) const;

  private:
    enum class Kind : unsigned char { Null, Integer, Tenths, Hundredths, Thousandths, Text };
    struct Value
    {
        Kind kind;
        qint64 number;
        std::string_view text;
    };
    ResultRows &add(Kind kind, qint64 number)
    {
        m_cells.push_back({kind, number, {}});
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
