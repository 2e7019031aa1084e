#pragma once

#include "store/Status.h"

#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tessarin {

class Database;
class ExamImage;

// The schools and classes of the score rows in the order their tables list
// them: by the first class record of each (Bjxxb), those without one after
// them by name; a school's classes likewise. A missing or empty school (or
// class) is no unit; a class belongs to its school.
class UnitOrder
{
  public:
    // `classRecords`: 学校 and 班级 of every class record in table order.
    UnitOrder(const ExamImage &image, const std::vector<std::pair<std::string, std::string>> &classRecords);

    struct Unit
    {
        int school = -1; // text ids of the image
        int cls = -1;    // -1 on a school's own unit
    };
    // Each school followed by its classes.
    const std::vector<Unit> &units() const { return m_units; }
    // The units a group of score rows (ExamImage::group) counts for: its
    // school's and its class's (-1: none).
    int schoolUnitOf(int group) const { return m_schoolUnit[size_t(group)]; }
    int classUnitOf(int group) const { return m_classUnit[size_t(group)]; }

  private:
    std::vector<Unit> m_units;
    std::vector<int> m_schoolUnit, m_classUnit;
};

// The rows of the score table by 考号, found once per run for every subject:
// an item row belongs to the first score row of its 考号.
class ExamNumberIndex
{
  public:
    explicit ExamNumberIndex(const ExamImage &image);
    // The first score row of `number`, or -1. Item rows usually follow the
    // score table's order, so the row after `previous` is tried first.
    qint64 find(std::string_view number, qint64 previous) const;
    // The first score row with the 考号 of `row` (itself when it has none).
    qint64 firstRowOf(qint64 row) const { return m_first[size_t(row)]; }

  private:
    // The slot of `number`: the one holding its first score row, or the
    // empty slot where it would go.
    size_t slotOf(std::string_view number, size_t hash) const;
    std::string_view numberOf(qint64 row) const;

    const ExamImage &m_image;
    // Open addressing over the first score row of each 考号 (-1: empty), at
    // most half full: no node per 考号 to make or free, which a run whose
    // subsystems each index the score table would otherwise pay many times.
    std::vector<qint64> m_slots;
    size_t m_mask = 0;
    std::vector<qint64> m_first;
};

// 学校 and 班级 of every class record (Bjxxb) in table order, for UnitOrder;
// none when the table is missing.
Status readClassRecords(Database &db, std::vector<std::pair<std::string, std::string>> *out);

} // namespace tessarin
