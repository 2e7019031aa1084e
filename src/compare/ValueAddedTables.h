#pragma once

#include "compare/ExamResults.h"
#include "compare/ValueAddedComputation.h"
#include "store/Status.h"
#include "store/TableLayout.h"
#include "store/TableReplacement.h"

#include <QDateTime>

#include <optional>

namespace tessarin {

class Database;

// The tables a value-added evaluation leaves in this exam's file, each
// replaced as a whole by the next evaluation (科目: a subject or 总分):
//   Zzpjb  增值评价表: per subject, level and unit
//   Zzmxb  增值模型表: per subject and level, the fitted model
//   Zzxsb  增值学生表: per subject and matched student
//   Zzzyb  等级转移表: per subject and unit (全片, 学校, 班级), 25 cells
//   Zzszb  增值设置表: one row, what the evaluation was made from
inline QString valueAddedUnitTable()
{
    return QStringLiteral("Zzpjb");
}
inline QString valueAddedModelTable()
{
    return QStringLiteral("Zzmxb");
}
inline QString valueAddedStudentTable()
{
    return QStringLiteral("Zzxsb");
}
inline QString valueAddedTransitionTable()
{
    return QStringLiteral("Zzzyb");
}
inline QString valueAddedSettingsTable()
{
    return QStringLiteral("Zzszb");
}

TableLayout valueAddedUnitLayout();
TableLayout valueAddedModelLayout();
TableLayout valueAddedStudentLayout();
TableLayout valueAddedTransitionLayout();
TableLayout valueAddedSettingsLayout();

// What an evaluation was made from, as Zzszb keeps it.
struct ValueAddedRecord
{
    QString earlierName; // the archive's name, or the file's base name
    QString earlierFile;
    QString key; // 考号, 学校姓名 or 学校班级姓名
    int minimum = 10;
    QDateTime time;
    QString fingerprint; // of this exam's data the evaluation read
};

// One evaluated subject, ready to be written.
struct EvaluatedSubject
{
    QString name;
    const ValueAddedSample &sample;
    const SubjectEvaluation &evaluation;
};

// Writes the four tables inside the caller's transaction: begin() replaces
// them (and Zzszb) with empty ones, add() appends one subject's rows (subjects
// in their order), finish() writes the record and drops the old tables.
class ValueAddedWriter
{
  public:
    ValueAddedWriter(Database &db, const StudentTable &students);
    Status begin();
    Status add(const EvaluatedSubject &subject, const ValueAddedLevels &levels);
    Status finish(const ValueAddedRecord &record);

  private:
    Database &m_db;
    const StudentTable &m_students;
    TableReplacement m_replacement;
    std::vector<bool> m_textsFit; // per student: his texts fit Zzxsb's columns
};

// The record of the last evaluation; none when Zzszb is missing or empty.
Status readValueAddedRecord(Database &db, std::optional<ValueAddedRecord> *out);

} // namespace tessarin
