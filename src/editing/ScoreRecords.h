#pragma once

#include "store/Listing.h"
#include "store/Subjects.h"

#include <QStringList>

namespace tessarin {

class Database;

// What the score window's boxes hold, as typed.
struct ScoreInput
{
    QString school;
    QString className;
    QString examNumber;
    QString name;
    QStringList scores; // one per subject, in subject order
};

// The orders of the find by condition, chosen by the text of the sort box.
enum class ScoreOrder { ByExamNumber, TotalAscending, TotalDescending, Unordered };
QStringList scoreOrderTexts(); // "默认", "按总分升序", "按总分降序"
// A text matching none of the three gives no ordering.
ScoreOrder scoreOrderFromText(const QString &text);

// The subject columns as they follow 姓名: ,语文,数学,英语 (quoted).
QString scoreColumnList(const SubjectList &subjects);
// The total: 语文 + 数学 + 英语 (quoted); missing as soon as one score is.
QString scoreTotalExpression(const SubjectList &subjects);

// Every student with the four text fields, each score and 总分, by exam number.
ListingSource allScoresSource(const SubjectList &subjects);
ListingQuery allScoresQuery(const SubjectList &subjects);
// The students of a school (class, name) in the chosen order, with 总分.
// Without a school (empty or "全部") everyone is listed, whatever the class
// and name boxes say. Equal totals keep the stored order.
ListingSource findScoresSource(const SubjectList &subjects, const QString &school, const QString &className,
                               const QString &name, ScoreOrder order);
ListingQuery findScoresQuery(const SubjectList &subjects, const QString &school, const QString &className,
                             const QString &name, ScoreOrder order);
// Every row with this exam number, all stored columns, no total.
ListingSource scoresByExamNumberSource(const QString &examNumber);
ListingQuery scoresByExamNumberQuery(const QString &examNumber);
// One stored row, with or without 总分, in the shape of the listings.
ListingQuery scoreRowQuery(const SubjectList &subjects, qint64 rowId, bool withTotal);

// The names of the students of one school and class, trimmed, in stored order.
Status studentNames(Database &db, const QString &school, const QString &className, QStringList *out);

// Reads a score box: a number from 0 to the subject's full marks with at most
// one decimal. An empty box, or the word 缺考, is a missing score.
Status parseScore(const Subject &subject, const QString &text, QVariant *value);

// Adds a student; every box must be filled (缺考 fills a score box) and every
// score valid. Exam numbers
// need not be unique. Texts are trimmed; one longer than its column is refused.
Status addScore(Database &db, const SubjectList &subjects, const ScoreInput &input, qint64 *rowId);
// Writes every field of the stored row `rowId`; an empty score box stores a
// missing score.
Status modifyScore(Database &db, const SubjectList &subjects, qint64 rowId, const ScoreInput &input);
Status deleteScore(Database &db, qint64 rowId);

} // namespace tessarin
