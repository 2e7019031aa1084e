#pragma once

#include "items/ItemSettings.h"
#include "store/Status.h"

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tessarin {

class Database;

// The letters A–H of a choice as bits, A the lowest: a choice in one byte.
using ChoiceMask = quint8;
// The mask of upper-case letters A–H (anything else is ignored).
ChoiceMask choiceMask(std::string_view letters);
// The letters of a mask, in order ("" for 0); the text stays valid for the
// life of the program.
std::string_view choiceLetters(ChoiceMask mask);

// One subject's item scores as an import has checked them, kept in memory
// until the whole sheet has passed: a few bytes per cell.
struct ItemScoreRows
{
    int itemCount = 0;
    std::vector<std::string> examNumbers;
    std::vector<qint32> tenths;   // row after row, one per item
    std::vector<int> letterItems; // the settings' indexes of the objective items
    // Row after row, one per objective item: the letters chosen (0 for an
    // empty cell); a cell that held a score has none (hasLetters 0).
    std::vector<ChoiceMask> choices;
    std::vector<char> hasLetters;
    qint32 largest = 0; // the largest score, in tenths

    void addChoice(ChoiceMask chosen)
    {
        choices.push_back(chosen);
        hasLetters.push_back(1);
    }
    void addScoreWithoutLetters()
    {
        choices.push_back(0);
        hasLetters.push_back(0);
    }
};

// Replaces <科目>小题分表 and <科目>作答表 (the latter only with the objective
// items for which some letter was chosen; without any it is dropped) in one
// transaction. *letterItems: the items whose letters were kept.
Status storeItemScores(Database &db, const QString &subject, const ItemSettingList &items, const ItemScoreRows &rows,
                       int *letterItems);

// For every 考号 of Fszb whether its first row has a score in `subject`.
Status readScorePresence(Database &db, const QString &subject, std::unordered_map<std::string, bool> *present);

} // namespace tessarin
