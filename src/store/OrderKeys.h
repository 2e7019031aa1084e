#pragma once

#include <QtGlobal>

#include <cstdint>
#include <string>
#include <vector>

namespace tessarin {

class Statement;

// The order keys of a listing's rows, collected row by row and then put in
// order by the engine's own rules: missing values first, then numbers by
// value, then texts by their UTF-8 bytes, then blobs by their bytes; equal
// keys keep the stored order (by rowid). Each key is a few machine words and
// a longer text sits in one shared buffer, so a million keys sort in a few tens of
// milliseconds where the engine's sorter, or keys held as QVariants and
// compared as QStrings, took seconds.
class OrderKeys
{
  public:
    // Room for about `rows` keys, set aside without being touched: too many
    // costs address space only, and the keys are never copied as they grow.
    void reserve(size_t rows);
    // The key in `column` of the statement's current row, for the row `rowId`.
    void add(const Statement &stmt, int column, qint64 rowId);

    // The rowids in order, the keys descending or ascending; missing keys
    // last instead of first with `missingLast` (ties still by rowid). Keys
    // that arrive in ascending order (read from an index) are not sorted again.
    std::vector<qint64> ordered(bool descending, bool missingLast);

  private:
    enum Kind : std::uint8_t { Missing, Number, Text, Blob };
    struct Key
    {
        // A number as bits that order like the number; a text's (blob's)
        // first eight bytes, big-endian, zero-padded.
        std::uint64_t prefix = 0;
        qint64 rowId = 0;
        std::uint32_t offset = 0; // of the whole text (blob) in m_bytes, when longer than its prefix
        std::uint32_t length : 30 = 0;
        Kind kind : 2 = Missing;
    };
    // -1, 0 or 1 as `a` orders before, with or after `b` by value alone.
    int compare(const Key &a, const Key &b) const;
    // By value, equal values by rowid.
    bool before(const Key &a, const Key &b) const;
    // Keys that arrive in that order (read from an index) are left as they are.
    void sortAscending();

    std::vector<Key> m_keys;
    std::string m_bytes;
};

} // namespace tessarin
