#include "store/OrderKeys.h"

#include "store/Database.h"

#include <algorithm>
#include <cstring>

namespace tessarin {

namespace {

// The bits of a double as an unsigned number in the double's own order.
std::uint64_t orderedBits(double value)
{
    if (value == 0)
        value = 0; // -0 and 0 are equal
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return (bits >> 63) != 0 ? ~bits : bits | (std::uint64_t(1) << 63);
}

// The first eight bytes, big-endian and zero-padded: two prefixes that differ
// order as the whole byte strings do.
std::uint64_t prefixOf(QByteArrayView bytes)
{
    std::uint64_t prefix = 0;
    const qsizetype n = std::min<qsizetype>(bytes.size(), 8);
    for (qsizetype i = 0; i < n; ++i)
        prefix |= std::uint64_t(std::uint8_t(bytes[i])) << (56 - 8 * i);
    return prefix;
}

} // namespace

void OrderKeys::reserve(size_t rows)
{
    m_keys.reserve(rows);
}

void OrderKeys::add(const Statement &stmt, int column, qint64 rowId)
{
    Key key;
    key.rowId = rowId;
    switch (stmt.storage(column)) {
    case Statement::Storage::Null:
        break;
    case Statement::Storage::Integer:
        // Exact for every number a score, rank or count holds (below 2^53).
        key.kind = Number;
        key.prefix = orderedBits(double(stmt.integer(column)));
        break;
    case Statement::Storage::Real:
        key.kind = Number;
        key.prefix = orderedBits(stmt.real(column));
        break;
    case Statement::Storage::Text:
    case Statement::Storage::Blob: {
        const QByteArrayView bytes = stmt.bytes(column);
        key.kind = stmt.storage(column) == Statement::Storage::Text ? Text : Blob;
        key.prefix = prefixOf(bytes);
        key.length = std::uint32_t(bytes.size());
        // Eight bytes or fewer are all in the prefix: most exam numbers and
        // names never reach the buffer.
        if (bytes.size() > 8) {
            key.offset = std::uint32_t(m_bytes.size());
            m_bytes.append(bytes.data(), size_t(bytes.size()));
        }
        break;
    }
    }
    m_keys.push_back(key);
}

int OrderKeys::compare(const Key &a, const Key &b) const
{
    if (a.kind != b.kind)
        return a.kind < b.kind ? -1 : 1;
    if (a.prefix != b.prefix)
        return a.prefix < b.prefix ? -1 : 1;
    if (a.kind == Missing || a.kind == Number)
        return 0;
    // Equal first eight bytes: the whole bytes, then the shorter first.
    const int common = int(std::min(a.length, b.length));
    if (common > 8) {
        const char *bytes = m_bytes.data();
        if (const int order = std::memcmp(bytes + a.offset + 8, bytes + b.offset + 8, size_t(common - 8)); order != 0)
            return order < 0 ? -1 : 1;
    }
    return a.length == b.length ? 0 : (a.length < b.length ? -1 : 1);
}

bool OrderKeys::before(const Key &a, const Key &b) const
{
    const int order = compare(a, b);
    return order != 0 ? order < 0 : a.rowId < b.rowId;
}

void OrderKeys::sortAscending()
{
    if (std::is_sorted(m_keys.begin(), m_keys.end(), [&](const Key &a, const Key &b) { return before(a, b); }))
        return;
    // First by the machine words alone, which decide almost every pair; then
    // each run of texts (blobs) alike in their first eight bytes by its bytes.
    std::sort(m_keys.begin(), m_keys.end(), [](const Key &a, const Key &b) {
        if (a.kind != b.kind)
            return a.kind < b.kind;
        if (a.prefix != b.prefix)
            return a.prefix < b.prefix;
        return a.rowId < b.rowId;
    });
    for (auto run = m_keys.begin(); run != m_keys.end();) {
        const auto end = std::find_if(run + 1, m_keys.end(),
                                      [&](const Key &k) { return k.kind != run->kind || k.prefix != run->prefix; });
        if ((run->kind == Text || run->kind == Blob) && end - run > 1)
            std::sort(run, end, [&](const Key &a, const Key &b) { return before(a, b); });
        run = end;
    }
}

std::vector<qint64> OrderKeys::ordered(bool descending, bool missingLast)
{
    sortAscending();
    if (descending) {
        // Equal keys stay together and keep their rowid order.
        std::reverse(m_keys.begin(), m_keys.end());
        for (auto run = m_keys.begin(); run != m_keys.end();) {
            const auto end = std::find_if(run + 1, m_keys.end(), [&](const Key &k) { return compare(k, *run) != 0; });
            std::reverse(run, end);
            run = end;
        }
    }
    // Missing keys stand first ascending, last descending. Ascending they are
    // one block at the front: turning it to the end keeps every order, without
    // a second copy of the keys (a million keys: 24 MB of fresh memory).
    if (missingLast && !descending) {
        const auto firstPresent =
            std::find_if(m_keys.begin(), m_keys.end(), [](const Key &k) { return k.kind != Missing; });
        std::rotate(m_keys.begin(), firstPresent, m_keys.end());
    }
    std::vector<qint64> rowIds;
    rowIds.reserve(m_keys.size());
    for (const Key &key : m_keys)
        rowIds.push_back(key.rowId);
    return rowIds;
}

} // namespace tessarin
