/*
 * Builds the series of a trend: the rank, or the ratio to the region's average, of one student,
 * class or school in each subject over several exams. The two read functions load exams with their
 * scores, and buildTrend takes pointers to them with the current exam last, a position the code
 * here relies on throughout. studentTarget or groupTarget first finds the target in the current
 * exam and supplies a function from exam and subject to a value. buildTrend then calls that
 * function for each series and exam, with kNoValue marking the gaps.
 */
#include "compare/ExamTrend.h"

#include "compare/ExamComparison.h"
#include "compare/StudentMatching.h"
#include "store/Session.h"

#include <QFileInfo>

#include <functional>

namespace tessarin {

namespace {

const QString kTotal = QStringLiteral("总分");

QString fromUtf8(const std::string &text)
{
    return QString::fromStdString(text);
}

qsizetype subjectIndex(const SubjectList &subjects, const QString &name)
{
    for (qsizetype j = 0; j < subjects.size(); ++j) {
        if (subjects[j].name == name)
            return j;
    }
    return -1;
}

// Ranks start at 1 and 0 stands for an empty one, so 0 must become a gap rather than a point
// better than first place.
double rankValue(qint32 rank)
{
    return rank > 0 ? double(rank) : kNoValue;
}

// Where the student stands in one exam: a row of its student table and the key
// that finds the student's rows in its ranking tables.
struct StudentRow
{
    // -1 when the student was not matched in that exam.
    qint64 row = -1;
    MatchKey key = MatchKey::ExamNumber;
};

QString describeStudent(const StudentTable &t, qint64 i)
{
    const size_t at = size_t(i);
    return QStringLiteral("%1（%2 %3，考号 %4）")
        .arg(fromUtf8(t.name[at]), fromUtf8(t.school[at]), fromUtf8(t.cls[at]), fromUtf8(t.examNumber[at]));
}

// The student's row in this exam: the only one with that 考号, or else the
// only one with that 姓名. A text several students share is refused with
// their names, so that the user can give a 考号.
Status findStudent(const StudentTable &students, const QString &text, qint64 *row)
{
    const std::string wanted = text.trimmed().toStdString();
    if (wanted.empty())
        return Status::failure(QStringLiteral("请输入学生的考号或姓名！"));
    // 考号 is tried before 姓名, so a text that is one student's number wins even if it is also
    // another's name. A number that several students share is refused at once, without going on to
    // the names.
    for (const std::vector<std::string> *column : {&students.examNumber, &students.name}) {
        std::vector<qint64> found;
        for (qint64 i = 0; i < students.size(); ++i) {
            if ((*column)[size_t(i)] == wanted)
                found.push_back(i);
        }
        if (found.size() == 1) {
            *row = found.front();
            return Status::success();
        }
        if (found.size() > 1) {
            QStringList who;
            for (const qint64 i : found)
                who << describeStudent(students, i);
            const bool byNumber = column == &students.examNumber;
            return Status::failure(QStringLiteral("本次考试有 %1 名学生的%2是“%3”：%4。\r\n\r\n%5")
                                       .arg(found.size())
                                       .arg(byNumber ? QStringLiteral("考号") : QStringLiteral("姓名"), text.trimmed(),
                                            who.join(QStringLiteral("；")),
                                            byNumber ? QStringLiteral("考号重复，无法确定是哪一名学生，请输入姓名！")
                                                     : QStringLiteral("请输入其中一名学生的考号！")));
        }
    }
    return Status::failure(QStringLiteral("本次考试没有考号或姓名为“%1”的学生！").arg(text.trimmed()));
}

// The only row of `rows` for the school (and class); null when none or repeated.
const GroupAverage *findGroup(const std::vector<GroupAverage> &rows, const std::string &school, const std::string *cls)
{
    const GroupAverage *found = nullptr;
    for (const GroupAverage &row : rows) {
        // A null `cls` means that only the school has to match, as in the school tables, where the
        // class text is empty.
        if (row.school != school || (cls && row.cls != *cls))
            continue;
        // A second match makes the row ambiguous; null turns it into a gap instead of letting
        // stored order pick one.
        if (found)
            return nullptr;
        found = &row;
    }
    return found;
}

bool hasStudentsOf(const StudentTable &students, const std::string &school, const std::string *cls)
{
    for (qint64 i = 0; i < students.size(); ++i) {
        if (students.school[size_t(i)] == school && (!cls || students.cls[size_t(i)] == *cls))
            return true;
    }
    return false;
}

// The series' names: 总分, this exam's subjects, then those only earlier exams have.
QStringList seriesNames(const std::vector<const TrendExam *> &exams)
{
    // The current exam's order comes first and other exams only append. With 语文 now and 语文, 物理
    // earlier, the result is 总分, 语文, 物理.
    QStringList names{kTotal};
    for (const Subject &s : exams.back()->results.subjects)
        names << s.name;
    // This also visits the current exam again, which adds nothing because its names are already in
    // the list.
    for (const TrendExam *exam : exams) {
        for (const Subject &s : exam->results.subjects) {
            if (!names.contains(s.name))
                names << s.name;
        }
    }
    return names;
}

// The labels along the axis; a label given twice is told apart by its place.
QStringList examLabels(const std::vector<const TrendExam *> &exams)
{
    QStringList labels;
    for (const TrendExam *exam : exams) {
        QString label = exam->label;
        // Each attempt starts from the plain label, so three exams called 期中 become 期中, 期中（2） and
        // 期中（3）. Counting goes on past a numbered label that another exam already uses.
        for (int n = 2; labels.contains(label); ++n)
            label = QStringLiteral("%1（%2）").arg(exam->label).arg(n);
        labels << label;
    }
    return labels;
}

// A value of one exam: `subject` indexes that exam's subjects, or is its totalIndex().
using ExamValue = std::function<double(size_t exam, qsizetype subject)>;

// What buildTrend needs to know about a student, class or school. `value` keeps pointers to the
// exams, so they must stay alive as long as it may be called.
struct Target
{
    QString title;
    QString note;
    ExamValue value;
};

Status studentTarget(const std::vector<const TrendExam *> &exams, const TrendRequest &request, Target *out)
{
    const ExamResults &current = exams.back()->results;
    qint64 row = -1;
    if (Status s = findStudent(current.students, request.student, &row); !s)
        return s;
    const size_t at = size_t(row);
    // This exam's ranking tables are searched by 考号 unless the student has none.
    auto rows = std::make_shared<std::vector<StudentRow>>(exams.size());
    // The last slot is the current exam, where the row is already known and needs no matching.
    rows->back() = {row, current.students.examNumber[at].empty() ? MatchKey::SchoolClassName : MatchKey::ExamNumber};
    QStringList matched;
    // Stops before the last exam, which is the current one.
    for (size_t e = 0; e + 1 < exams.size(); ++e) {
        // Matching runs over the whole tables, although only the entry at `at` is used. The key is
        // kept per exam because the automatic choice is made separately for each pair, and the
        // ranking tables of that exam are later searched by the same key.
        const StudentMatching m = matchStudents(current.students, exams[e]->results.students, KeyChoice::Auto);
        (*rows)[e] = {m.earlierOf[at], m.key};
        QString how = QStringLiteral("%1按%2").arg(exams[e]->label, keyName(m.key));
        if (m.current[at] == Unmatched::Duplicate)
            how += QStringLiteral("（重复，未匹配）");
        else if (m.current[at] == Unmatched::NoCounterpart)
            how += QStringLiteral("（未找到）");
        matched << how;
    }
    out->title = describeStudent(current.students, row);
    if (!matched.isEmpty())
        out->note = QStringLiteral("学生的匹配：") + matched.join(QStringLiteral("；"));
    const bool ratio = request.measure == TrendMeasure::Ratio;
    // `rows` is shared, so copies of this function refer to one table of positions that outlives
    // studentTarget.
    out->value = [exams, rows, ratio](size_t e, qsizetype j) {
        const StudentRow &where = (*rows)[e];
        if (where.row < 0)
            return kNoValue;
        const ExamResults &exam = exams[e]->results;
        // The total has to be handled before subjectRanks is indexed, because that vector has no
        // slot for it.
        if (j == exam.totalIndex()) {
            return ratio ? ratioToRegion(exam.students.total[size_t(where.row)], exam.regionAverage[size_t(j)])
                         : rankValue(exam.students.regionRank[size_t(where.row)]);
        }
        const SubjectRanks &ranks = exam.subjectRanks[size_t(j)];
        const qint64 r = rankingRowOf(ranks, exam.students, where.row, where.key);
        if (r < 0)
            return kNoValue;
        // Scores are present only in exams read with SubjectScores::Read, which both read
        // functions below request. An exam loaded with Skip would leave `score` empty and this
        // index out of range.
        return ratio ? ratioToRegion(ranks.score[size_t(r)], exam.regionAverage[size_t(j)])
                     : rankValue(ranks.regionRank[size_t(r)]);
    };
    return Status::success();
}

Status groupTarget(const std::vector<const TrendExam *> &exams, const TrendRequest &request, Target *out)
{
    const bool byClass = request.target == TrendTarget::Class;
    const std::string school = request.school.trimmed().toStdString();
    const std::string cls = request.className.trimmed().toStdString();
    const std::string *classKey = byClass ? &cls : nullptr;
    if (school.empty())
        return Status::failure(QStringLiteral("请选择一所学校！"));
    if (byClass && cls.empty())
        return Status::failure(QStringLiteral("请选择一个班级！"));
    // Only the current exam must know the school or class. An earlier exam without it is no error
    // and shows up as a gap.
    if (!hasStudentsOf(exams.back()->results.students, school, classKey)) {
        return Status::failure(byClass ? QStringLiteral("本次考试的“%1”没有“%2”这个班级！")
                                             .arg(request.school.trimmed(), request.className.trimmed())
                                       : QStringLiteral("本次考试没有“%1”这所学校！").arg(request.school.trimmed()));
    }
    out->title = byClass ? QStringLiteral("%1 %2").arg(request.school.trimmed(), request.className.trimmed())
                         : request.school.trimmed();
    const bool ratio = request.measure == TrendMeasure::Ratio;
    // Captures `cls` and `byClass` by value instead of `classKey`, which points at a local that is
    // gone once this function returns.
    out->value = [exams, school, cls, byClass, ratio](size_t e, qsizetype j) {
        const ExamResults &exam = exams[e]->results;
        // The school and class lists have a slot for the total, so `j` may be totalIndex() here
        // without a separate branch.
        const GroupAverage *row =
            findGroup(byClass ? exam.classes[size_t(j)] : exam.schools[size_t(j)], school, byClass ? &cls : nullptr);
        if (!row)
            return kNoValue;
        return ratio ? ratioToRegion(row->average, exam.regionAverage[size_t(j)]) : rankValue(row->rank);
    };
    return Status::success();
}

} // namespace

QString trendMeasureName(TrendMeasure measure)
{
    return measure == TrendMeasure::Rank ? QStringLiteral("名次") : QStringLiteral("比均率");
}

Status readCurrentTrendExam(Session &session, TrendExam *out)
{
    if (Status s = session.openConnection(); !s)
        return s;
    out->label = QStringLiteral("本次考试");
    out->path = session.databasePath();
    return readExamResults(session.db(), QStringLiteral("本次"), &out->results, SubjectScores::Read);
}

// The empty name passed on makes a refusal quote the exam's own label, which tells the user which
// of several chosen exams is at fault.
Status readEarlierTrendExam(Session &session, const QString &path, TrendExam *out)
{
    if (Status s = checkEarlierExamPath(session, path, &out->path); !s)
        return s;
    return readEarlierExam(out->path, session.settings().databaseKey, QString(), SubjectScores::Read, &out->results,
                           &out->label);
}

Status buildTrend(const std::vector<const TrendExam *> &exams, const TrendRequest &request, Trend *out)
{
    if (exams.empty())
        return Status::failure(QStringLiteral("没有考试！"));
    // The limit counts earlier exams only; the extra one is the current exam.
    if (exams.size() > size_t(kMaxTrendExams) + 1)
        return Status::failure(
            QStringLiteral("最多只能选择 %1 次往次考试（选了 %2 次）！").arg(kMaxTrendExams).arg(exams.size() - 1));
    for (size_t e = 0; e < exams.size(); ++e) {
        // Each pair is compared once. Canonical paths also reveal the same file chosen through a
        // link.
        for (size_t f = 0; f < e; ++f) {
            if (QFileInfo(exams[e]->path).canonicalFilePath() == QFileInfo(exams[f]->path).canonicalFilePath())
                return Status::failure(QStringLiteral("考试“%1”选了两次！").arg(exams[e]->label));
        }
    }
    Target target;
    const Status found = request.target == TrendTarget::Student ? studentTarget(exams, request, &target)
                                                                : groupTarget(exams, request, &target);
    if (!found)
        return found;

    // Collected in a local and assigned to the caller's object only at the end, so a refusal
    // leaves that object unchanged.
    Trend trend;
    const bool student = request.target == TrendTarget::Student;
    if (request.measure == TrendMeasure::Ratio)
        trend.measureName = QStringLiteral("比均率");
    else
        trend.measureName = student ? QStringLiteral("片名次") : QStringLiteral("排名");
    trend.lowerIsBetter = request.measure == TrendMeasure::Rank;
    trend.title = QStringLiteral("%1历次%2").arg(target.title, trend.measureName);
    trend.note = target.note;
    trend.exams = examLabels(exams);
    for (const QString &name : seriesNames(exams)) {
        TrendSeries series{name, {}};
        bool any = false;
        for (size_t e = 0; e < exams.size(); ++e) {
            const ExamResults &exam = exams[e]->results;
            // The index is looked up anew for each exam because subject lists may differ: 物理 can
            // be number 2 in one exam and number 0 in another.
            const qsizetype j = name == kTotal ? exam.totalIndex() : subjectIndex(exam.subjects, name);
            const double v = j < 0 ? kNoValue : target.value(e, j);
            // A missing value is stored as well, so entry e of each series belongs to label e.
            series.values << v;
            any = any || hasValue(v);
        }
        // A subject without a single value for this target gets no series at all; if this leaves
        // none, the request is refused below.
        if (any)
            trend.series << series;
    }
    if (trend.series.isEmpty())
        return Status::failure(QStringLiteral("所选考试中没有“%1”的%2！").arg(target.title, trend.measureName));
    *out = trend;
    return Status::success();
}

} // namespace tessarin
