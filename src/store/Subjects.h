#pragma once

#include "store/Status.h"

#include <QList>
#include <QString>

namespace tessarin {

class Database;

struct Subject
{
    QString name;      // 科目名称
    int full = 0;      // 科目满分
    double excellent = 0; // 优秀分数
    double pass = 0;   // 及格分数
};

using SubjectList = QList<Subject>;

// Reads `Kmszb` in its stored row order (not by 科目代码). The columns are taken
// by position: 科目名称, 科目满分, 优秀分数, 及格分数 follow 科目代码.
Status loadSubjects(Database &db, SubjectList *subjects);

} // namespace tessarin
