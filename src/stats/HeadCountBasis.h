#pragma once

#include <QString>

namespace tessarin {

// The head count that rates and averages divide by: one of the three head-count
// columns of Bjxxb, summed over the group.
enum class HeadCountBasis {
    Enrolled,  // 学生基数
    Evaluated, // 参评人数 (the default)
    Sat,       // 参考人数
};

// The Bjxxb column of the basis: "学生基数", "参评人数" or "参考人数".
QString basisColumn(HeadCountBasis basis);
// The basis named by its column; false for any other text.
bool parseBasis(const QString &column, HeadCountBasis *basis);

} // namespace tessarin
