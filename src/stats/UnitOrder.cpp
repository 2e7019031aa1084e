/*
 * Puts the schools and classes of an exam image's score rows in listing order, and finds score
 * rows by exam number. The class records, which readClassRecords reads in row order, lead the
 * order; units with score rows but no record follow by name, and records without score rows add
 * nothing. Each school's unit comes directly before its classes, and each image group is mapped to
 * the positions of its school and class, or to -1. The exam number lookup is independent of this:
 * its table is filled once on construction and only read afterwards.
 */
#include "stats/UnitOrder.h"

#include "stats/ExamImage.h"
#include "store/Database.h"
#include "store/RowStream.h"

#include <algorithm>
#include <functional>

namespace tessarin {

namespace {

// A missing or empty school or class is no unit.
bool isUnit(const ExamImage &image, int id)
{
    return id >= 0 && !image.text(id).empty();
}

} // namespace

UnitOrder::UnitOrder(const ExamImage &image, const std::vector<std::pair<std::string, std::string>> &classRecords)
{
    // The schools and classes of the score rows, by their text ids.
    std::unordered_map<std::string_view, int> idOf;
    for (int id = 0; id < image.textCount(); ++id)
        idOf.emplace(image.text(id), id);
    const int groups = image.groupCount();
    std::vector<int> schools;                          // in first-record order, then by name
    std::unordered_map<int, std::vector<int>> classes; // per school
    const auto schoolKnown = [&](int s) { return std::find(schools.begin(), schools.end(), s) != schools.end(); };
    std::vector<int> groupSchools, restSchools;
    // A school with several classes can be listed here more than once; the steps that build the
    // school order drop the repeats.
    for (int g = 0; g < groups; ++g) {
        if (isUnit(image, image.groupSchool(g)))
            groupSchools.push_back(image.groupSchool(g));
    }
    const auto inGroups = [&](int s) {
        return std::find(groupSchools.begin(), groupSchools.end(), s) != groupSchools.end();
    };
    const auto idFor = [&](const std::string &text) {
        const auto found = idOf.find(text);
        return found == idOf.end() ? -1 : found->second;
    };
    // A school's first record fixes its place: records B, A, B with score rows for A, B and C give
    // B, A, then C from the sorted rest.
    for (const auto &[school, cls] : classRecords) {
        const int s = idFor(school);
        if (s >= 0 && inGroups(s) && !schoolKnown(s))
            schools.push_back(s);
    }
    for (const int s : groupSchools) {
        if (!schoolKnown(s) && std::find(restSchools.begin(), restSchools.end(), s) == restSchools.end())
            restSchools.push_back(s);
    }
    std::sort(restSchools.begin(), restSchools.end(), [&](int a, int b) { return image.text(a) < image.text(b); });
    schools.insert(schools.end(), restSchools.begin(), restSchools.end());

    // The classes of each school present in the score rows.
    std::unordered_map<int, std::vector<int>> present;
    for (int g = 0; g < groups; ++g) {
        const int s = image.groupSchool(g), c = image.groupClass(g);
        if (isUnit(image, s) && isUnit(image, c)) {
            auto &list = present[s];
            if (std::find(list.begin(), list.end(), c) == list.end())
                list.push_back(c);
        }
    }
    for (const auto &[school, cls] : classRecords) {
        const int s = idFor(school), c = idFor(cls);
        // The count check comes before present[s], which would otherwise add an empty entry for a
        // school without score rows.
        if (s < 0 || c < 0 || !present.count(s))
            continue;
        auto &list = present[s];
        auto &ordered = classes[s];
        if (std::find(list.begin(), list.end(), c) != list.end() &&
            std::find(ordered.begin(), ordered.end(), c) == ordered.end())
            ordered.push_back(c);
    }
    std::unordered_map<int, int> schoolUnit;
    std::unordered_map<qint64, int> classUnit;
    for (const int s : schools) {
        schoolUnit[s] = int(m_units.size());
        m_units.push_back({s, -1});
        auto &ordered = classes[s];
        std::vector<int> rest;
        for (const int c : present[s]) {
            if (std::find(ordered.begin(), ordered.end(), c) == ordered.end())
                rest.push_back(c);
        }
        std::sort(rest.begin(), rest.end(), [&](int a, int b) { return image.text(a) < image.text(b); });
        ordered.insert(ordered.end(), rest.begin(), rest.end());
        for (const int c : ordered) {
            // The school id fills the upper 32 bits and the class id the lower, because classes of
            // the same name in two schools share one text id.
            classUnit[(qint64(s) << 32) | quint32(c)] = int(m_units.size());
            m_units.push_back({s, c});
        }
    }
    m_schoolUnit.assign(size_t(groups), -1);
    m_classUnit.assign(size_t(groups), -1);
    for (int g = 0; g < groups; ++g) {
        const int s = image.groupSchool(g), c = image.groupClass(g);
        if (!isUnit(image, s))
            continue;
        // The lookup cannot throw: every unit school of a group was placed above, either by a
        // record or among the rest.
        m_schoolUnit[size_t(g)] = schoolUnit.at(s);
        if (isUnit(image, c))
            m_classUnit[size_t(g)] = classUnit.at((qint64(s) << 32) | quint32(c));
    }
}

ExamNumberIndex::ExamNumberIndex(const ExamImage &image)
    : m_image(image)
{
    const qint64 rows = image.studentCount();
    size_t capacity = 16;
    // The capacity stays a power of two, as the mask needs, and at least twice the rows, so a
    // probe always meets an empty slot. 100 rows give 256 slots.
    while (capacity < size_t(rows) * 2)
        capacity *= 2;
    m_slots.assign(capacity, -1);
    m_mask = capacity - 1;
    m_first.resize(size_t(rows));
    const std::hash<std::string_view> hash;
    for (qint64 i = 0; i < rows; ++i) {
        int size = 0;
        const char *bytes = image.examNumber(i, &size);
        if (!bytes) {
            // A row without an exam number is its own first row and never enters the table.
            m_first[size_t(i)] = i;
            continue;
        }
        const std::string_view number(bytes, size_t(size));
        qint64 &slot = m_slots[slotOf(number, hash(number))];
        // Rows come in ascending order, so a slot keeps the lowest row of its number and later
        // duplicates point back to it.
        if (slot < 0)
            slot = i;
        m_first[size_t(i)] = slot;
    }
}

std::string_view ExamNumberIndex::numberOf(qint64 row) const
{
    int size = 0;
    const char *bytes = m_image.examNumber(row, &size);
    return std::string_view(bytes, size_t(size));
}

// Linear probing that wraps at the end: returns the slot holding the number, or the empty slot
// where it belongs.
size_t ExamNumberIndex::slotOf(std::string_view number, size_t hash) const
{
    size_t at = hash & m_mask;
    while (m_slots[at] >= 0 && numberOf(m_slots[at]) != number)
        at = (at + 1) & m_mask;
    return at;
}

qint64 ExamNumberIndex::find(std::string_view number, qint64 previous) const
{
    const qint64 next = previous + 1;
    // Lookups in row order succeed here without hashing. The m_first test admits only a number's
    // first row, so the answer equals the table's; with previous at -1 the table is used directly.
    if (next > 0 && next < m_image.studentCount() && m_first[size_t(next)] == next) {
        int size = 0;
        const char *bytes = m_image.examNumber(next, &size);
        if (bytes && std::string_view(bytes, size_t(size)) == number)
            return next;
    }
    // An empty slot holds -1, which is the result for an unknown number.
    return m_slots[slotOf(number, std::hash<std::string_view>()(number))];
}

Status readClassRecords(Database &db, std::vector<std::pair<std::string, std::string>> *out)
{
    // Without the table the list stays empty, and the units are then ordered by name alone.
    if (!db.tableExists(QStringLiteral("Bjxxb")))
        return Status::success();
    return forEachRow(db, QStringLiteral("学校, 班级"), QStringLiteral("FROM Bjxxb ORDER BY rowid"),
                      [&](const RowValues &row) {
                          if (!row.isNull(0) && !row.isNull(1))
                              out->emplace_back(std::string(row.utf8(0)), std::string(row.utf8(1)));
                          return Status::success();
                      });
}

} // namespace tessarin
