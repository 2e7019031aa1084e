/*
 * Pairs the students of two exams by a key made of their texts, and finds students' rows in a
 * subject's ranking table. KeyedRows indexes one table by key; reasonFor asks two such indexes
 * whether a row has exactly one partner. matchStudents does this in both directions and, when left
 * to choose, tries 考号 before school and name. The ranking lookups use the student's index directly
 * while a table is aligned and go by key otherwise. A key that repeats in the table being searched
 * gives no partner.
 */
#include "compare/StudentMatching.h"

#include <algorithm>
#include <functional>
#include <string>
#include <string_view>

namespace tessarin {

namespace {

constexpr char kSeparator = '\x1f'; // no text of the tables holds it
// Has the same value as KeyedRows::kEmpty but another meaning: this is an answer of rowOf, while
// kEmpty marks a free slot.
constexpr qint32 kRepeated = -1;

struct KeyEntry
{
    MatchKey key;
    const char *name;
};
// The names are offered in this order, and both directions of the name conversion read this one
// table, so they cannot drift apart.
constexpr KeyEntry kKeys[] = {
    {MatchKey::ExamNumber, "考号"},
    {MatchKey::SchoolName, "学校姓名"},
    {MatchKey::SchoolClassName, "学校班级姓名"},
};

// The key of row `i`; false when one of its parts is empty.
bool makeKey(MatchKey key, const StudentTable &t, qint64 i, std::string *out)
{
    const size_t at = size_t(i);
    switch (key) {
    case MatchKey::ExamNumber:
        *out = t.examNumber[at];
        return !out->empty();
    // An empty part is refused because the students without a name would otherwise all share one
    // key within their school.
    case MatchKey::SchoolName:
        if (t.school[at].empty() || t.name[at].empty())
            return false;
        *out = t.school[at] + kSeparator + t.name[at];
        return true;
    case MatchKey::SchoolClassName:
        if (t.school[at].empty() || t.cls[at].empty() || t.name[at].empty())
            return false;
        *out = t.school[at] + kSeparator + t.cls[at] + kSeparator + t.name[at];
        return true;
    }
    return false;
}

// Every row's key and, per key, its only row or kRepeated. A key by 考号 is
// the table's own text, not a copy; the rows of each key are found through
// an open-addressed table of row numbers, without a node per key.
class KeyedRows
{
  public:
    // The views in m_keys point into `table` or into m_composed, so the table has to outlive this
    // object.
    KeyedRows(const StudentTable &table, MatchKey key)
        : m_keys(size_t(table.size()))
        , m_hashes(size_t(table.size()))
        , m_valid(size_t(table.size()), false)
    {
        const size_t n = m_keys.size();
        // Sized once, before a view is taken: growing it later could move the strings and leave
        // the views dangling.
        if (key != MatchKey::ExamNumber)
            m_composed.resize(n);
        for (size_t i = 0; i < n; ++i) {
            if (key == MatchKey::ExamNumber) {
                m_keys[i] = table.examNumber[i];
                m_valid[i] = !m_keys[i].empty();
            } else {
                m_valid[i] = makeKey(key, table, qint64(i), &m_composed[i]);
                m_keys[i] = m_composed[i];
            }
        }
        // At most half of the slots get used, so the probe in slotOf always meets an empty one and
        // ends. 100 rows ask for 200 slots and get 256; the power of two lets m_mask stand in for
        // a modulo.
        size_t capacity = 16;
        while (capacity < 2 * n)
            capacity *= 2;
        m_mask = capacity - 1;
        m_slots.assign(capacity, kEmpty);
        m_repeated.assign(capacity, false);
        for (size_t i = 0; i < n; ++i) {
            // Rows without a key stay out of the slots, so they neither match nor count as
            // repeats.
            if (!m_valid[i])
                continue;
            m_hashes[i] = std::hash<std::string_view>()(m_keys[i]);
            const size_t at = slotOf(m_keys[i], m_hashes[i]);
            // The slot keeps the first row of a key, and later ones only set the mark.
            if (m_slots[at] == kEmpty)
                m_slots[at] = qint32(i);
            else
                m_repeated[at] = true;
        }
    }

    bool valid(qint64 i) const { return m_valid[size_t(i)]; }
    std::string_view key(qint64 i) const { return m_keys[size_t(i)]; }
    size_t hash(qint64 i) const { return m_hashes[size_t(i)]; }
    // The only row of `key`, kRepeated, or -2 when no row has it.
    qint32 rowOf(std::string_view key, size_t hash) const
    {
        const size_t at = slotOf(key, hash);
        if (m_slots[at] == kEmpty)
            return -2;
        return m_repeated[at] ? kRepeated : m_slots[at];
    }
    qint32 rowOf(std::string_view key) const { return rowOf(key, std::hash<std::string_view>()(key)); }

  private:
    static constexpr qint32 kEmpty = -1;

    // The slot that holds `key`, or the empty one where it would go.
    size_t slotOf(std::string_view key, size_t hash) const
    {
        // Steps on to the next slot when another key sits here, wrapping at the end. Comparing the
        // stored hash first spares the text comparison when the hashes differ.
        for (size_t at = hash & m_mask;; at = (at + 1) & m_mask) {
            const qint32 row = m_slots[at];
            if (row == kEmpty || (m_hashes[size_t(row)] == hash && m_keys[size_t(row)] == key))
                return at;
        }
    }

    std::vector<std::string_view> m_keys;
    std::vector<std::string> m_composed; // the keys of more than one part
    std::vector<size_t> m_hashes;
    std::vector<bool> m_valid;
    std::vector<qint32> m_slots; // a row of each key present, or kEmpty
    std::vector<bool> m_repeated;
    size_t m_mask = 0;
};

// The reason of row `i` of `own` against `other`; its partner in `*partner`.
Unmatched reasonFor(const KeyedRows &own, const KeyedRows &other, qint64 i, qint32 *partner)
{
    *partner = -1;
    if (!own.valid(i))
        return Unmatched::NoCounterpart;
    // The hash computed for `own` serves for `other` too, as both use the same hash function.
    const qint32 there = other.rowOf(own.key(i), own.hash(i));
    // Tested before absence: a key that occurs twice in `own` is a duplicate even if `other` does
    // not have it at all.
    if (own.rowOf(own.key(i), own.hash(i)) == kRepeated || there == kRepeated)
        return Unmatched::Duplicate;
    // Only -2 can be left here, the answer for a key that `other` lacks.
    if (there < 0)
        return Unmatched::NoCounterpart;
    *partner = there;
    return Unmatched::No;
}

} // namespace

QString keyName(MatchKey key)
{
    for (const KeyEntry &entry : kKeys) {
        if (entry.key == key)
            return QString::fromUtf8(entry.name);
    }
    return {};
}

QStringList keyChoiceNames()
{
    QStringList names{QStringLiteral("auto")};
    for (const KeyEntry &entry : kKeys)
        names << QString::fromUtf8(entry.name);
    return names;
}

std::optional<KeyChoice> keyChoiceNamed(const QString &name)
{
    if (name == QLatin1String("auto"))
        return KeyChoice::Auto;
    for (const KeyEntry &entry : kKeys) {
        // KeyChoice runs one above MatchKey, and matchStudents subtracts the 1 again, so the keys
        // must stay in the same order in both enums.
        if (name == QString::fromUtf8(entry.name))
            return KeyChoice(int(entry.key) + 1);
    }
    return std::nullopt;
}

StudentMatching matchStudents(const StudentTable &current, const StudentTable &earlier, MatchKey key)
{
    StudentMatching m;
    m.key = key;
    const KeyedRows now(current, key);
    const KeyedRows before(earlier, key);
    // By 考号 the name must agree as well; a name left empty agrees with nothing.
    auto sameName = [&](qint64 i, qint64 j) {
        return key != MatchKey::ExamNumber ||
               (!current.name[size_t(i)].empty() && current.name[size_t(i)] == earlier.name[size_t(j)]);
    };
    m.earlierOf.assign(size_t(current.size()), -1);
    m.current.resize(size_t(current.size()));
    for (qint64 i = 0; i < current.size(); ++i) {
        qint32 j = -1;
        Unmatched reason = reasonFor(now, before, i, &j);
        // Catches a 考号 that is unique in both exams but belongs to students of different names.
        if (reason == Unmatched::No && !sameName(i, j))
            reason = Unmatched::NoCounterpart;
        m.current[size_t(i)] = reason;
        if (reason == Unmatched::No) {
            m.earlierOf[size_t(i)] = j;
            ++m.matched;
        }
        if (!current.name[size_t(i)].empty())
            ++m.namedCurrent;
    }
    // The same test with the roles swapped. A pair is unique on both sides, so this pass finds the
    // same pairs, and only the reasons are kept because earlierOf already holds the partners.
    m.earlier.resize(size_t(earlier.size()));
    for (qint64 j = 0; j < earlier.size(); ++j) {
        qint32 i = -1;
        Unmatched reason = reasonFor(before, now, j, &i);
        if (reason == Unmatched::No && !sameName(i, j))
            reason = Unmatched::NoCounterpart;
        m.earlier[size_t(j)] = reason;
    }
    return m;
}

StudentMatching matchStudents(const StudentTable &current, const StudentTable &earlier, KeyChoice choice)
{
    if (choice != KeyChoice::Auto)
        return matchStudents(current, earlier, MatchKey(int(choice) - 1));
    StudentMatching byNumber = matchStudents(current, earlier, MatchKey::ExamNumber);
    // 考号 is kept when the matches reach nine tenths of the named students, tested in whole
    // numbers: 90 of 100 gives 900 against 900 and stays, 89 gives 890 and moves on to school and
    // name. With no named student it is 0 against 0, and 考号 stays.
    if (byNumber.matched * 10 >= byNumber.namedCurrent * 9)
        return byNumber;
    return matchStudents(current, earlier, MatchKey::SchoolName);
}

std::vector<qint64> rankingRowsByStudent(const SubjectRanks &ranks, const StudentTable &students, MatchKey key)
{
    std::vector<qint64> rows(size_t(students.size()), -1);
    if (!ranks.exists)
        return rows;
    if (ranks.aligned) {
        // No key is needed here, so students with empty or repeated texts get their row as well.
        for (qint64 i = 0; i < students.size() && i < qint64(ranks.regionRank.size()); ++i)
            rows[size_t(i)] = i;
        return rows;
    }
    const KeyedRows table(ranks.keys, key);
    std::string studentKey;
    for (qint64 i = 0; i < students.size(); ++i) {
        if (!makeKey(key, students, i, &studentKey))
            continue;
        // Absent (-2) and repeated (-1) both come out as -1.
        rows[size_t(i)] = std::max<qint64>(table.rowOf(studentKey), -1);
    }
    return rows;
}

std::vector<qint32> subjectRanksByStudent(const SubjectRanks &ranks, const StudentTable &students, MatchKey key)
{
    // The ranks are already in student order. A missing table is not aligned and ends in zeros
    // below.
    if (ranks.aligned)
        return ranks.regionRank;
    std::vector<qint32> found(size_t(students.size()), 0);
    const std::vector<qint64> rows = rankingRowsByStudent(ranks, students, key);
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i] >= 0)
            found[i] = ranks.regionRank[size_t(rows[i])];
    }
    return found;
}

// Answers for one student with a plain scan instead of building an index; as in
// rankingRowsByStudent, a key repeated in the ranking table gives no row.
qint64 rankingRowOf(const SubjectRanks &ranks, const StudentTable &students, qint64 row, MatchKey key)
{
    if (!ranks.exists || row < 0 || row >= students.size())
        return -1;
    if (ranks.aligned)
        return row < qint64(ranks.regionRank.size()) ? row : -1;
    std::string wanted;
    if (!makeKey(key, students, row, &wanted))
        return -1;
    qint64 found = -1;
    std::string candidate;
    for (qint64 i = 0; i < ranks.keys.size(); ++i) {
        if (!makeKey(key, ranks.keys, i, &candidate) || candidate != wanted)
            continue;
        // The scan goes on after the first hit, because a second one means the key does not single
        // out a row.
        if (found >= 0)
            return -1;
        found = i;
    }
    return found;
}

} // namespace tessarin
