#include "stats/RateSummaries.h"

#include "stats/BaseAggregates.h"
#include "stats/ExactDivision.h"
#include "stats/ExamImage.h"
#include "stats/Ranking.h"
#include "store/Database.h"
#include "store/SqlIdentifier.h"
#include "store/SubjectSchema.h"

#include <QHash>

namespace tessarin {

namespace {

// One kind of group: its result table, the base it sums and its key columns.
struct Summary
{
    QString table;
    QString base;
    QStringList keys;      // in the table's column order
    QStringList groupKeys; // in the order the rows are numbered
};

const Summary &regionSummary()
{
    static const Summary s{
        QStringLiteral("Pllyfb"), QStringLiteral("BBllyfb"), {QStringLiteral("科目")}, {QStringLiteral("科目")}};
    return s;
}

const Summary &schoolSummary()
{
    static const Summary s{QStringLiteral("Xllyfb"),
                           QStringLiteral("BBllyfb"),
                           {QStringLiteral("学校"), QStringLiteral("科目")},
                           {QStringLiteral("学校"), QStringLiteral("科目")}};
    return s;
}

const Summary &classSummary()
{
    static const Summary s{
        QStringLiteral("Bllyfb"),
        QStringLiteral("BBllyfb"),
        {QStringLiteral("学校"), QStringLiteral("科目"), QStringLiteral("任课教师"), QStringLiteral("班级")},
        {QStringLiteral("学校"), QStringLiteral("科目"), QStringLiteral("班级"), QStringLiteral("任课教师")}};
    return s;
}

const Summary &teacherSummary()
{
    static const Summary s{QStringLiteral("Jllyfb"),
                           QStringLiteral("JJllyfb"),
                           {QStringLiteral("学校"), QStringLiteral("科目"), QStringLiteral("任课教师")},
                           {QStringLiteral("学校"), QStringLiteral("科目"), QStringLiteral("任课教师")}};
    return s;
}

// Average and rates go through six decimals first, then to the column's two.
QString sixThenTwo(const QString &numerator, const QString &denominator, bool percent)
{
    const QString six = scaledQuotientSql(numerator, denominator, 6);
    // A six-decimal fraction is a percentage with four decimals.
    const QString two = percent ? scaledQuotientSql(six, QStringLiteral("10000"), 2)
                                : scaledQuotientSql(six, QStringLiteral("1000000"), 2);
    return QStringLiteral("CASE WHEN d > 0 THEN %1 END").arg(fromUnitsSql(two, 2));
}

// Fills the summary's table from its base in one statement: the group sums,
// the three values and their ranks within each subject (the region's subjects
// are ranked against each other).
Status fillSummary(Database &db, const Summary &summary, HeadCountBasis basis)
{
    if (Status s = db.exec(QStringLiteral("DELETE FROM ") + summary.table); !s)
        return s;
    const QString keys = quoteIdentifiers(summary.keys).join(QLatin1Char(','));
    const QString groupKeys = quoteIdentifiers(summary.groupKeys).join(QLatin1Char(','));
    const QString teacherListColumn = summary.table == QLatin1String("Jllyfb") ? QStringLiteral(",班级") : QString();
    const QString teacherListValue = summary.table == QLatin1String("Jllyfb") ? QStringLiteral(",''") : QString();
    const QStringList scope =
        summary.table == QLatin1String("Pllyfb") ? QStringList() : QStringList{QStringLiteral("科目")};
    const QString sql =
        QStringLiteral(
            "INSERT INTO "
            "%1(序号,%2%3,学生基数,参评人数,参考人数,平均分,优秀率,及格率,平均分排名,优秀率排名,及格率排名) "
            "WITH g AS (SELECT %4, sum(学生基数) AS n1, sum(参评人数) AS n2, sum(参考人数) AS n3, "
            "sum(CAST(round(分数和 * 10) AS INTEGER)) AS tenths, sum(优秀人数) AS exc, sum(及格人数) AS pas, "
            "sum(%5) AS d FROM %6 GROUP BY %4), "
            "v AS (SELECT *, row_number() OVER (ORDER BY %4) AS seq, %7 AS avg, %8 AS exr, %9 AS par FROM g) "
            "SELECT seq, %2%10, n1, n2, n3, avg, exr, par, %11, %12, %13 FROM v ORDER BY seq")
            .arg(summary.table, keys, teacherListColumn, groupKeys, quoteIdentifier(basisColumn(basis)), summary.base,
                 sixThenTwo(QStringLiteral("tenths"), QStringLiteral("d * 10"), false),
                 sixThenTwo(QStringLiteral("exc"), QStringLiteral("d"), true),
                 sixThenTwo(QStringLiteral("pas"), QStringLiteral("d"), true))
            .arg(teacherListValue, rankExpression(QStringLiteral("avg"), scope),
                 rankExpression(QStringLiteral("exr"), scope), rankExpression(QStringLiteral("par"), scope));
    return db.exec(sql);
}

// Groups whose divisor is 0 or empty keep empty values; say which they are.
Status noteEmptyDivisors(Database &db, const Summary &summary, HeadCountBasis basis, QStringList *notices)
{
    if (!notices)
        return Status::success();
    RecordSet rows;
    const QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE 优秀率 IS NULL ORDER BY 序号")
                            .arg(quoteIdentifiers(summary.keys).join(QLatin1Char(',')), summary.table);
    if (Status s = db.query(sql, {}, &rows); !s)
        return s;
    for (int i = 0; i < rows.rowCount(); ++i) {
        QStringList key;
        for (int c = 0; c < rows.columnCount(); ++c)
            key << rows.text(i, c);
        notices->append(QStringLiteral("%1：%2之和为0，平均分、优秀率和及格率无法计算，已留空！")
                            .arg(key.join(QLatin1Char(' ')), basisColumn(basis)));
    }
    return Status::success();
}

Status calcRates(ExamSource &source, const Summary &summary, HeadCountBasis basis, QStringList *notices)
{
    Database &db = source.db();
    Transaction tx(db);
    if (!tx.status())
        return tx.status();
    const bool teacher = summary.base == QLatin1String("JJllyfb");
    if (Status s = teacher ? buildTeacherClassBaseFrom(source) : buildClassSubjectBaseFrom(source); !s)
        return s;
    if (Status s = fillSummary(db, summary, basis); !s)
        return s;
    if (teacher) {
        if (Status s = fillTeacherClassLists(db, source.subjects()); !s)
            return s;
    }
    QStringList found;
    if (Status s = noteEmptyDivisors(db, summary, basis, &found); !s)
        return s;
    if (Status s = tx.commit(); !s)
        return s;
    if (notices)
        notices->append(found);
    return Status::success();
}

// "[1班][3班]…", cut after the last whole "[…]" within `limit` characters.
QString classList(const QStringList &classes, int limit)
{
    QString list;
    qsizetype length = 0;
    for (const QString &c : classes) {
        const QString item = QLatin1Char('[') + c + QLatin1Char(']');
        const qsizetype itemLength = item.toUcs4().size();
        if (length + itemLength > limit)
            break;
        list += item;
        length += itemLength;
    }
    return list;
}

} // namespace

Status calcRegionRatesFrom(ExamSource &source, HeadCountBasis basis, QStringList *notices)
{
    return calcRates(source, regionSummary(), basis, notices);
}

Status calcSchoolRatesFrom(ExamSource &source, HeadCountBasis basis, QStringList *notices)
{
    return calcRates(source, schoolSummary(), basis, notices);
}

Status calcClassRatesFrom(ExamSource &source, HeadCountBasis basis, QStringList *notices)
{
    return calcRates(source, classSummary(), basis, notices);
}

Status calcTeacherRatesFrom(ExamSource &source, HeadCountBasis basis, QStringList *notices)
{
    return calcRates(source, teacherSummary(), basis, notices);
}

Status calcRegionRates(Database &db, const SubjectList &subjects, HeadCountBasis basis, QStringList *notices)
{
    ExamSource source(db, subjects);
    return calcRegionRatesFrom(source, basis, notices);
}

Status calcSchoolRates(Database &db, const SubjectList &subjects, HeadCountBasis basis, QStringList *notices)
{
    ExamSource source(db, subjects);
    return calcSchoolRatesFrom(source, basis, notices);
}

Status calcClassRates(Database &db, const SubjectList &subjects, HeadCountBasis basis, QStringList *notices)
{
    ExamSource source(db, subjects);
    return calcClassRatesFrom(source, basis, notices);
}

Status calcTeacherRates(Database &db, const SubjectList &subjects, HeadCountBasis basis, QStringList *notices)
{
    ExamSource source(db, subjects);
    return calcTeacherRatesFrom(source, basis, notices);
}

Status fillTeacherClassLists(Database &db, const SubjectList &subjects)
{
    constexpr int listLimit = 50; // Jllyfb.班级 varchar(50)
    // The rows of Jllyfb by school, subject and teacher, each written by its row id.
    RecordSet groups;
    if (Status s = db.query(QStringLiteral("SELECT rowid, 学校, 科目, 任课教师 FROM Jllyfb "
                                           "WHERE 学校 IS NOT NULL AND 任课教师 IS NOT NULL AND 任课教师 <> ''"),
                            {}, &groups);
        !s)
        return s;
    QHash<QStringList, QList<qint64>> rowsOf;
    for (int i = 0; i < groups.rowCount(); ++i)
        rowsOf[{groups.text(i, 1), groups.text(i, 2), groups.text(i, 3)}].append(groups.value(i, 0).toLongLong());
    Status status;
    Statement update = db.prepare(QStringLiteral("UPDATE Jllyfb SET 班级 = ? WHERE rowid = ?"), &status);
    if (!status)
        return status;
    for (const Subject &subject : subjects) {
        // Every class of the teacher in the school, with or without scores, in
        // the order of the class table.
        RecordSet rows;
        const QString teacher = quoteIdentifier(subjectTeacherColumn(subject.name));
        if (Status s = db.query(QStringLiteral("SELECT 学校, %1, 班级 FROM Bjxxb WHERE %1 IS NOT NULL AND %1 <> '' "
                                               "AND 学校 IS NOT NULL ORDER BY rowid")
                                    .arg(teacher),
                                {}, &rows);
            !s)
            return s;
        QList<QPair<QString, QString>> order;
        QHash<QPair<QString, QString>, QStringList> classes;
        for (int i = 0; i < rows.rowCount(); ++i) {
            const QPair<QString, QString> key{rows.text(i, 0), rows.text(i, 1)};
            if (!classes.contains(key))
                order.append(key);
            classes[key].append(rows.text(i, 2));
        }
        for (const auto &key : order) {
            const QString list = classList(classes.value(key), listLimit);
            for (qint64 row : rowsOf.value({key.first, subject.name, key.second})) {
                if (Status s = update.execute({list, row}); !s)
                    return s;
            }
        }
    }
    return Status::success();
}

} // namespace tessarin
