#pragma once

#include <QString>

namespace tessarin {

class Database;

// What the analysis window says of a 新高考 exam: that it is one (3+1+2 or
// 3+3) and, item by item, what its rules change. Empty in an exam without
// 选科 settings, where nothing changes.
QString gaokaoAnalysisNotice(Database &db);

} // namespace tessarin
