/*
 * Reads the whole subject table into a list and replaces the caller's list only after the query
 * has succeeded.
 */
#include "store/Subjects.h"

#include "store/Database.h"

namespace tessarin {

Status loadSubjects(Database &db, SubjectList *subjects)
{
    RecordSet rows;
    if (Status s = db.query(QStringLiteral("SELECT * FROM Kmszb ORDER BY rowid"), {}, &rows); !s)
        return s;
    SubjectList loaded;
    loaded.reserve(rows.rowCount());
    for (int i = 0; i < rows.rowCount(); ++i) {
        Subject subject;
        // Column 0, the 科目代码, is skipped; a different column order in Kmszb would shift these
        // fields unnoticed.
        subject.name = rows.text(i, 1);
        subject.full = rows.value(i, 2).toInt();
        subject.excellent = rows.value(i, 3).toDouble();
        subject.pass = rows.value(i, 4).toDouble();
        loaded.append(subject);
    }
    *subjects = std::move(loaded);
    return Status::success();
}

} // namespace tessarin
