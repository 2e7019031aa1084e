#pragma once

#include "store/Status.h"

#include <QString>

namespace tessarin {

class Database;

// The workbook in which a subject's items are prepared: a sheet 小题设置 with
// the settings' columns (and the subject's current items, when it has any),
// and a sheet 小题分 headed 考号, 学校, 班级, 姓名 and the subject's 题号, with
// the students of Fszb filled in. .xls or .xlsx by the extension; an existing
// file is replaced only once the new one is complete.
Status writeItemTemplate(Database &db, const QString &subject, const QString &path);

} // namespace tessarin
