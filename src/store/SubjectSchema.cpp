/*
 * Derives the tables that depend on the subject list and rebuilds them. The layout functions
 * combine fixed columns with ones named after subjects, and buildSubjectTables() drops and creates
 * each of these tables, with its listing index, inside one transaction. Existing rows in those
 * tables are lost.
 */
#include "store/SubjectSchema.h"

#include "store/Database.h"
#include "store/ListingIndexes.h"
#include "store/SqlIdentifier.h"

namespace tessarin {

TableLayout scoreTableLayout(const SubjectList &subjects)
{
    TableLayout layout = TableLayout::parse(
        QStringLiteral("Fszb"), QStringLiteral("学校 varchar(10),班级 varchar(5),考号 varchar(10),姓名 varchar(6)"));
    // One score column per subject, in list order: 2 subjects give 4 + 2 = 6 columns.
    for (const Subject &s : subjects)
        layout.columns.append({s.name, QStringLiteral("NUMERIC(4,1)")});
    return layout;
}

TableLayout classTableLayout(const SubjectList &subjects)
{
    TableLayout layout = TableLayout::parse(QStringLiteral("Bjxxb"),
                                            QStringLiteral("序号 varchar(3),学校 varchar(10),班级 varchar(5),"
                                                           "学生基数 integer,参评人数 integer,参考人数 integer"));
    for (const Subject &s : subjects)
        layout.columns.append({subjectTeacherColumn(s.name), QStringLiteral("varchar(6)")});
    // Comes after the teacher columns, so its position moves with the number of subjects: with 2
    // subjects it is the ninth column.
    layout.columns.append({QStringLiteral("班主任"), QStringLiteral("varchar(6)")});
    return layout;
}

QString subjectRankingTableName(const QString &subject)
{
    return subject + QStringLiteral("单科排名表");
}

QString subjectTeacherColumn(const QString &subject)
{
    return subject + QStringLiteral("教师");
}

TableLayout subjectRankingLayout(const QString &subject)
{
    TableLayout layout =
        TableLayout::parse(subjectRankingTableName(subject),
                           QStringLiteral("学校 varchar(10),班级 varchar(5),考号 varchar(10),姓名 varchar(6)"));
    layout.columns.append({subject, QStringLiteral("decimal(4,1)")});
    // Parsed without a table name because only its columns are used; they must follow the score
    // column, whose name is known only at run time.
    const TableLayout tail = TableLayout::parse(
        QString(), QStringLiteral("班名次 integer,校名次 integer,片名次 integer,任课教师 varchar(6)"));
    layout.columns.append(tail.columns);
    return layout;
}

Status buildSubjectTables(Database &db, const SubjectList &subjects)
{
    // Refused before anything is dropped, so an empty list leaves the existing tables alone.
    if (subjects.isEmpty())
        return Status::failure(QStringLiteral("没有任何科目！"));
    Transaction tx(db);
    if (!tx.status())
        return tx.status();
    // Two shared tables plus one ranking table per subject: 3 subjects make 5 tables.
    QList<TableLayout> layouts{scoreTableLayout(subjects), classTableLayout(subjects)};
    for (const Subject &s : subjects)
        layouts.append(subjectRankingLayout(s.name));
    for (const TableLayout &layout : layouts) {
        // The engine finds table names with Latin letters in any case: a left-over
        // ranking table "ab单科排名表" would block the one for a new subject "AB".
        Status s = db.exec(QStringLiteral("DROP TABLE IF EXISTS ") + quoteIdentifier(layout.name));
        // Each step runs only if the one before succeeded, so `s` keeps the first failure for the
        // message.
        if (s)
            s = db.exec(layout.createSql());
        if (s)
            s = addListingIndex(db, layout.name);
        if (!s)
            return Status::failure(QStringLiteral("建立表 %1 失败：%2").arg(layout.name, s.message()));
    }
    // Reached only when every table and index has been built.
    return tx.commit();
}

} // namespace tessarin
