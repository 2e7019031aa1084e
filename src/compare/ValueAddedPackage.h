#pragma once

#include "packages/PackageSheets.h"

namespace tessarin {

// The value-added sheets of a school's workbook, when this exam holds an
// evaluation: 增值评价 (the school's rows of Zzpjb: the school, its classes
// and its teachers), 等级转移 (its rows of Zzzyb: the school and its classes)
// and 增值学生 (its students' rows of Zzxsb, subject by subject), each in
// stored order. Nothing of another school and nothing of the region.
Status prepareValueAddedPackageSheets(Database &db, SchoolSheetsFn *out);

} // namespace tessarin
