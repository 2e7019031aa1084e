/*
 * Pairs the students of two exams by a text key and finds students in a subject's ranking table by
 * the same kind of key. makeKey builds the text, KeyedRows indexes a table by it and marks
 * repeated keys, and reasonFor turns two such indexes into a partner or a reason for having none.
 * matchStudents applies this in both directions, so the students of either exam get a verdict. The
 * ranking lookups skip the keys when the ranking table is aligned with the students, and use the
 * row number directly.
 */
#include "compare/StudentMatching.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>

namespace tessarin {

namespace {

// Keeps the parts of a joined key apart: without it "AB" + "C" and "A" + "BC" would be the same
// key.
constexpr char kSeparator = '\x1f'; // no text of the tables holds it
// Negative, like the -2 that rowOf gives for an absent key, so neither can be taken for a row
// number.
constexpr qint32 kRepeated = -1;

struct KeyEntry
{
    MatchKey key;
    const char *name;
};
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

// Every row's key and, per key, its only row or kRepeated.
class KeyedRows
{
  public:
    KeyedRows(const StudentTable &table, MatchKey key)
        : m_keys(size_t(table.size()))
        , m_valid(size_t(table.size()), false)
    {
        for (qint64 i = 0; i < table.size(); ++i)
            m_valid[size_t(i)] = makeKey(key, table, i, &m_keys[size_t(i)]);
        // The map's keys are views into the strings of m_keys. The keys are therefore all built
        // before the first view is taken, and m_keys must not change afterwards.
        m_rows.reserve(m_keys.size());
        for (qint64 i = 0; i < table.size(); ++i) {
            if (!m_valid[size_t(i)])
                continue;
            // The first row with a key is stored and any later one overwrites it with the mark:
            // rows 2, 5 and 9 sharing a key leave 2, then -1, then -1.
            auto [it, inserted] = m_rows.try_emplace(std::string_view(m_keys[size_t(i)]), qint32(i));
            if (!inserted)
                it->second = kRepeated;
        }
    }

    bool valid(qint64 i) const { return m_valid[size_t(i)]; }
    const std::string &key(qint64 i) const { return m_keys[size_t(i)]; }
    // The only row of `key`, kRepeated, or -2 when no row has it.
    qint32 rowOf(std::string_view key) const
    {
        const auto it = m_rows.find(key);
        return it == m_rows.end() ? -2 : it->second;
    }

  private:
    std::vector<std::string> m_keys;
    std::vector<bool> m_valid;
    std::unordered_map<std::string_view, qint32> m_rows;
};

// The reason of row `i` of `own` against `other`; its partner in `*partner`.
Unmatched reasonFor(const KeyedRows &own, const KeyedRows &other, qint64 i, qint32 *partner)
{
    *partner = -1;
    if (!own.valid(i))
        return Unmatched::NoCounterpart;
    const qint32 there = other.rowOf(own.key(i));
    // Tested before absence, so a key that occurs twice here and not at all there counts as
    // Duplicate, not NoCounterpart.
    if (own.rowOf(own.key(i)) == kRepeated || there == kRepeated)
        return Unmatched::Duplicate;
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
        // KeyChoice has Auto in front of the keys, so its values are those of MatchKey plus one:
        // SchoolName is 1 there and 2 here. matchStudents subtracts the one again, so both enums
        // must list the keys in the same order.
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
        // i is a row of this exam and j one of the earlier exam, in both loops below. The school
        // keys already contain the name and need no second check.
        return key != MatchKey::ExamNumber ||
               (!current.name[size_t(i)].empty() && current.name[size_t(i)] == earlier.name[size_t(j)]);
    };
    m.earlierOf.assign(size_t(current.size()), -1);
    m.current.resize(size_t(current.size()));
    for (qint64 i = 0; i < current.size(); ++i) {
        qint32 j = -1;
        Unmatched reason = reasonFor(now, before, i, &j);
        if (reason == Unmatched::No && !sameName(i, j))
            reason = Unmatched::NoCounterpart;
        m.current[size_t(i)] = reason;
        if (reason == Unmatched::No) {
            // The key is unique in both exams at this point, so no two students can be given the
            // same earlier row.
            m.earlierOf[size_t(i)] = j;
            ++m.matched;
        }
        // Counted whether or not the student matched; the automatic choice measures its share
        // against this number.
        if (!current.name[size_t(i)].empty())
            ++m.namedCurrent;
    }
    m.earlier.resize(size_t(earlier.size()));
    // The same test from the other side. It records why earlier students have no partner; the
    // pairs themselves were stored above.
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
    // The 90 % limit in whole numbers: of 50 named students, 45 matches give 450 ≥ 450 and keep
    // the exam number, 44 give 440 and fall through. With no named students 0 ≥ 0 holds, and the
    // exam number stays.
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
        // The second bound leaves students beyond the end of the ranking at -1.
        for (qint64 i = 0; i < students.size() && i < qint64(ranks.regionRank.size()); ++i)
            rows[size_t(i)] = i;
        return rows;
    }
    const KeyedRows table(ranks.keys, key);
    std::string studentKey;
    for (qint64 i = 0; i < students.size(); ++i) {
        // A failed makeKey can leave the previous student's key in studentKey, so looking it up
        // would return the wrong row.
        if (!makeKey(key, students, i, &studentKey))
            continue;
        // Folds the two negative answers, repeated and absent, into -1.
        rows[size_t(i)] = std::max<qint64>(table.rowOf(studentKey), -1);
    }
    return rows;
}

std::vector<qint32> subjectRanksByStudent(const SubjectRanks &ranks, const StudentTable &students, MatchKey key)
{
    // Here the result has the length of regionRank, whereas the lookup below yields one entry per
    // student.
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

// Answers for a single student by scanning the table, without building an index. With the exam
// number as key the names are not compared.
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
        // A second row with the key makes it ambiguous, so the scan has to go on after the first
        // hit and gives up here.
        if (found >= 0)
            return -1;
        found = i;
    }
    return found;
}

} // namespace tessarin
