#pragma once

#include "items/ItemSettings.h"
#include "quality/ResultRows.h"

#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tessarin {

class ExamImage;

// The six tables of the paper analysis as they are stored, gathered in memory
// subject after subject. The rows borrow texts from the exam image, which
// must outlive them.
struct ItemResults
{
    ItemResults(); // empty rows, as wide as their tables

    ResultTexts texts;
    ResultRows paper, items, units, options, points, checks; // Sjfxb … Xtjcb
};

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
    const ExamImage &m_image;
    std::unordered_map<std::string_view, qint64> m_rowOf;
    std::vector<qint64> m_first;
};

// One subject's item scores as its tables hold them: the settings, then per
// row of <科目>小题分表 its 考号 and every item's score in tenths (NULL read
// as 0), and for the objective items with a column in <科目>作答表 the
// letters chosen (a bit per letter A–H; kUnknownChoice where the cell was
// empty in that table).
struct SubjectItems
{
    int subject = -1; // in the image's subject list
    ItemSettingList settings;
    std::vector<std::string> examNumbers;
    std::vector<qint32> tenths;    // row after row, one per item
    std::vector<int> letterColumn; // per item: its column among the letters, or -1
    int letterColumns = 0;
    std::vector<quint16> choices; // row after row, one per letter column
};
constexpr quint16 kUnknownChoice = 0x100;

// Appends the subject's rows to every table. Counted are the item rows whose
// 考号 has a present score in Fszb (its first row of that 考号); the high and
// low groups are the k = n × groupPercent % (half up, at least 1) counted
// students with the highest and lowest 卷面分, ties at a border going to the
// smaller 考号. Every value is rounded half away from zero from its exact
// value when it is stored.
void computeSubjectItems(const ExamImage &image, const ExamNumberIndex &numbers, const UnitOrder &order,
                         int groupPercent, const SubjectItems &data, ItemResults *out);

} // namespace tessarin
