/*
 * Builds the SQL that lists score rows and checks, adds, changes and deletes single rows of Fszb.
 * The subject list decides the columns, so listings and writes follow the same subject order. The
 * Source functions describe a listing by columns, filter, parameters and order key, and the
 * matching Query functions turn that description into a statement. Writes go through scoreValues,
 * which refuses the whole row on the first bad score before any SQL runs.
 */
#include "editing/ScoreRecords.h"

#include "store/AbsenceMarks.h"
#include "store/Database.h"
#include "store/SqlIdentifier.h"
#include "store/TableLayout.h"

#include <QRegularExpression>

namespace tessarin {

namespace {

// scoreValues splits this text to name the first four columns and lists its four values in the
// same order, so the two must change together.
const QString FixedColumns = QStringLiteral("学校,班级,考号,姓名");

const QString ScoreTable = QStringLiteral("Fszb");

// The listing columns: the four text fields, each score and 总分.
QString listingColumns(const SubjectList &subjects)
{
    // The score list brings its own leading comma, so an empty subject list still gives valid SQL.
    return FixedColumns + scoreColumnList(subjects) + QStringLiteral(",(") + scoreTotalExpression(subjects) +
           QStringLiteral(") AS 总分");
}

QString listingSelect(const SubjectList &subjects)
{
    return QStringLiteral("SELECT rowid,") + listingColumns(subjects) + QStringLiteral(" FROM Fszb");
}

// The order key of a find (empty: the stored order) and whether it descends.
std::pair<QString, bool> orderKey(const SubjectList &subjects, ScoreOrder order)
{
    switch (order) {
    case ScoreOrder::ByExamNumber:
        return {QStringLiteral("考号"), false};
    case ScoreOrder::TotalAscending:
        return {QStringLiteral("(") + scoreTotalExpression(subjects) + QStringLiteral(")"), false};
    case ScoreOrder::TotalDescending:
        return {QStringLiteral("(") + scoreTotalExpression(subjects) + QStringLiteral(")"), true};
    case ScoreOrder::Unordered:
        break;
    }
    // An empty key with false means that no order was asked for.
    return {};
}

// The columns and values of one score row, every box checked.
Status scoreValues(const SubjectList &subjects, const ScoreInput &input, QStringList *columns, QVariantList *values)
{
    *columns = FixedColumns.split(QLatin1Char(','));
    *values = {input.school.trimmed(), input.className.trimmed(), input.examNumber.trimmed(), input.name.trimmed()};
    for (int i = 0; i < subjects.size(); ++i) {
        QVariant score;
        // value(i) gives an empty text when fewer scores than subjects were passed, and parseScore
        // reads that as a missing score.
        if (Status s = parseScore(subjects.at(i), input.scores.value(i), &score); !s)
            return s;
        *columns << subjects.at(i).name;
        *values << score;
    }
    return Status::success();
}

} // namespace

QStringList scoreOrderTexts()
{
    return {QStringLiteral("默认"), QStringLiteral("按总分升序"), QStringLiteral("按总分降序")};
}

ScoreOrder scoreOrderFromText(const QString &text)
{
    // The cases are positions in scoreOrderTexts, so reordering those texts means reordering the
    // cases. An unknown text gives index -1 and falls to the default.
    switch (scoreOrderTexts().indexOf(text)) {
    case 0:
        return ScoreOrder::ByExamNumber;
    case 1:
        return ScoreOrder::TotalAscending;
    case 2:
        return ScoreOrder::TotalDescending;
    default:
        return ScoreOrder::Unordered;
    }
}

QString scoreColumnList(const SubjectList &subjects)
{
    QString list;
    for (const Subject &s : subjects)
        list += QLatin1Char(',') + quoteIdentifier(s.name);
    return list;
}

QString scoreTotalExpression(const SubjectList &subjects)
{
    // Joining no names would leave an empty expression, and "() AS 总分" is not valid SQL; NULL
    // keeps the column present with a missing total.
    if (subjects.isEmpty())
        return QStringLiteral("NULL");
    QStringList names;
    for (const Subject &s : subjects)
        names << quoteIdentifier(s.name);
    return names.join(QStringLiteral(" + "));
}

ListingSource allScoresSource(const SubjectList &subjects)
{
    const auto [key, descending] = orderKey(subjects, ScoreOrder::ByExamNumber);
    return {ScoreTable, listingColumns(subjects), {}, {}, key, descending};
}

ListingQuery allScoresQuery(const SubjectList &subjects)
{
    return listingQuery(allScoresSource(subjects));
}

ListingSource findScoresSource(const SubjectList &subjects, const QString &school, const QString &className,
                               const QString &name, ScoreOrder order)
{
    QString filter;
    QVariantList params;
    // Each condition appends its placeholder and its parameter together, which keeps the two in
    // step. A school and a name without a class give " WHERE 学校 = ? AND 姓名 = ?" with two
    // parameters. Class and name are nested under the school, so they have no effect alone.
    if (restricts(school)) {
        filter = QStringLiteral(" WHERE 学校 = ?");
        params << school;
        if (restricts(className)) {
            filter += QStringLiteral(" AND 班级 = ?");
            params << className;
        }
        if (restricts(name)) {
            filter += QStringLiteral(" AND 姓名 = ?");
            params << name;
        }
    }
    const auto [key, descending] = orderKey(subjects, order);
    return {ScoreTable, listingColumns(subjects), filter, params, key, descending};
}

ListingQuery findScoresQuery(const SubjectList &subjects, const QString &school, const QString &className,
                             const QString &name, ScoreOrder order)
{
    return listingQuery(findScoresSource(subjects, school, className, name, order));
}

ListingSource scoresByExamNumberSource(const QString &examNumber)
{
    // This search takes no subject list, hence the star; the empty key leaves the rows in stored
    // order.
    return {ScoreTable, QStringLiteral("*"), QStringLiteral(" WHERE 考号 = ?"), {examNumber}, {}, false};
}

ListingQuery scoresByExamNumberQuery(const QString &examNumber)
{
    return listingQuery(scoresByExamNumberSource(examNumber));
}

ListingQuery scoreRowQuery(const SubjectList &subjects, qint64 rowId, bool withTotal)
{
    // The two shapes match the two kinds of listing: with a total for the full list and the find
    // by condition, without one for the search by exam number. A row read back in the other shape
    // would not fit the grid's columns.
    if (withTotal)
        return {listingSelect(subjects) + QStringLiteral(" WHERE rowid = ?"), {rowId}};
    return {QStringLiteral("SELECT rowid, * FROM Fszb WHERE rowid = ?"), {rowId}};
}

Status studentNames(Database &db, const QString &school, const QString &className, QStringList *out)
{
    return trimmedTexts(db, QStringLiteral("SELECT 姓名 FROM Fszb WHERE 学校 = ? AND 班级 = ? ORDER BY rowid"),
                        {school, className}, out);
}

Status parseScore(const Subject &subject, const QString &text, QVariant *value)
{
    // Accepts 85, 85., 85.5 and .5, and refuses 85.25, -3, 1e2 and a lone point. With no sign
    // allowed, the lower bound of 0 needs no separate test.
    static const QRegularExpression number(QStringLiteral("^(?:[0-9]+(?:\\.[0-9]?)?|\\.[0-9])$"));
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || trimmed == absentWord()) {
        *value = QVariant();
        return Status::success();
    }
    const double score = trimmed.toDouble();
    if (!number.match(trimmed).hasMatch() || score > subject.full)
        return Status::failure(QStringLiteral("“%1”的分数必须是 0 到 %2 之间的数字，最多一位小数；缺考请填“缺考”！")
                                   .arg(subject.name)
                                   .arg(subject.full));
    *value = roundHalfAwayFromZero(score, 1);
    return Status::success();
}

Status addScore(Database &db, const SubjectList &subjects, const ScoreInput &input, qint64 *rowId)
{
    QStringList boxes{input.school, input.className, input.examNumber, input.name};
    for (int i = 0; i < subjects.size(); ++i)
        boxes << input.scores.value(i);
    // Empty boxes must be caught here, because parseScore would take an empty score as missing and
    // let the row through.
    for (const QString &box : std::as_const(boxes)) {
        if (box.trimmed().isEmpty())
            return Status::failure(emptyFieldMessage());
    }
    QStringList columns;
    QVariantList values;
    if (Status s = scoreValues(subjects, input, &columns, &values); !s)
        return s;
    QStringList quoted, marks;
    for (const QString &c : std::as_const(columns)) {
        quoted << quoteIdentifier(c);
        marks << QStringLiteral("?");
    }
    // Both lists go into one arg call, so a percent sign inside a subject name is not taken for a
    // placeholder. The values are bound in the order in which scoreValues built the columns.
    if (Status s =
            db.exec(QStringLiteral("INSERT INTO Fszb(%1) VALUES (%2)").arg(quoted.join(','), marks.join(',')), values);
        !s)
        return s;
    // A caller that does not need the new row's id may pass null.
    if (rowId)
        *rowId = db.lastInsertRowId();
    return Status::success();
}

Status modifyScore(Database &db, const SubjectList &subjects, qint64 rowId, const ScoreInput &input)
{
    QStringList columns;
    QVariantList values;
    // There is no check for empty boxes on this path, so clearing a score box is how a stored
    // score becomes missing.
    if (Status s = scoreValues(subjects, input, &columns, &values); !s)
        return s;
    QStringList assignments;
    for (const QString &c : std::as_const(columns))
        assignments << quoteIdentifier(c) + QStringLiteral(" = ?");
    // The row id goes last because its placeholder follows all the assignments.
    values << rowId;
    return db.exec(QStringLiteral("UPDATE Fszb SET %1 WHERE rowid = ?").arg(assignments.join(',')), values);
}

Status deleteScore(Database &db, qint64 rowId)
{
    return db.exec(QStringLiteral("DELETE FROM Fszb WHERE rowid = ?"), {rowId});
}

} // namespace tessarin
