/*
 * Maps each head-count basis to its column name and back; parsing compares against basisColumn, so
 * both directions share one spelling.
 */
#include "stats/HeadCountBasis.h"

namespace tessarin {

QString basisColumn(HeadCountBasis basis)
{
    switch (basis) {
    case HeadCountBasis::Enrolled:
        return QStringLiteral("学生基数");
    case HeadCountBasis::Evaluated:
        return QStringLiteral("参评人数");
    case HeadCountBasis::Sat:
        return QStringLiteral("参考人数");
    }
    // Only a value outside the enum gets here.
    return QStringLiteral("参评人数");
}

bool parseBasis(const QString &column, HeadCountBasis *basis)
{
    for (HeadCountBasis b : {HeadCountBasis::Enrolled, HeadCountBasis::Evaluated, HeadCountBasis::Sat}) {
        if (basisColumn(b) == column) {
            *basis = b;
            return true;
        }
    }
    // *basis keeps its old value.
    return false;
}

} // namespace tessarin
