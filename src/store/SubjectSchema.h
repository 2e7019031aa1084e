#pragma once

#include "store/Status.h"
#include "store/Subjects.h"
#include "store/TableLayout.h"

namespace tessarin {

class Database;

// The tables whose columns or names follow the subject list, in subject order.
TableLayout scoreTableLayout(const SubjectList &subjects); // Fszb
TableLayout classTableLayout(const SubjectList &subjects); // Bjxxb
TableLayout subjectRankingLayout(const QString &subject);  // <subject>单科排名表
QString subjectRankingTableName(const QString &subject);
QString subjectTeacherColumn(const QString &subject); // <subject>教师

// Drops and creates Fszb, Bjxxb and one ranking table per subject, empty, in
// one transaction: either every table is rebuilt or none is. Ranking tables of
// subjects no longer in the list stay as they are. An empty list is refused
// ("没有任何科目！") and changes nothing.
Status buildSubjectTables(Database &db, const SubjectList &subjects);

} // namespace tessarin
