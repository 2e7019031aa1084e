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
    // Empties the rows, keeping their memory for the next ones.
    void clear() { m_cells.clear(); }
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

// Rows of a large table computed a block at a time as the insert reads them,
// for a table written in another order than its values lie in memory (a
// ranked list of students): filling a block reads a row's values with many
// loads under way at once, where the insert, asking for one value at a time
// between its own work, would wait for each. Only one block is held.
class BlockedRows : public RowSource
{
  public:
    explicit BlockedRows(int columns, qint64 blockRows = 1024)
        : m_block(columns)
        , m_blockRows(blockRows)
    {
    }
    void value(qint64 row, int column, Cell &cell) const final;

  protected:
    // Appends rows first … first + count − 1, every column of each in order.
    virtual void fill(qint64 first, qint64 count, ResultRows &block) const = 0;

  private:
    // The insert reads the rows in order, on one thread: the block follows it.
    mutable ResultRows m_block;
    mutable qint64 m_first = -1;
    qint64 m_blockRows;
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
