#pragma once

#include "store/RecordSet.h"
#include "store/Status.h"
#include "store/Subjects.h"

#include <QList>

namespace tessarin {

class Database;

// The subject window never edits Kmszb directly: it works on the copy Kmszb0
// and copies it back on confirm. Kmszb0's stored (rowid) order is the subject
// order; 科目代码 is the visible number, kept 1…n.

// The rows of Kmszb0 as the window shows them (all five columns, by 科目代码),
// with the rowid of each row beside it so that a row can be changed or removed.
struct WorkingSubjects
{
    RecordSet rows;
    QList<qint64> rowIds;

    int count() const { return rows.rowCount(); }
    QStringList names() const;
};

// Drops a Kmszb0 left behind and copies Kmszb into a new one with Kmszb's
// declared layout, rows in stored order.
Status openWorkingCopy(Database &db);
Status loadWorkingCopy(Database &db, WorkingSubjects *out);

// Appends a subject numbered max(科目代码) + 1 (1 in an empty copy). Refused:
// a 17th subject, a name the rules refuse among the others, numbers out of range.
Status addWorkingSubject(Database &db, const Subject &subject);
// Changes one row in place; the name is checked against the other rows.
Status modifyWorkingSubject(Database &db, qint64 rowId, const Subject &subject);
Status deleteWorkingSubject(Database &db, qint64 rowId);
// Numbers 科目代码 1…n in stored order, in one statement.
Status renumberSubjects(Database &db);

// Replaces Kmszb by Kmszb0 and drops Kmszb0, in one transaction. Refuses an
// empty copy ("你没输入任何科目！") and a list the rules refuse; Kmszb is then
// unchanged. The subject tables are not rebuilt here: the caller asks first.
Status confirmWorkingCopy(Database &db);

// Writes `subjects` into Kmszb in this order, numbered 1…n (the command-line
// tool's path), after the same checks; one transaction.
Status replaceSubjects(Database &db, const SubjectList &subjects);

} // namespace tessarin
