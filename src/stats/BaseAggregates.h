#pragma once

#include "stats/SubjectHeadCounts.h"

#include "store/Status.h"
#include "store/Subjects.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tessarin {

class Database;
class ExamImage;
class ExamSource;
class GroupSums;

// The per-class, per-subject aggregate every rate summary starts from: for
// every class record of Bjxxb with score rows and every subject, the class's
// head counts 学生基数 and 参评人数, its named score rows (参考人数), the sum
// of its scores (分数和, empty scores left out) and how many reached the
// excellent and the pass threshold (both inclusive). A record matches the
// score rows of its school and class; a class recorded twice has two rows.
class ClassSubjectBase
{
  public:
    // A text of the class table as the database's bytes (empty: missing).
    using Text = std::optional<std::string>;
    using Count = std::optional<qint64>;

    struct Record
    {
        Text school;
        Text cls;
        Count enrolled;             // 学生基数
        Count evaluated;            // 参评人数
        std::vector<Text> teachers; // per subject
        Text headTeacher;           // 班主任
        int group = -1;             // the image's group of its school and class; -1: no score rows
    };
    struct Row
    {
        int subject = 0; // in list order
        int record = 0;  // in table order
        qint64 named = 0;
        std::optional<qint64> tenths; // empty when no row has a score
        qint64 excellent = 0;
        qint64 passed = 0;
        // A subject only some students take (stats/SubjectHeadCounts.h): the
        // class's students who chose it, standing for the record's 学生基数
        // and 参评人数 (`named` then counts those of them with a score);
        // empty for a subject everyone takes.
        std::optional<qint64> chosen;

        Count enrolledOf(const Record &r) const { return chosen ? chosen : r.enrolled; }
        Count evaluatedOf(const Record &r) const { return chosen ? chosen : r.evaluated; }
    };

    // Reads the class records (refused when a teacher column of the subjects
    // is missing) and takes the image's sums (`sums`) per record and subject,
    // a chosen subject's among its `choosers` (SubjectHeadCounts.h).
    static Status build(Database &db, const ExamImage &image, const GroupSums &sums, const SubjectChoosers &choosers,
                        std::unique_ptr<ClassSubjectBase> *out);

    const SubjectList &subjects() const { return m_subjects; }
    const std::vector<Record> &records() const { return m_records; }
    // Subject by subject, each in record order: the rows of BBllyfb.
    const std::vector<Row> &rows() const { return m_rows; }

    // BBllyfb (with the class name) or JJllyfb (without), emptied and
    // refilled in the caller's transaction.
    Status writeClassTable(Database &db) const;
    Status writeTeacherTable(Database &db) const;
    // Whether BBllyfb holds this base: a run writes it with its first rate
    // item only (set once that item is committed).
    bool classTableWritten() const { return m_classTableWritten; }
    void setClassTableWritten() { m_classTableWritten = true; }

  private:
    SubjectList m_subjects;
    std::vector<Record> m_records;
    std::vector<Row> m_rows;
    bool m_classTableWritten = false;
};

// BBllyfb and JJllyfb from the score and class tables.
Status buildClassSubjectBase(Database &db, const SubjectList &subjects);
Status buildTeacherClassBase(Database &db, const SubjectList &subjects);
// The same from a run's exam image.
Status buildClassSubjectBaseFrom(ExamSource &source);
Status buildTeacherClassBaseFrom(ExamSource &source);

} // namespace tessarin
