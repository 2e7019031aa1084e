#pragma once

#include "query/ConversionCurveData.h"
#include "query/ItemChartData.h"
#include "store/Status.h"

#include <QString>

namespace tessarin {

class Database;

// The numbers of the 新高考 chart kinds, read from the tables of the last
// 新高考 analysis (Xkcjb, Ffqjb); nothing is recomputed.

// 赋分对照 of a 再选/选考 subject: one point per distinct raw score of its
// takers with the 赋分 it got, and each grade's raw range. Refused for any
// other subject and before the analysis.
Status loadConversionCurve(Database &db, const QString &subject, ConversionCurve *out);

// 类别总分分布: per 类别 (a series each, in the settings' order) the students
// with a 总分 in bins of `binWidth` points from 0 to the highest 总分 the
// settings give (语数外 + 首选 full marks + the top 赋分 of each converted
// subject); the last bin also holds that top. A school (and class) narrows
// the students; `shares` gives each bin's share of the 类别's students in
// percent instead of its count.
struct CategoryTotalsRequest
{
    QString school;
    QString className;
    int binWidth = 50;
    bool shares = false;
};
Status loadCategoryTotals(Database &db, const CategoryTotalsRequest &request, GroupedBars *out);

} // namespace tessarin
