/*
 * Evaluates how far the students of this exam did better or worse than an earlier exam predicted,
 * and stores the outcome with a fingerprint of the data it rests on. The run reads both exams in
 * parallel, matches their students, groups the current ones into schools, classes and teachers,
 * then computes one subject at a time on a second thread while this thread writes the one before
 * it. Both exams and the matching stay unchanged once read, which is what lets the threads share
 * them. All writing happens in one transaction that is committed last. The same reading and
 * fingerprint code later tells whether a stored evaluation still fits the exam.
 */
#include "compare/ValueAddedEvaluation.h"

#include "compare/ExamComparison.h"
#include "platform/FloatingPointControl.h"
#include "stats/WorkAside.h"
#include "store/Database.h"
#include "store/PageRelease.h"
#include "store/RowStream.h"
#include "store/Session.h"
#include "store/SqlIdentifier.h"
#include "store/SubjectSchema.h"

#include <QFileInfo>

#include <cmath>
#include <functional>
#include <future>
#include <limits>
#include <memory>
#include <thread>
#include <unordered_map>

namespace tessarin {

namespace {

const QString kNothingWritten = QStringLiteral("\r\n\r\n没有进行增值评价。");
const QString kTotal = QStringLiteral("总分");
const QString kCategory = QStringLiteral("类别");
constexpr char kSeparator = '\x1f'; // no text of the tables holds it

// For failures up to the commit: it adds that no evaluation was made, so the caller's message
// needs no further wording.
Status refuse(const QString &message)
{
    return Status::failure(message + kNothingWritten);
}

// The class records of Bjxxb in stored order: each class's teachers per
// subject (empty where the column is missing) and its head teacher.
struct ClassRecords
{
    // Parallel lists: index r means the same record in all of them, so every record must append to
    // each one, with an empty text where it has no value.
    std::vector<std::string> school, cls, head;
    // Addressed as teacher[subject][record], with the subjects numbered as in the exam's results.
    std::vector<std::vector<std::string>> teacher; // per subject of the exam's list
};

// One exam as the evaluation reads it.
struct ExamInput
{
    ExamResults results;
    // Entry i belongs to student row i, which is why its length is checked against the student
    // table after reading.
    std::vector<std::string> category; // per student; empty without a 类别 column
    bool hasCategory = false;
    ClassRecords classes; // this exam only
};

// Every row of "SELECT <columns> FROM <table> ORDER BY rowid", its values
// handed over together.
Status readTexts(Database &db, const QString &table, const QString &columns,
                 const std::function<void(const RowValues &)> &take)
{
    return forEachRow(db, columns, QStringLiteral("FROM %1 ORDER BY rowid").arg(quoteIdentifier(table)),
                      [&](const RowValues &row) {
                          take(row);
                          return Status::success();
                      });
}

// Reads Zfmcb in rowid order to line the categories up with the student rows read earlier; results
// must therefore be filled before this is called.
Status readCategories(Database &db, ExamInput *exam)
{
    exam->hasCategory =
        db.tableExists(QStringLiteral("Zfmcb")) && db.columnNames(QStringLiteral("Zfmcb")).contains(kCategory);
    if (!exam->hasCategory)
        return Status::success();
    Status s = readTexts(db, QStringLiteral("Zfmcb"), kCategory,
                         [&](const RowValues &row) { exam->category.emplace_back(row.utf8(0)); });
    // The categories are later indexed by student row, so a different count would read past the
    // end or give students another's category.
    if (s && qint64(exam->category.size()) != exam->results.students.size())
        s = Status::failure(QStringLiteral("表 Zfmcb 在读取时发生了变化。"));
    return s ? s : Status::failure(QStringLiteral("读取表 Zfmcb 的类别失败：%1").arg(s.message()));
}

Status readClassRecords(Database &db, ExamInput *exam)
{
    const QString table = QStringLiteral("Bjxxb");
    ClassRecords &out = exam->classes;
    const SubjectList &subjects = exam->results.subjects;
    // Sized by subject even when Bjxxb is missing, because the evaluation of a subject indexes
    // this list by subject number; its inner lists then stay empty.
    out.teacher.assign(size_t(subjects.size()), {});
    if (!db.tableExists(table))
        return Status::success();
    const QStringList columns = db.columnNames(table);
    // A missing column is selected as NULL so that positions stay fixed: 0 school, 1 class, 2 head
    // teacher, 3 + j the teacher of subject j. The row reader below relies on this.
    QStringList select{QStringLiteral("学校"), QStringLiteral("班级"),
                       columns.contains(QStringLiteral("班主任")) ? QStringLiteral("班主任") : QStringLiteral("NULL")};
    for (const Subject &subject : subjects) {
        const QString column = subjectTeacherColumn(subject.name);
        select << (columns.contains(column) ? quoteIdentifier(column) : QStringLiteral("NULL"));
    }
    const Status s = readTexts(db, table, select.join(u','), [&](const RowValues &row) {
        out.school.emplace_back(row.utf8(0));
        out.cls.emplace_back(row.utf8(1));
        out.head.emplace_back(row.utf8(2));
        for (size_t j = 0; j < out.teacher.size(); ++j)
            out.teacher[j].emplace_back(row.utf8(int(j) + 3));
    });
    return s ? s : Status::failure(QStringLiteral("读取表 Bjxxb 失败：%1").arg(s.message()));
}

// FNV-1a over everything the evaluation reads of this exam: a changed score,
// student, class record or subject list gives another print.
class Fingerprint
{
  public:
    void add(std::string_view bytes)
    {
        for (const char c : bytes)
            mix(quint8(c));
        // The end mark keeps neighbouring texts apart: "ab" then "c" gives other bytes than "a"
        // then "bc".
        mix(0x1f);
    }
    void add(double value)
    {
        // Scores enter as whole tenths, so 85.5 becomes 855 and tiny binary differences do not
        // alter the print. An absent score gets the smallest integer, which no real score reaches,
        // and so differs from 0.
        const qint64 tenths = std::isnan(value) ? std::numeric_limits<qint64>::min() : std::llround(value * 10);
        // Lowest byte first by shifting, so the print does not depend on the byte order of the
        // machine.
        for (int b = 0; b < 8; ++b)
            mix(quint8(quint64(tenths) >> (8 * b)));
    }
    QString text() const { return QStringLiteral("%1").arg(m_hash, 16, 16, QLatin1Char('0')); }

  private:
    // The order matters in FNV-1a: first the exclusive or, then the multiplication, which wraps
    // modulo 2^64.
    void mix(quint8 byte)
    {
        m_hash ^= byte;
        m_hash *= 0x100000001b3ULL;
    }
    quint64 m_hash = 0xcbf29ce484222325ULL;
};

// The order of the parts is part of the stored format: adding, dropping or reordering one makes
// every stored evaluation look out of date. Whatever else the evaluation comes to read of this
// exam must be added here, or its changes go unnoticed.
QString fingerprintOf(const ExamInput &exam)
{
    Fingerprint print;
    const StudentTable &s = exam.results.students;
    for (const Subject &subject : exam.results.subjects)
        print.add(subject.name.toStdString());
    for (qint64 i = 0; i < s.size(); ++i) {
        const size_t at = size_t(i);
        print.add(s.school[at]);
        print.add(s.cls[at]);
        print.add(s.examNumber[at]);
        print.add(s.name[at]);
        print.add(s.total[at]);
        if (exam.hasCategory)
            print.add(exam.category[at]);
    }
    for (const SubjectRanks &ranks : exam.results.subjectRanks) {
        // Tells a ranking table that is missing from one that exists without rows.
        print.add(ranks.exists ? std::string_view("1") : std::string_view("0"));
        for (const double score : ranks.score)
            print.add(score);
        for (qint64 i = 0; i < ranks.keys.size(); ++i)
            print.add(ranks.keys.examNumber[size_t(i)] + kSeparator + ranks.keys.name[size_t(i)]);
    }
    const ClassRecords &c = exam.classes;
    for (size_t r = 0; r < c.school.size(); ++r) {
        print.add(c.school[r] + kSeparator + c.cls[r] + kSeparator + c.head[r]);
        for (const std::vector<std::string> &teachers : c.teacher)
            print.add(teachers[r]);
    }
    return print.text();
}

// Used both for the run and for the later check, so that both fingerprints cover the same data.
// The results come first: the categories are checked against their students and the class records
// need their subjects.
Status readCurrentExam(Database &db, ExamInput *exam)
{
    if (Status s = readExamResults(db, QStringLiteral("本次"), &exam->results, SubjectScores::Read); !s)
        return s;
    if (Status s = readCategories(db, exam); !s)
        return s;
    return readClassRecords(db, exam);
}

// ------------------------------------------------------------------ units

std::string pairKey(const std::string &a, const std::string &b)
{
    // The separator keeps pairs apart that would otherwise join alike, such as ("ab", "c") and
    // ("a", "bc").
    return a + kSeparator + b;
}

// Units in the order they are first met: the class records' order, then the
// students' for units without a class record.
class UnitIndex
{
  public:
    explicit UnitIndex(UnitAssignment *out)
        : m_out(out)
    {
    }
    // Returns the number of the unit, new or known. The next free number is the current length of
    // the list, so numbers and list positions agree; for a known key the unit passed in is
    // dropped.
    qint32 add(const std::string &key, ValueAddedUnit unit)
    {
        const auto [it, inserted] = m_index.try_emplace(key, qint32(m_out->units.size()));
        if (inserted)
            m_out->units.push_back(std::move(unit));
        return it->second;
    }
    qint32 find(const std::string &key) const
    {
        const auto it = m_index.find(key);
        return it == m_index.end() ? -1 : it->second;
    }

  private:
    UnitAssignment *m_out;
    std::unordered_map<std::string, qint32> m_index;
};

// Records A, B and a student of school C give the units A, B, C numbered 0, 1, 2. The class
// records go first to fix the listing order; a student with an empty school stays at -1.
UnitAssignment schoolUnits(const ClassRecords &records, const StudentTable &students)
{
    UnitAssignment out;
    UnitIndex index(&out);
    for (const std::string &school : records.school) {
        if (!school.empty())
            index.add(school, {school, {}, {}});
    }
    out.unitOf.assign(size_t(students.size()), -1);
    for (size_t i = 0; i < size_t(students.size()); ++i) {
        if (!students.school[i].empty())
            out.unitOf[i] = index.add(students.school[i], {students.school[i], {}, {}});
    }
    return out;
}

// Both names must be present: a class without a school could not be told from one of the same name
// elsewhere.
UnitAssignment classUnits(const ClassRecords &records, const StudentTable &students)
{
    UnitAssignment out;
    UnitIndex index(&out);
    for (size_t r = 0; r < records.school.size(); ++r) {
        if (!records.school[r].empty() && !records.cls[r].empty())
            index.add(pairKey(records.school[r], records.cls[r]), {records.school[r], records.cls[r], {}});
    }
    out.unitOf.assign(size_t(students.size()), -1);
    for (size_t i = 0; i < size_t(students.size()); ++i) {
        if (!students.school[i].empty() && !students.cls[i].empty())
            out.unitOf[i] =
                index.add(pairKey(students.school[i], students.cls[i]), {students.school[i], students.cls[i], {}});
    }
    return out;
}

// The teachers of one column of Bjxxb (a subject's, or 班主任): a teacher is
// a (学校, 教师) pair; a class takes the teacher of its first record.
UnitAssignment teacherUnits(const ClassRecords &records, const std::vector<std::string> &teacher,
                            const StudentTable &students)
{
    UnitAssignment out;
    UnitIndex index(&out);
    std::unordered_map<std::string, qint32> teacherOfClass;
    for (size_t r = 0; r < records.school.size(); ++r) {
        if (records.school[r].empty() || records.cls[r].empty())
            continue;
        // The entry is made before the teacher is looked at, so the first record of a class
        // decides even when it names no teacher: the class then stays at -1 and later records of
        // it are ignored.
        const auto [it, first] = teacherOfClass.try_emplace(pairKey(records.school[r], records.cls[r]), -1);
        if (!first || teacher[r].empty())
            continue;
        // Keyed by school and name: one teacher with two classes in a school is one unit, while
        // the same name in two schools gives two.
        it->second = index.add(pairKey(records.school[r], teacher[r]), {records.school[r], {}, teacher[r]});
    }
    out.unitOf.assign(size_t(students.size()), -1);
    for (size_t i = 0; i < size_t(students.size()); ++i) {
        // Students add no units here, unlike for schools and classes: a class without a record has
        // no known teacher, so its students stay at -1.
        const auto it = teacherOfClass.find(pairKey(students.school[i], students.cls[i]));
        if (it != teacherOfClass.end())
            out.unitOf[i] = it->second;
    }
    return out;
}

// ------------------------------------------------------------------ samples

// Each student's score in one subject of `exam` (NaN: none).
std::vector<double> subjectScores(const ExamResults &exam, qsizetype subject, MatchKey key)
{
    const SubjectRanks &ranks = exam.subjectRanks[size_t(subject)];
    const std::vector<qint64> rows = rankingRowsByStudent(ranks, exam.students, key);
    // Starts with no value everywhere, which remains for students whose key finds no single row in
    // the ranking table.
    std::vector<double> scores(rows.size(), kNoValue);
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i] >= 0)
            scores[i] = ranks.score[size_t(rows[i])];
    }
    return scores;
}

// `now` is indexed by the rows of this exam and `before` by those of the earlier one. With
// earlierOf[4] = 7, now[4] is paired with before[7]. The three lists filled here stay parallel.
ValueAddedSample sampleOf(const StudentMatching &matching, const std::vector<double> &now,
                          const std::vector<double> &before)
{
    ValueAddedSample sample;
    for (size_t i = 0; i < now.size(); ++i) {
        const qint32 j = matching.earlierOf[i];
        if (j < 0 || !hasValue(now[i]) || !hasValue(before[size_t(j)]))
            continue;
        sample.student.push_back(qint64(i));
        sample.earlier.push_back(before[size_t(j)]);
        sample.current.push_back(now[i]);
    }
    return sample;
}

// The total of an exam of subject combinations is fitted within each 类别; a
// student whose 类别 changed, or who has none, is left out.
ValueAddedSample totalSampleByCategory(const ExamInput &current, const ExamInput &earlier,
                                       const StudentMatching &matching, qint64 *changed)
{
    // Filtering first means that `changed` counts only matched students with a total in both
    // exams, not everyone whose category differs.
    const ValueAddedSample all = sampleOf(matching, current.results.students.total, earlier.results.students.total);
    ValueAddedSample sample;
    std::unordered_map<std::string, qint32> strata;
    for (size_t m = 0; m < all.student.size(); ++m) {
        const size_t i = size_t(all.student[m]);
        const std::string &now = current.category[i];
        // An earlier exam without categories cannot contradict the current one, so everybody
        // counts as unchanged; the test also has to come first because the earlier list is then
        // empty and must not be indexed.
        const bool same = !earlier.hasCategory || earlier.category[size_t(matching.earlierOf[i])] == now;
        if (now.empty() || !same) {
            ++*changed;
            continue;
        }
        // Strata are numbered as they are first met: categories X, Y, X give 0, 1, 0, and
        // strataNames holds X, Y in the same order.
        const auto [it, inserted] = strata.try_emplace(now, qint32(sample.strataNames.size()));
        if (inserted)
            sample.strataNames << QString::fromStdString(now);
        sample.student.push_back(all.student[m]);
        sample.earlier.push_back(all.earlier[m]);
        sample.current.push_back(all.current[m]);
        sample.stratum.push_back(it->second);
    }
    if (sample.strataNames.size() == 1) { // one 类别 is one stratum without a name
        sample.strataNames.clear();
        sample.stratum.clear();
    }
    return sample;
}

qsizetype indexOfSubject(const SubjectList &subjects, const QString &name)
{
    for (qsizetype j = 0; j < subjects.size(); ++j) {
        if (subjects[j].name == name)
            return j;
    }
    return -1;
}

// One entry of an evaluation's plan: a subject (its index in each exam), the
// total (both -1), or a note of why a subject is not evaluated.
struct PlannedSubject
{
    // A filled note takes the entry out of the computation; its text goes to the summary instead.
    QString note;
    qsizetype current = -1, earlier = -1;
};

// What every subject's work reads, unchanged while it runs.
struct SubjectSources
{
    // Only references are held, so the exams, the matching and the units must outlive every
    // running computation.
    const ExamInput &current, &earlier;
    const StudentMatching &matching;
    const UnitAssignment &schools, &classes, &heads;
    int minimum;
};

// One subject's (or the total's) sample and evaluation, ready to be written.
struct SubjectWork
{
    // `levels` may point at this object's own `teachers`, so a filled work must stay at its
    // address. It is therefore passed around by unique_ptr, which moves the pointer and not the
    // object.
    QString name;
    ValueAddedSample sample;
    UnitAssignment teachers;
    std::vector<double> currentAll; // the subject's scores; the total's are the student table's
    ValueAddedLevels levels;
    qint64 categoryChanged = 0;
    SubjectEvaluation evaluation;
};

// Runs on the second thread and only reads the shared sources. The defaults set up the total: head
// teachers as the teacher level and the student table's totals as the scores. A subject replaces
// both with its own.
std::unique_ptr<SubjectWork> computeSubject(const SubjectSources &in, const PlannedSubject &planned)
{
    auto work = std::make_unique<SubjectWork>();
    const StudentTable &students = in.current.results.students;
    const UnitAssignment *teachers = &in.heads;
    const std::vector<double> *currentAll = &students.total;
    if (planned.current < 0) {
        work->name = kTotal;
        work->sample = in.current.hasCategory
                           ? totalSampleByCategory(in.current, in.earlier, in.matching, &work->categoryChanged)
                           : sampleOf(in.matching, students.total, in.earlier.results.students.total);
    } else {
        work->name = in.current.results.subjects[planned.current].name;
        // Both exams are looked up by the key the matching settled on, so Auto is already resolved
        // to one key here.
        work->currentAll = subjectScores(in.current.results, planned.current, in.matching.key);
        const std::vector<double> before = subjectScores(in.earlier.results, planned.earlier, in.matching.key);
        work->teachers =
            teacherUnits(in.current.classes, in.current.classes.teacher[size_t(planned.current)], students);
        work->sample = sampleOf(in.matching, work->currentAll, before);
        teachers = &work->teachers;
        currentAll = &work->currentAll;
    }
    // The order must be that of UnitLevel: school, class, teacher.
    work->levels = ValueAddedLevels{{&in.schools, &in.classes, teachers}};
    work->evaluation = evaluateSample(work->name, work->sample, work->levels, *currentAll, in.minimum);
    return work;
}

} // namespace

Status checkValueAddedMinimum(int minimum)
{
    if (minimum < 1 || minimum > 9999)
        return Status::failure(QStringLiteral("最少人数必须是 1 到 9999 之间的整数！"));
    return Status::success();
}

// Spaces around the number are allowed: " 30 " gives 30, while "30.5", "0" and an empty text give
// no value.
std::optional<int> parseValueAddedMinimum(const QString &text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok || !checkValueAddedMinimum(value))
        return std::nullopt;
    return value;
}

// `progress` may be empty and `stop` null. `summary` is written only after the commit, so it stays
// untouched on any refusal.
Status evaluateValueAdded(Session &session, const QString &earlierPath, const ValueAddedOptions &options,
                          ValueAddedSummary *summary, const ValueAddedProgress &progress, const std::atomic_bool *stop)
{
    auto step = [&](const QString &text) {
        if (progress)
            progress(text);
    };
    auto stopped = [&] { return stop && stop->load(); };
    if (Status s = checkValueAddedMinimum(options.minimum); !s)
        return refuse(s.message());
    QString path;
    if (Status s = checkEarlierExamPath(session, earlierPath, &path); !s)
        return refuse(s.message());
    if (Status s = session.openConnection(); !s)
        return s;

    step(QStringLiteral("正在读取两次考试的成绩…"));
    ExamInput earlier, current;
    ValueAddedSummary result;
    Status earlierRead;
    // Until the join the reader owns `earlier`, `result` and `earlierRead`, while this thread
    // touches only `current`. No return may stand between start and join: destroying a running
    // std::thread ends the program.
    std::thread reader([&] {
        earlierRead = readEarlierExam(path, session.settings().databaseKey, QStringLiteral("上次"), SubjectScores::Read,
                                      &earlier.results, &result.earlierName,
                                      [&](Database &db) { return readCategories(db, &earlier); });
    });
    const Status currentRead = readCurrentExam(session.db(), &current);
    reader.join();
    // Both statuses are looked at only after the join; if both reads failed, the message of the
    // current exam is the one shown.
    if (!currentRead)
        return refuse(currentRead.message());
    if (!earlierRead)
        return refuse(earlierRead.message());
    if (stopped())
        return refuse(QStringLiteral("增值评价已停止。"));

    // The print of what was read is taken on the second core while the
    // students are matched here.
    QString fingerprint;
    // `fingerprint` belongs to this task until printing.get() below, and `current` must not be
    // altered from here on.
    std::future<void> printing = startAside([&] { fingerprint = fingerprintOf(current); });

    step(QStringLiteral("正在匹配学生…"));
    const StudentTable &students = current.results.students;
    const StudentMatching matching = matchStudents(students, earlier.results.students, options.key);
    result.key = matching.key;
    result.matched = matching.matched;
    result.namedCurrent = matching.namedCurrent;

    const UnitAssignment schools = schoolUnits(current.classes, students);
    const UnitAssignment classes = classUnits(current.classes, students);
    const UnitAssignment heads = teacherUnits(current.classes, current.classes.head, students);

    Database &db = session.db();
    const FastPageRelease release(db);
    // Opened before the first write and committed at the very end, so the results of the subjects
    // and the record that describes them take effect together.
    Transaction tx(db);
    if (!tx.status())
        return tx.status();
    ValueAddedWriter writer(db, students);
    if (Status s = writer.begin(); !s)
        return refuse(s.message());

    // What is evaluated, in order: each subject of this exam that the earlier
    // exam shares, with a note instead where one exam lacks its ranking
    // table, then the total.
    const SubjectList &subjects = current.results.subjects;
    std::vector<PlannedSubject> plan;
    for (qsizetype j = 0; j < subjects.size(); ++j) {
        const QString &name = subjects[j].name;
        const qsizetype k = indexOfSubject(earlier.results.subjects, name);
        // A subject this exam alone has goes to notInBoth and gets no entry in the plan; a shared
        // one without its ranking table keeps an entry, so that its note appears in subject order.
        if (k < 0)
            result.notInBoth << name;
        else if (!current.results.subjectRanks[size_t(j)].exists || !earlier.results.subjectRanks[size_t(k)].exists)
            plan.push_back({QStringLiteral("%1：有一次考试还没有单科排名表").arg(name), j, k});
        else
            plan.push_back({{}, j, k});
    }
    // The opposite direction: subjects only the earlier exam has join the same list, after those
    // only this exam has.
    for (const Subject &subject : earlier.results.subjects) {
        if (indexOfSubject(subjects, subject.name) < 0)
            result.notInBoth << subject.name;
    }
    // The total never carries a note, so there is at least one job and startJob(0) below is valid
    // even if the exams share no subject.
    plan.push_back({{}, -1, -1});

    // Each subject is computed on the second core while the one before it is
    // written here: the work touches no connection, only the two exams read.
    const SubjectSources sources{current, earlier, matching, schools, classes, heads, options.minimum};
    // Floating-point settings belong to a thread, so those of this one are taken here and applied
    // in each task; the figures then do not depend on which thread computes them.
    const platform::FloatingPointControl control = platform::FloatingPointControl::current();
    // Plan positions without a note: if the second of three subjects has one, the plan has four
    // entries with the total and the jobs are 0, 2, 3.
    std::vector<size_t> jobs;
    for (size_t p = 0; p < plan.size(); ++p) {
        if (plan[p].note.isEmpty())
            jobs.push_back(p);
    }
    std::unique_ptr<SubjectWork> next;
    // The number is captured by value because `job` moves on while the task runs. The task
    // delivers its result in `next`, which this thread may touch only after waiting for it.
    auto startJob = [&](size_t job) {
        return startAside([&, job] {
            control.apply();
            next = computeSubject(sources, plan[jobs[job]]);
        });
    };
    std::future<void> ahead = startJob(0);
    size_t job = 0;
    for (const PlannedSubject &planned : plan) {
        if (!planned.note.isEmpty()) {
            result.leftOut << planned.note;
            continue;
        }
        // Waits for this entry's computation; get() also passes on an exception thrown in it and
        // leaves the future invalid, hence the test.
        if (ahead.valid())
            ahead.get();
        // The result is taken out before the next task starts, since that task writes to `next` as
        // well.
        const std::unique_ptr<SubjectWork> work = std::move(next);
        if (++job < jobs.size())
            ahead = startJob(job);
        // Stopping is looked at once per computed entry, before it is written, so a request takes
        // effect no sooner than the running computation ends.
        if (stopped())
            return refuse(QStringLiteral("增值评价已停止。"));
        step(QStringLiteral("正在评价%1…").arg(work->name));
        // Collected before the test below, so the reasons of a subject that could not be evaluated
        // reach the summary; an evaluated one may also bring notes on single strata.
        result.categoryChanged += work->categoryChanged;
        result.leftOut << work->evaluation.leftOut;
        if (!work->evaluation.evaluated)
            continue;
        result.evaluated << work->name;
        if (Status s = writer.add({work->name, work->sample, work->evaluation}, work->levels); !s)
            return refuse(s.message());
    }
    // A run that evaluated nothing is refused before the commit. When no note says why, the lack
    // of matched students is given as the reason.
    if (result.evaluated.isEmpty())
        return refuse(QStringLiteral("没有可以评价的科目：%1")
                          .arg(result.leftOut.isEmpty() ? QStringLiteral("两次考试没有匹配上的学生。")
                                                        : result.leftOut.join(QStringLiteral("；"))));

    step(QStringLiteral("正在写入评价结果…"));
    ValueAddedRecord record;
    record.earlierName = result.earlierName;
    record.earlierFile = QFileInfo(path).fileName();
    record.key = keyName(matching.key);
    record.minimum = options.minimum;
    record.time = QDateTime::currentDateTime();
    // The print has to be complete before it is copied into the record; this is the one place that
    // waits for it.
    if (printing.valid())
        printing.get();
    record.fingerprint = fingerprint;
    if (Status s = writer.finish(record); !s)
        return refuse(s.message());
    if (Status s = tx.commit(); !s)
        return refuse(s.message());
    *summary = result;
    return Status::success();
}

// The first three paragraphs are always present; those on unshared subjects, omissions and changed
// categories appear only when there is something to tell.
QString valueAddedMessage(const ValueAddedSummary &summary)
{
    QStringList lines{QStringLiteral("与“%1”的增值评价完成！").arg(summary.earlierName),
                      QStringLiteral("按%1匹配了 %2 名学生（本次考试有姓名的学生 %3 名）。")
                          .arg(keyName(summary.key))
                          .arg(summary.matched)
                          .arg(summary.namedCurrent)};
    lines << QStringLiteral("评价的科目：%1。").arg(summary.evaluated.join(QStringLiteral("、")));
    if (!summary.notInBoth.isEmpty())
        lines << QStringLiteral("只有一次考试有的科目没有评价：%1。").arg(summary.notInBoth.join(QStringLiteral("、")));
    if (!summary.leftOut.isEmpty())
        lines << QStringLiteral("没有评价：%1。").arg(summary.leftOut.join(QStringLiteral("；")));
    if (summary.categoryChanged > 0)
        lines
            << QStringLiteral("有 %1 名学生的类别与上次不同或为空，没有参加总分的评价。").arg(summary.categoryChanged);
    return lines.join(QStringLiteral("\r\n\r\n"));
}

// A record that cannot be read counts as no evaluation, so the callers need no error path of their
// own.
bool hasValueAdded(Database &db)
{
    std::optional<ValueAddedRecord> record;
    return readValueAddedRecord(db, &record) && record.has_value();
}

Status valueAddedIsCurrent(Database &db, bool *current)
{
    *current = false;
    std::optional<ValueAddedRecord> record;
    // Without a record this returns success with `current` false; a read error is passed on.
    if (Status s = readValueAddedRecord(db, &record); !s || !record)
        return s;
    ExamInput exam;
    // The case is recognised by its message text, so the name given to missingRanksMessage must be
    // the one readCurrentExam passes on, 本次. Every other failure is returned as an error.
    if (Status s = readCurrentExam(db, &exam); !s) {
        // An exam without ranked totals any more is out of date, not an error.
        return s.message() == missingRanksMessage(QStringLiteral("本次")) ? Status::success() : s;
    }
    *current = fingerprintOf(exam) == record->fingerprint;
    return Status::success();
}

QString valueAddedOutOfDateMessage()
{
    return QStringLiteral("增值评价已过期：本次考试的成绩或统计结果在评价之后有了变化，请重新进行增值评价。");
}

} // namespace tessarin
