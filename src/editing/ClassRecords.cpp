/*
 * Checks what was typed for a class and reads, adds, changes, deletes and renumbers the rows of
 * table Bjxxb. Adding and modifying share one validation step that yields matching lists of
 * columns and values, from which the SQL is assembled. The query functions only build listings for
 * others to run; each selects rowid first, the key by which a row is later modified or deleted. 序号
 * is kept as text, so it is cast wherever its numeric order matters.
 */
#include "editing/ClassRecords.h"

#include "stats/HeadCounts.h"
#include "store/Database.h"
#include "store/SqlIdentifier.h"
#include "store/SubjectSchema.h"

#include <QRegularExpression>

namespace tessarin {

namespace {

// Without the cast, "10" would sort before "9" as text. The rowid settles the order of equal
// numbers.
const QString ByNumber = QStringLiteral(" ORDER BY CAST(序号 AS INTEGER), rowid");

// The pattern admits plain digits only, so "-1", "+5" and "3.5" are refused. "99999999999" passes
// it but overflows toInt(), which clears ok; 40000 converts but exceeds MaxHeadCount. On failure
// *value is left untouched.
Status parseHeadCount(const QString &field, const QString &text, QVariant *value)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    const QString trimmed = text.trimmed();
    bool ok = digits.match(trimmed).hasMatch();
    const int number = ok ? trimmed.toInt(&ok) : 0;
    if (!ok || number > MaxHeadCount)
        return Status::failure(QStringLiteral("“%1”必须是 0 到 %2 之间的整数！").arg(field).arg(MaxHeadCount));
    *value = qlonglong(number);
    return Status::success();
}

// The columns the window writes, with their values: every field but 序号.
Status classValues(const SubjectList &subjects, const ClassInput &input, QStringList *columns, QVariantList *values)
{
    if (hasEmptyRequiredField(input, int(subjects.size())))
        return Status::failure(emptyFieldMessage());
    QVariant enrolled, evaluated, sat;
    if (Status s = parseHeadCount(QStringLiteral("学生基数"), input.enrolled, &enrolled); !s)
        return s;
    if (Status s = parseHeadCount(QStringLiteral("参评人数"), input.evaluated, &evaluated); !s)
        return s;
    if (Status s = parseHeadCount(QStringLiteral("参考人数"), input.sat, &sat); !s)
        return s;
    *columns = {QStringLiteral("学校"), QStringLiteral("班级"), QStringLiteral("学生基数"), QStringLiteral("参评人数"),
                QStringLiteral("参考人数")};
    *values = {input.school.trimmed().left(ClassSchoolWidth), input.className.trimmed().left(ClassNameWidth), enrolled,
               evaluated, sat};
    // Each column is added together with its value, since the placeholders are bound by position.
    // Teachers are matched to subjects by index.
    for (int i = 0; i < subjects.size(); ++i) {
        *columns << subjectTeacherColumn(subjects.at(i).name);
        *values << input.teachers.value(i).trimmed().left(ClassTeacherWidth);
    }
    *columns << QStringLiteral("班主任");
    *values << input.headTeacher.trimmed().left(ClassTeacherWidth);
    return Status::success();
}

} // namespace

bool hasEmptyRequiredField(const ClassInput &input, int subjectCount)
{
    for (const QString *box : {&input.school, &input.className, &input.enrolled, &input.evaluated, &input.sat}) {
        if (box->trimmed().isEmpty())
            return true;
    }
    // value(i) gives an empty string past the end of the list, so a teacher list shorter than the
    // subject list counts as having an empty box.
    for (int i = 0; i < subjectCount; ++i) {
        if (input.teachers.value(i).trimmed().isEmpty())
            return true;
    }
    return false;
}

ListingQuery allClassesQuery()
{
    return {QStringLiteral("SELECT rowid, * FROM Bjxxb") + ByNumber, {}};
}

ListingQuery findClassesQuery(const QString &school, const QString &className)
{
    if (!restricts(school))
        return allClassesQuery();
    if (!restricts(className))
        return {QStringLiteral("SELECT rowid, * FROM Bjxxb WHERE 学校 = ?") + ByNumber, {school}};
    return {QStringLiteral("SELECT rowid, * FROM Bjxxb WHERE 学校 = ? AND 班级 = ?") + ByNumber, {school, className}};
}

// Listed in stored order, unlike the other listings of several classes, which go by 序号.
ListingQuery breachingClassesQuery()
{
    return {QStringLiteral("SELECT rowid, * FROM Bjxxb WHERE ") + headCountBreachCondition() +
                QStringLiteral(" ORDER BY rowid"),
            {}};
}

ListingQuery classRowQuery(qint64 rowId)
{
    return {QStringLiteral("SELECT rowid, * FROM Bjxxb WHERE rowid = ?"), {rowId}};
}

Status schoolNames(Database &db, QStringList *out)
{
    return trimmedTexts(db, QStringLiteral("SELECT DISTINCT 学校 FROM Bjxxb"), {}, out);
}

Status classNamesOfSchool(Database &db, const QString &school, QStringList *out)
{
    return trimmedTexts(db, QStringLiteral("SELECT 班级 FROM Bjxxb WHERE 学校 = ? ORDER BY rowid"), {school}, out);
}

Status addClass(Database &db, const SubjectList &subjects, const ClassInput &input, qint64 *rowId)
{
    QStringList columns;
    QVariantList values;
    // Validation comes before the transaction, so refused input never touches the database.
    if (Status s = classValues(subjects, input, &columns, &values); !s)
        return s;
    Transaction tx(db);
    if (!tx.status())
        return tx.status();
    RecordSet highest;
    if (Status s = db.query(QStringLiteral("SELECT max(CAST(序号 AS INTEGER)) FROM Bjxxb"), {}, &highest); !s)
        return s;
    // max() over an empty table still returns one row, holding NULL, which gives number 1. Gaps
    // are not filled: 1, 2, 5 leads to 6.
    const qlonglong number = highest.value(0, 0).isNull() ? 1 : highest.value(0, 0).toLongLong() + 1;
    // Prepended to both lists, so that column and value stay at the same position.
    columns.prepend(QStringLiteral("序号"));
    values.prepend(QString::number(number));
    QStringList quoted, marks;
    for (const QString &c : std::as_const(columns)) {
        // Some column names are built from subject names, so they are quoted before going into the
        // SQL; the values are bound.
        quoted << quoteIdentifier(c);
        marks << QStringLiteral("?");
    }
    if (Status s =
            db.exec(QStringLiteral("INSERT INTO Bjxxb(%1) VALUES (%2)").arg(quoted.join(','), marks.join(',')), values);
        !s)
        return s;
    const qint64 inserted = db.lastInsertRowId();
    if (Status s = tx.commit(); !s)
        return s;
    // The caller may pass null, and the id is handed out only once the commit has succeeded.
    if (rowId)
        *rowId = inserted;
    return Status::success();
}

Status modifyClass(Database &db, const SubjectList &subjects, qint64 rowId, const ClassInput &input)
{
    QStringList columns;
    QVariantList values;
    if (Status s = classValues(subjects, input, &columns, &values); !s)
        return s;
    QStringList assignments;
    for (const QString &c : std::as_const(columns))
        assignments << quoteIdentifier(c) + QStringLiteral(" = ?");
    // The row id is bound last because its placeholder, in the WHERE clause, follows all the
    // assignments.
    values << rowId;
    return db.exec(QStringLiteral("UPDATE Bjxxb SET %1 WHERE rowid = ?").arg(assignments.join(',')), values);
}

// The other classes keep their 序号, so a gap can remain: deleting 2 from 1, 2, 3 leaves 1, 3 until
// renumberClasses() makes it 1, 2.
Status deleteClass(Database &db, qint64 rowId)
{
    return db.exec(QStringLiteral("DELETE FROM Bjxxb WHERE rowid = ?"), {rowId});
}

// IS NULL yields 0 for numbered rows and 1 for the rest, which puts the latter last: 3, 7, NULL
// become 1, 2, 3. The new numbers are cast back to text, the form addClass() writes.
Status renumberClasses(Database &db)
{
    // Classes without a number follow the numbered ones in stored order.
    return db.exec(QStringLiteral(
        "UPDATE Bjxxb SET 序号 = CAST(ordered.n AS TEXT) FROM "
        "(SELECT rowid AS id, row_number() OVER (ORDER BY 序号 IS NULL, CAST(序号 AS INTEGER), rowid) AS n "
        "FROM Bjxxb) AS ordered WHERE ordered.id = Bjxxb.rowid"));
}

} // namespace tessarin
