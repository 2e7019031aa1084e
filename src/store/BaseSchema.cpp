/*
 * Holds the column layouts of the base tables in one list and creates an encrypted database file
 * and those tables from it. The two steps are separate: createDatabase only makes the file, and
 * createBaseTables then needs an open Database. Creation and the list of names both walk
 * baseTableLayouts, so a table added there reaches both.
 */
#include "store/BaseSchema.h"

#include "store/Database.h"

namespace tessarin {

const QList<TableLayout> &baseTableLayouts()
{
    // Columns shared by Jllyfb, Xllyfb and Pllyfb. The text starts with a comma because it is
    // appended to a column list that ends without one. Bllyfb spells out its own columns and has
    // 优秀率排名 as integer, where this tail has short.
    static const QString rateTail = QStringLiteral(
        ",参评人数 short,参考人数 short,平均分 NUMERIC(5,2),优秀率 NUMERIC(5,2),及格率 NUMERIC(5,2),"
        "平均分排名 short,优秀率排名 short,及格率排名 short");
    // Parsed once, on the first call; later calls return the same list, so the reference stays
    // valid while the program runs. The commas inside NUMERIC(5,2) belong to the type and do not
    // separate columns.
    static const QList<TableLayout> layouts = {
        TableLayout::parse(QStringLiteral("Yhb"),
                           QStringLiteral("用户ID varchar(10),用户名称 varchar(6),用户密码 varchar(50),"
                                          "用户类型 varchar(10),密码保存 varchar(1)")),
        TableLayout::parse(QStringLiteral("Kmszb"), QStringLiteral("科目代码 short,科目名称 varchar(10),科目满分 short,"
                                                                   "优秀分数 short,及格分数 short")),
        TableLayout::parse(QStringLiteral("BBjxxb"),
                           QStringLiteral("序号 varchar(3),学校 varchar(10),班级 varchar(5),参考人数 short")),
        TableLayout::parse(QStringLiteral("Bllyfb"),
                           QStringLiteral("序号 short,学校 varchar(10),科目 varchar(10),任课教师 varchar(6),"
                                          "班级 varchar(5),学生基数 short,参评人数 short,参考人数 short,"
                                          "平均分 NUMERIC(5,2),优秀率 NUMERIC(5,2),及格率 NUMERIC(5,2),"
                                          "平均分排名 short,优秀率排名 integer,及格率排名 short")),
        TableLayout::parse(QStringLiteral("BBllyfb"),
                           QStringLiteral("学校 varchar(10),科目 varchar(10),任课教师 varchar(6),班级 varchar(5),"
                                          "学生基数 short,参评人数 short,参考人数 short,分数和 single,"
                                          "优秀人数 short,及格人数 short")),
        TableLayout::parse(QStringLiteral("Jllyfb"),
                           QStringLiteral("序号 short,学校 varchar(10),科目 varchar(10),任课教师 varchar(6),"
                                          "班级 varchar(50),学生基数 short")
                               + rateTail),
        TableLayout::parse(QStringLiteral("JJllyfb"),
                           QStringLiteral("学校 varchar(10),科目 varchar(10),任课教师 varchar(6),学生基数 short,"
                                          "参评人数 short,参考人数 short,分数和 single,优秀人数 short,及格人数 short")),
        TableLayout::parse(QStringLiteral("Xllyfb"),
                           QStringLiteral("序号 short,学校 varchar(10),科目 varchar(10),学生基数 short") + rateTail),
        TableLayout::parse(QStringLiteral("Pllyfb"), QStringLiteral("序号 short,科目 varchar(10),学生基数 short") + rateTail),
        TableLayout::parse(QStringLiteral("Xzfsjfb"),
                           QStringLiteral("学校 varchar(10),学生基数 short,参评人数 short,参考人数 short,"
                                          "总分平均分 NUMERIC(5,2),平均分排名 short")),
        TableLayout::parse(QStringLiteral("Bzfsjfb"),
                           QStringLiteral("学校 varchar(10),班级 varchar(10),班主任 varchar(10),学生基数 short,"
                                          "参评人数 short,参考人数 short,总分平均分 NUMERIC(5,2),平均分排名 short")),
        TableLayout::parse(QStringLiteral("Xcprsb"), QStringLiteral("学校 varchar(10),学生基数 short,参评人数 short")),
        TableLayout::parse(QStringLiteral("Bcprsb"), QStringLiteral("学校 varchar(10),班级 varchar(10),"
                                                                    "班主任 varchar(10),学生基数 short,参评人数 short")),
        TableLayout::parse(QStringLiteral("Fdxsb"), QStringLiteral("分段号 short,分段系数 varchar(4)")),
        TableLayout::parse(QStringLiteral("Zffdfsb"), QStringLiteral("分段号 short,分段分数 short")),
    };
    return layouts;
}

// Gives the names in the order in which createBaseTables creates the tables.
QStringList baseTableNames()
{
    QStringList names;
    for (const TableLayout &t : baseTableLayouts())
        names << t.name;
    return names;
}

// Creates no base tables, and the script drops its own table t again. The connection is held by a
// local unique_ptr and is gone on return, so the caller opens the file anew to use it.
Status createDatabase(const QString &path, const QByteArray &key)
{
    Status status;
    std::unique_ptr<Database> db = Database::open(path, key, &status, Database::OpenMode::CreateNew);
    // The reason for a failed open is in status, which open filled in.
    if (!db)
        return status;
    // An empty SQLCipher file is only written once something is stored in it;
    // setting the user version makes the new file exist, encrypted, at once.
    return db->execScript(QStringLiteral("PRAGMA user_version = 0; CREATE TABLE t(x); DROP TABLE t;"));
}

// Runs all creations in one transaction, committed only after the last table succeeded.
Status createBaseTables(Database &db)
{
    Transaction tx(db);
    if (!tx.status())
        return tx.status();
    for (const TableLayout &layout : baseTableLayouts()) {
        // Stops at the first failure, before the commit, and puts the table name in front of the
        // database's message.
        if (Status s = recreateTable(db, layout); !s)
            return Status::failure(QStringLiteral("建立表 %1 失败：%2").arg(layout.name, s.message()));
    }
    // The commit's own result is returned, so a failure at this last step also reaches the caller.
    return tx.commit();
}

} // namespace tessarin
