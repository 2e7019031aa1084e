#pragma once

#include "store/KeyedRows.h"
#include "store/Status.h"
#include "store/Subjects.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace tessarin {

class Database;

// The result tables of the analysis, one query item at a time: by subject
// (the rates of region, schools, classes and teachers, a subject's student
// ranking and its band head counts) or by school and class (total-score
// ranking, total-score averages and total-score band head counts).
enum class QueryItem {
    // by subject
    RegionRates,  // 片内两率一分 (Pllyfb)
    SchoolRates,  // 学校两率一分 (Xllyfb)
    ClassRates,   // 班级两率一分 (Bllyfb)
    TeacherRates, // 教师两率一分 (Jllyfb)
    StudentRanks, // 学生单科排名 (<subject>单科排名表)
    SubjectBands, // 单科分段人数 (<subject>单科分段人数表)
    // by school and class
    TotalRanks,       // 个人总分名次 (Zfmcb)
    SchoolTotals,     // 校总分生均分 (Xzfsjfb)
    ClassTotals,      // 班总分生均分 (Bzfsjfb)
    SchoolTotalBands, // 校总分分数段人数 (XZffdfstjb)
    ClassTotalBands,  // 班总分分数段人数 (Zffdfstjb)
};

// The item names in the order the query lists offer them.
QStringList subjectItemNames();
QStringList schoolItemNames();
// The item of a subject (school) list name; nullopt for any other text.
std::optional<QueryItem> subjectItemNamed(const QString &name);
std::optional<QueryItem> schoolItemNamed(const QString &name);
QString itemName(QueryItem item);

// The rate tables carry a running 序号 in column 0 that the grid hides.
bool hidesFirstColumn(QueryItem item);
// Whether the class condition applies (the school-only items ignore it).
bool usesClass(QueryItem item);
// Whether the 类别 condition applies: 个人总分名次 (Zfmcb's 类别), and the
// school and class total averages, which for one 类别 are the school and class
// rows of Lbtjb (Xzfsjfb and Bzfsjfb average both 类别 together). The total
// bands have no 类别.
bool usesCategory(QueryItem item);
// The grid caption: "共有记录：n条。", "共有记录：n条！" for 个人总分名次.
QString resultCaption(QueryItem item, int rows);

// The text of the "all subjects" and "all schools/classes" choices.
inline QString allChoice()
{
    return QStringLiteral("全部");
}
// What every query without rows, or without a table to read, answers.
inline QString noDataMessage()
{
    return QStringLiteral("没有数据！");
}
// The refusal of "全部" for the items that read one subject's own table.
inline QString specificSubjectMessage()
{
    return QStringLiteral("请选择具体科目后再查询！");
}

struct QueryResult
{
    enum class Outcome {
        Rows,          // `rows` holds at least one row
        NoRows,        // the table was read and nothing matched
        NothingToRead, // no subjects, an unknown subject's table, or a result table not made yet
        SubjectNeeded, // "全部" given where one subject's table is read
    };
    Outcome outcome = Outcome::NothingToRead;
    // The rows listed, counted and in order; their values are read by whoever
    // shows them (a grid a screen at a time, an export in one pass).
    KeyedRows rows;
};

// The school and class condition: empty or "全部" means every school (class);
// a class without a school is ignored. In a 新高考 exam `category` (物理类,
// 历史类; empty or "全部": both) narrows the items of usesCategory.
struct SchoolClassChoice
{
    QString school;
    QString className;
    QString category;
};

// One function per item. `subject` is a subject name or "全部"; every value is
// bound, and a subject reaches SQL as a table name only when it is in
// `subjects`. The failure Status is kept for the store's own errors.
Status queryRegionRates(Database &db, const SubjectList &subjects, const QString &subject, QueryResult *out);
Status querySchoolRates(Database &db, const SubjectList &subjects, const QString &subject, QueryResult *out);
Status queryClassRates(Database &db, const SubjectList &subjects, const QString &subject, QueryResult *out);
Status queryTeacherRates(Database &db, const SubjectList &subjects, const QString &subject, QueryResult *out);
Status queryStudentRanks(Database &db, const SubjectList &subjects, const QString &subject, QueryResult *out);
Status querySubjectBands(Database &db, const SubjectList &subjects, const QString &subject, QueryResult *out);

Status queryTotalRanks(Database &db, const SubjectList &subjects, const SchoolClassChoice &where, QueryResult *out);
Status querySchoolTotals(Database &db, const SubjectList &subjects, const SchoolClassChoice &where, QueryResult *out);
Status queryClassTotals(Database &db, const SubjectList &subjects, const SchoolClassChoice &where, QueryResult *out);
Status querySchoolTotalBands(Database &db, const SubjectList &subjects, const SchoolClassChoice &where,
                             QueryResult *out);
Status queryClassTotalBands(Database &db, const SubjectList &subjects, const SchoolClassChoice &where,
                            QueryResult *out);

// The query of a subject item (school item); an item of the other group reads nothing.
Status runSubjectQuery(Database &db, const SubjectList &subjects, QueryItem item, const QString &subject,
                       QueryResult *out);
Status runSchoolQuery(Database &db, const SubjectList &subjects, QueryItem item, const SchoolClassChoice &where,
                      QueryResult *out);

// The school list of the query window: the distinct schools of the class
// table, trimmed; empty without subjects or without a class table.
Status querySchoolChoices(Database &db, const SubjectList &subjects, QStringList *out);
// The classes of one school, trimmed, repeats kept; empty without a class table.
Status queryClassChoices(Database &db, const QString &school, QStringList *out);
// The 类别 of a 新高考 exam's totals: those of Zfmcb's 类别 column, in the
// order of Lbtjb (物理类 before 历史类); empty in an exam whose Zfmcb has no
// such column (no 选科 settings, or not analysed since).
Status queryCategoryChoices(Database &db, QStringList *out);

} // namespace tessarin
