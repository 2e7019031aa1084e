#pragma once

#include "items/ItemSettings.h"
#include "stats/UnitOrder.h"
#include "store/ResultRows.h"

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
    // Per score row of the image: 1 where the student chose other subjects
    // (a 新高考 exam's 首选/再选/选考 subject he does not take); empty when
    // everyone takes the subject. Such a student is never listed in Xtjcb.
    std::vector<char> notChosen;
};
constexpr quint16 kUnknownChoice = 0x100;

// Appends the subject's rows to every table. Counted are the item rows whose
// 考号 has a present score in Fszb (its first row of that 考号); the high and
// low groups are the k = n × groupPercent % (half up, at least 1) counted
// students with the highest and lowest 卷面分, ties at a border going to the
// smaller 考号. Every value is rounded half away from zero from its exact
// value when it is stored. Xtjcb lists the rows whose present score differs
// from the 卷面分, and the students with only one of the two, except those
// who did not choose the subject.
void computeSubjectItems(const ExamImage &image, const ExamNumberIndex &numbers, const UnitOrder &order,
                         int groupPercent, const SubjectItems &data, ItemResults *out);

} // namespace tessarin
