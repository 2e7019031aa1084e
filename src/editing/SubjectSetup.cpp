/*
 * Edits the subject list in a working table and writes it back to Kmszb as a whole.
 * openWorkingCopy must run first, since the load, add, modify, delete and renumber steps all
 * address Kmszb0. confirmWorkingCopy checks the full list, copies it over Kmszb and drops the
 * working table, so another edit needs a new working copy. It copies the numbers as they stand, so
 * gaps left by a delete remain unless renumberSubjects ran before. replaceSubjects bypasses the
 * working table and writes a given list directly.
 */
#include "editing/SubjectSetup.h"

#include "store/BaseSchema.h"
#include "store/Database.h"
#include "store/SqlIdentifier.h"
#include "store/SubjectRules.h"

namespace tessarin {

namespace {

const QString kSubjects = QStringLiteral("Kmszb");
const QString kWorking = QStringLiteral("Kmszb0");

// Kmszb's declared layout under another name: a copy keeps its types and checks.
TableLayout subjectTableLayout(const QString &name)
{
    // The name must be replaced in a copy, as the declared layouts are shared. Kmszb has to be
    // among them: reaching the end of the loop is undefined behaviour, not an error the caller
    // could handle.
    for (const TableLayout &layout : baseTableLayouts()) {
        if (layout.name == kSubjects) {
            TableLayout copy = layout;
            copy.name = name;
            return copy;
        }
    }
    Q_UNREACHABLE();
}

QString columnList()
{
    return quoteIdentifiers(subjectTableLayout(kSubjects).columnNames()).join(QLatin1Char(','));
}

// Creates `to` with the subject layout and copies every row of `from` in stored order.
Status copySubjectTable(Database &db, const QString &from, const QString &to)
{
    const TableLayout layout = subjectTableLayout(to);
    // The target is dropped first, so the same function serves both directions: filling Kmszb0 and
    // overwriting Kmszb.
    if (Status s = db.exec(QStringLiteral("DROP TABLE IF EXISTS ") + quoteIdentifier(to)); !s)
        return s;
    if (Status s = db.exec(layout.createSql()); !s)
        return s;
    const QString columns = columnList();
    // Inserting in rowid order gives the new rows ascending rowids in the same sequence, which is
    // how subject order survives the copy.
    return db.exec(QStringLiteral("INSERT INTO %1(%2) SELECT %2 FROM %3 ORDER BY rowid")
                       .arg(quoteIdentifier(to), columns, quoteIdentifier(from)));
}

QVariantList subjectValues(const Subject &subject)
{
    // The order matches the placeholders for name, full marks, excellent and pass in the three
    // statements that use it.
    return {subject.name, subject.full, qlonglong(subject.excellent), qlonglong(subject.pass)};
}

Status readWorkingSubjects(Database &db, SubjectList *subjects)
{
    RecordSet rows;
    if (Status s = db.query(QStringLiteral("SELECT 科目名称, 科目满分, 优秀分数, 及格分数 FROM Kmszb0 ORDER BY rowid"),
                            {}, &rows);
        !s)
        return s;
    subjects->clear();
    for (int i = 0; i < rows.rowCount(); ++i)
        subjects->append(
            {rows.text(i, 0), rows.value(i, 1).toInt(), rows.value(i, 2).toDouble(), rows.value(i, 3).toDouble()});
    return Status::success();
}

// The result is meaningful only when status reports success; after a failed query it may look like
// an empty list, so callers test status first.
QStringList namesExcept(Database &db, qint64 rowId, Status *status)
{
    RecordSet rows;
    *status = db.query(QStringLiteral("SELECT 科目名称 FROM Kmszb0 WHERE rowid <> ? ORDER BY rowid"), {rowId}, &rows);
    QStringList names;
    for (int i = 0; i < rows.rowCount(); ++i)
        names << rows.text(i, 0);
    return names;
}

} // namespace

QStringList WorkingSubjects::names() const
{
    QStringList list;
    const int column = rows.columnIndex(QStringLiteral("科目名称"));
    for (int i = 0; i < rows.rowCount(); ++i)
        list << rows.text(i, column);
    return list;
}

Status openWorkingCopy(Database &db)
{
    Transaction tx(db);
    if (!tx.status())
        return tx.status();
    if (Status s = copySubjectTable(db, kSubjects, kWorking); !s)
        return Status::failure(QStringLiteral("不能建立科目设置的工作表：%1").arg(s.message()));
    return tx.commit();
}

Status loadWorkingCopy(Database &db, WorkingSubjects *out)
{
    RecordSet rows;
    // The display sorts by the visible number, while confirming reads by rowid; the two agree once
    // the subjects are renumbered.
    if (Status s = db.query(QStringLiteral("SELECT rowid, * FROM Kmszb0 ORDER BY 科目代码, rowid"), {}, &rows); !s)
        return s;
    QStringList columns = rows.columns();
    // The rowid is taken off the headings here and off each row below, so cells and headings stay
    // aligned.
    columns.removeFirst();
    // Everything is gathered in a local value, so a failed query leaves the caller's object as it
    // was.
    WorkingSubjects loaded{RecordSet(columns), {}};
    loaded.rows.reserve(rows.rowCount());
    for (int i = 0; i < rows.rowCount(); ++i) {
        std::vector<QVariant> row = rows.row(i);
        loaded.rowIds << row.front().toLongLong();
        row.erase(row.begin());
        loaded.rows.appendRow(std::move(row));
    }
    *out = std::move(loaded);
    return Status::success();
}

Status addWorkingSubject(Database &db, const Subject &subject)
{
    Status status;
    // No stored row has the id -1, so the new name is compared with every existing one.
    const QStringList names = namesExcept(db, -1, &status);
    if (!status)
        return status;
    if (names.size() >= kMaxSubjects)
        return Status::failure(QStringLiteral("科目最多只能有 %1 个，不能再添加了！").arg(kMaxSubjects));
    if (Status s = validateSubjectName(subject.name, names); !s)
        return s;
    if (Status s = validateSubjectNumbers(subject); !s)
        return s;
    // An aggregate without GROUP BY returns one row even from an empty table, so the first subject
    // is inserted too. With numbers 1, 2 and 5 the new one gets 6; gaps are not filled.
    return db.exec(QStringLiteral("INSERT INTO Kmszb0(科目代码, 科目名称, 科目满分, 优秀分数, 及格分数) "
                                  "SELECT coalesce(max(科目代码), 0) + 1, ?, ?, ?, ? FROM Kmszb0"),
                   subjectValues(subject));
}

Status modifyWorkingSubject(Database &db, qint64 rowId, const Subject &subject)
{
    Status status;
    // The row's own name is left out, otherwise saving it with an unchanged name would count as a
    // duplicate.
    const QStringList others = namesExcept(db, rowId, &status);
    if (!status)
        return status;
    if (Status s = validateSubjectName(subject.name, others); !s)
        return s;
    if (Status s = validateSubjectNumbers(subject); !s)
        return s;
    QVariantList values = subjectValues(subject);
    values << rowId;
    return db.exec(
        QStringLiteral("UPDATE Kmszb0 SET 科目名称 = ?, 科目满分 = ?, 优秀分数 = ?, 及格分数 = ? WHERE rowid = ?"),
        values);
}

Status deleteWorkingSubject(Database &db, qint64 rowId)
{
    return db.exec(QStringLiteral("DELETE FROM Kmszb0 WHERE rowid = ?"), {rowId});
}

// Rows with rowids 2, 5 and 9 get the numbers 1, 2 and 3. The count looks only at rowids, which
// the update does not change, so the order in which rows are updated does not matter.
Status renumberSubjects(Database &db)
{
    // A row's number is its position in stored order.
    return db.exec(QStringLiteral(
        "UPDATE Kmszb0 SET 科目代码 = (SELECT count(*) FROM Kmszb0 AS earlier WHERE earlier.rowid <= Kmszb0.rowid)"));
}

Status confirmWorkingCopy(Database &db)
{
    SubjectList subjects;
    if (Status s = readWorkingSubjects(db, &subjects); !s)
        return s;
    // All checks come before the transaction, so a refused list leaves both tables untouched and
    // the user can go on editing.
    if (subjects.isEmpty())
        return Status::failure(QStringLiteral("你没输入任何科目！"));
    if (Status s = validateSubjectList(subjects); !s)
        return s;
    Transaction tx(db);
    if (!tx.status())
        return tx.status();
    if (Status s = copySubjectTable(db, kWorking, kSubjects); !s)
        return Status::failure(QStringLiteral("保存科目设置失败：%1").arg(s.message()));
    // The drop comes after the copy that reads from this table, and before the commit that covers
    // both.
    if (Status s = db.exec(QStringLiteral("DROP TABLE Kmszb0")); !s)
        return Status::failure(QStringLiteral("保存科目设置失败：%1").arg(s.message()));
    return tx.commit();
}

Status replaceSubjects(Database &db, const SubjectList &subjects)
{
    if (Status s = validateSubjectList(subjects); !s)
        return s;
    Transaction tx(db);
    if (!tx.status())
        return tx.status();
    if (Status s = recreateTable(db, subjectTableLayout(kSubjects)); !s)
        return s;
    for (int i = 0; i < subjects.size(); ++i) {
        // The number goes in front, matching 科目代码 as the first column of the insert.
        QVariantList values{i + 1};
        values.append(subjectValues(subjects.at(i)));
        if (Status s = db.exec(QStringLiteral("INSERT INTO Kmszb(科目代码, 科目名称, 科目满分, 优秀分数, 及格分数) "
                                              "VALUES (?, ?, ?, ?, ?)"),
                               values);
            !s)
            return Status::failure(QStringLiteral("保存科目“%1”失败：%2").arg(subjects.at(i).name, s.message()));
    }
    return tx.commit();
}

} // namespace tessarin
