#pragma once

#include "store/Status.h"

namespace tessarin {

class Database;

// Item data for the demo region, for every subject of Kmszb: a paper of 20 to
// 25 items (single- and multi-letter objective items with A–D, subjective
// items in parts such as 17(1)) whose 满分 add up to the subject's, and every
// sitting student's item scores and letters drawn from a model in which
// students differ in ability (taken from their subject score) and items in
// difficulty and discrimination. One objective item's key is wrong, so the
// analysis shows every kind of 评价. The subject scores become the 卷面分,
// except for a few students (a score that differs, a score without an item
// row, an absent student with one) whom the check table then lists. The same
// seed gives the same data. One transaction.
Status fillDemoItems(Database &db, unsigned seed = 20240601);

} // namespace tessarin
