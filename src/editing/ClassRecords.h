#pragma once

#include "store/Listing.h"
#include "store/Subjects.h"

#include <QStringList>

namespace tessarin {

class Database;

// What the class window's boxes hold, as typed.
struct ClassInput
{
    QString school;
    QString className;
    QString enrolled;     // 学生基数
    QString evaluated;    // 参评人数
    QString sat;          // 参考人数
    QStringList teachers; // one per subject, in subject order
    QString headTeacher;  // 班主任, may be empty
};

// The widths the class window cuts its texts to before writing.
constexpr int ClassSchoolWidth = 10;
constexpr int ClassNameWidth = 2;
constexpr int ClassTeacherWidth = 4;
// The greatest head count a class can have.
constexpr int MaxHeadCount = 32767;

// True when a box that must be filled is empty: a fixed box or a teacher box
// (the head teacher may be left empty). Texts are judged after trimming.
bool hasEmptyRequiredField(const ClassInput &input, int subjectCount);

// Every class, by 序号 as a number.
ListingQuery allClassesQuery();
// The classes of a school (and class), by 序号 as a number. Without a school
// (empty or "全部") every class is listed, whatever the class box says.
ListingQuery findClassesQuery(const QString &school, const QString &className);
// The classes breaking 学生基数 >= 参评人数 >= 参考人数.
ListingQuery breachingClassesQuery();
// One stored class row in the shape of the listings.
ListingQuery classRowQuery(qint64 rowId);

// The distinct schools of Bjxxb, trimmed, in the order the store returns them.
Status schoolNames(Database &db, QStringList *out);
// The classes of one school, trimmed.
Status classNamesOfSchool(Database &db, const QString &school, QStringList *out);

// Adds a class numbered one past the greatest 序号 (1 in an empty table).
// Refuses empty required boxes and head counts that are not whole numbers from
// 0 to 32767; texts are trimmed and cut to their widths.
Status addClass(Database &db, const SubjectList &subjects, const ClassInput &input, qint64 *rowId);
// Writes every field but 序号 of the class stored as `rowId`, as add does.
Status modifyClass(Database &db, const SubjectList &subjects, qint64 rowId, const ClassInput &input);
Status deleteClass(Database &db, qint64 rowId);
// Numbers the classes 1..n without a gap, keeping their order by 序号.
Status renumberClasses(Database &db);

} // namespace tessarin
