#pragma once

#include "stats/ScopeRanks.h"
#include "stats/SubjectHeadCounts.h"
#include "store/Status.h"
#include "store/Subjects.h"

#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tessarin {

class ClassSubjectBase;
class ExamNumberIndex;
class ExamTotals;
class GroupSums;
class Database;

// A score (or total) in tenths of a mark; kNoScore where it is empty.
constexpr qint32 kNoScore = std::numeric_limits<qint32>::min();

// The exam as a run reads it once: every row of Fszb in row order, with its
// texts and its scores in tenths, and for every school and class that has
// score rows the teachers of its first class record. Texts are kept as the
// database's bytes, so two texts are equal exactly when the database's `=`
// says so. Every count, sum and rank of the run is a pass over this image.
class ExamImage
{
  public:
    // Reads Fszb (the columns of `subjects`); refused when a subject's score
    // column is missing. The teachers come later (ExamSource::imageWithTeachers).
    static Status read(Database &db, const SubjectList &subjects, std::unique_ptr<ExamImage> *out);

    const SubjectList &subjects() const { return m_subjects; }
    qint64 studentCount() const { return qint64(m_school.size()); }

    // A text by its id (ids are >= 0; -1 stands for an empty value).
    std::string_view text(int id) const { return m_texts[size_t(id)]; }
    int textCount() const { return int(m_texts.size()); }

    // The score row `i`: its school and class (text ids), the group of that
    // pair, its exam number and name (null: missing), its score in subject `j`
    // and its total (empty when a score is empty).
    int school(qint64 i) const { return m_school[size_t(i)]; }
    int className(qint64 i) const { return m_class[size_t(i)]; }
    int group(qint64 i) const { return m_group[size_t(i)]; }
    const char *examNumber(qint64 i, int *size) const { return field(m_examNumber, i, size); }
    const char *name(qint64 i, int *size) const { return field(m_name, i, size); }
    // Rows without an exam number (missing or empty) take no rank.
    bool hasExamNumber(qint64 i) const { return m_examNumber[size_t(i)].size > 0; }
    // The rows by 考号 (UnitOrder.h), made on first need and kept: the
    // subsystems that match other tables' rows to the scores share it.
    const ExamNumberIndex &examNumberIndex() const;
    bool named(qint64 i) const { return m_name[size_t(i)].size >= 0; }
    qint32 score(int j, qint64 i) const { return m_scores[size_t(j)][size_t(i)]; }
    const std::vector<qint32> &scores(int j) const { return m_scores[size_t(j)]; }
    const std::vector<qint32> &totals() const { return m_totals; }
    // Each row's school and class as ranking scopes, and whether it is ranked.
    const RankScopes &rankScopes() const { return m_scopes; }

    // The distinct (school, class) pairs of the score rows, in order of
    // appearance; a missing school or class is a value of its own (-1).
    int groupCount() const { return int(m_groups.size()); }
    // The group of a school and class given by their bytes; -1 when no score
    // row has that pair.
    int findGroup(std::string_view school, std::string_view cls) const;
    int groupSchool(int g) const { return m_groups[size_t(g)].school; }
    int groupClass(int g) const { return m_groups[size_t(g)].cls; }
    // The teacher of subject `j` and the head teacher of the group's first
    // class record (text ids; -1: no record or an empty value). Read only for
    // an image from ExamSource::imageWithTeachers.
    int teacher(int g, int j) const { return m_groups[size_t(g)].teachers[size_t(j)]; }
    int headTeacher(int g) const { return m_groups[size_t(g)].headTeacher; }

    // The longest text of each kind the student tables take from the image,
    // as a varchar check measures it (0 when there is none).
    struct TextLengths
    {
        int school = 0;
        int cls = 0;
        int examNumber = 0;
        int name = 0;
        std::vector<int> teachers; // per subject
        int headTeacher = 0;
    };
    const TextLengths &longestTexts() const { return m_longest; }

  private:
    struct Field
    {
        quint32 offset = 0;
        qint32 size = -1; // -1: missing
    };
    struct Group
    {
        int school = -1;
        int cls = -1;
        std::vector<int> teachers;
        int headTeacher = -1;
    };
    friend class ExamImageReader;
    friend class ExamSource;

    // Bjxxb: refused when a teacher column of the subjects is missing.
    Status readTeachers(Database &db);
    // The longest school, class and teacher names, and of the exam numbers and
    // names: the teachers come later, the exam numbers and names never change.
    void measureGroupTexts(TextLengths *longest) const;
    void measureFieldTexts(TextLengths *longest) const;

    const char *field(const std::vector<Field> &fields, qint64 i, int *size) const
    {
        const Field &f = fields[size_t(i)];
        *size = f.size;
        return f.size < 0 ? nullptr : m_bytes.data() + f.offset;
    }

    SubjectList m_subjects;
    std::vector<std::string> m_texts;
    std::vector<int> m_school, m_class, m_group;
    std::vector<Field> m_examNumber, m_name;
    std::string m_bytes; // exam numbers and names
    std::vector<std::vector<qint32>> m_scores;
    std::vector<qint32> m_totals;
    std::vector<Group> m_groups;
    RankScopes m_scopes;
    std::unordered_map<std::string, int> m_textIds;
    std::unordered_map<qint64, int> m_groupIds;
    bool m_teachersRead = false;
    TextLengths m_longest;
    mutable std::once_flag m_numberIndexMade;
    mutable std::shared_ptr<const ExamNumberIndex> m_numberIndex;
};

// The image of one run: read on first need and kept for every item after it.
// Once read with its teachers the image never changes again, so work started
// on another core may read it while the run's items go on.
class ExamSource
{
  public:
    ExamSource(Database &db, SubjectList subjects);
    ~ExamSource();
    ExamSource(const ExamSource &) = delete;
    ExamSource &operator=(const ExamSource &) = delete;

    Database &db() const { return m_db; }
    const SubjectList &subjects() const { return m_subjects; }
    Status image(const ExamImage **out);
    // The image with the teachers of each school and class (Bjxxb), for the
    // student tables.
    Status imageWithTeachers(const ExamImage **out);
    // The per-class, per-subject base of the rate items (BaseAggregates.h),
    // built on first need from the image and the class records and kept for
    // the run.
    Status classSubjectBase(ClassSubjectBase **out);
    // The totals the total-score steps count and the 类别 they are ranked
    // in (ExamTotals.h: the raw totals in an ordinary exam, the 新高考 总分 in
    // a 新高考 exam), computed on first need, on the run's own thread, and
    // kept: every table of the run counts the same totals.
    Status examTotals(const ExamTotals **out);
    // The ranks of those totals in class, school and region (within the
    // 类别 where there are any): the total-score table and the quality
    // analysis read the same ones.
    Status totalRanks(const ScopeRanks **out);
    // Who chose each subject only some students take (SubjectHeadCounts.h),
    // read on first need and kept: the rate base and the subject bands count
    // the same choosers.
    Status subjectChoosers(const SubjectChoosers **out);
    // Every school and class's sums of the score rows (ScoreGroups.h),
    // summed on first need and kept: the rate base and both total averages
    // read the same ones.
    Status groupSums(const GroupSums **out);

  private:
    Database &m_db;
    SubjectList m_subjects;
    std::unique_ptr<ExamImage> m_image;
    std::unique_ptr<ClassSubjectBase> m_base;
    std::unique_ptr<ExamTotals> m_totals;
    std::unique_ptr<SubjectChoosers> m_choosers;
    std::unique_ptr<GroupSums> m_groupSums;
};

} // namespace tessarin
