/*
 * Compares the exam open in a session with an earlier one kept in another file, and words the
 * result for the user. The comparison checks the path, reads both exams at once, pairs their
 * common subjects and students, then writes the change tables in one transaction. What it learns
 * on the way gathers in a local summary, which reaches the caller only after the commit; the
 * completion message is built from that summary alone. Reading an earlier exam and checking its
 * path can also be used on their own.
 */
#include "compare/ExamComparison.h"

#include "compare/ComparisonTables.h"
#include "compare/ExamArchive.h"
#include "compare/ExamResults.h"
#include "store/Database.h"
#include "store/Maintenance.h"
#include "store/PageRelease.h"
#include "store/Session.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <thread>

namespace tessarin {

namespace {

const QString kNothingWritten = QStringLiteral("\r\n\r\n没有进行比较。");

Status refuse(const QString &message)
{
    return Status::failure(message + kNothingWritten);
}

// Matches the exact name; should a name occur twice, the first index wins. Returns -1 when the
// subject is absent.
qsizetype indexOfSubject(const SubjectList &subjects, const QString &name)
{
    for (qsizetype j = 0; j < subjects.size(); ++j) {
        if (subjects[j].name == name)
            return j;
    }
    return -1;
}

// Every reason other than Unmatched::No counts alike, so the result is a number of table entries,
// not of distinct reasons.
qint64 countUnmatched(const std::vector<Unmatched> &reasons)
{
    return qint64(std::count_if(reasons.begin(), reasons.end(), [](Unmatched u) { return u != Unmatched::No; }));
}

QString fromUtf8(const std::string &text)
{
    return QString::fromStdString(text);
}

// Why the totals of a 新高考 exam and a traditional one are not compared.
QString totalsLeftOutReason(const ExamResults &current)
{
    // Called only when the two exams differ in kind, so this exam's flag settles the other's: if
    // 本次 is 新高考, 上次 is not.
    const QString gaokao = current.gaokao ? QStringLiteral("本次") : QStringLiteral("上次");
    const QString other = current.gaokao ? QStringLiteral("上次") : QStringLiteral("本次");
    return QStringLiteral("%1考试是新高考考试，%2考试不是：新高考的总分由语数外、首选科目和再选科目的赋分组成，"
                          "并在物理类、历史类内分别排名，与按全部科目原始分相加、全片统一排名的总分不可比，"
                          "所以只比较了各科，没有比较总分和总分名次。")
        .arg(gaokao, other);
}

// The matched students whose 类别 differs between two 新高考 exams.
QStringList categoryChanges(const ComparisonInput &in)
{
    QStringList changed;
    if (!in.byCategory())
        return changed;
    const StudentTable &now = in.current.students;
    const StudentTable &before = in.earlier.students;
    for (size_t i = 0; i < size_t(now.size()); ++i) {
        const qint32 j = in.matching.earlierOf[i];
        // The test for a negative j must come first, since j is then cast to an unsigned index. An
        // empty 类别 on either side is unknown rather than changed, so such a student is not listed.
        if (j < 0 || now.category[i].empty() || before.category[size_t(j)].empty() ||
            now.category[i] == before.category[size_t(j)])
            continue;
        changed << QStringLiteral("%1（%2，%3→%4）")
                       .arg(fromUtf8(now.name[i]), fromUtf8(now.examNumber[i]), fromUtf8(before.category[size_t(j)]),
                            fromUtf8(now.category[i]));
    }
    return changed;
}

} // namespace

Status checkEarlierExamPath(Session &session, const QString &earlierPath, QString *absolutePath)
{
    const QString path = QFileInfo(earlierPath).absoluteFilePath();
    // This check also protects the next one: canonicalFilePath() is empty for a missing file, and
    // two missing files would compare as equal.
    if (!QFileInfo(path).isFile())
        return Status::failure(QStringLiteral("文件“%1”不存在！").arg(QDir::toNativeSeparators(path)));
    // Canonical paths resolve symbolic links and "..", so the current database is recognised under
    // another spelling of its path too.
    if (QFileInfo(path).canonicalFilePath() == QFileInfo(session.databasePath()).canonicalFilePath())
        return Status::failure(
            QStringLiteral("“%1”就是正在使用的本次考试，请选择以前的考试！").arg(QDir::toNativeSeparators(path)));
    *absolutePath = path;
    return Status::success();
}

Status readEarlierExam(const QString &path, const QByteArray &key, const QString &which, SubjectScores scores,
                       ExamResults *out, QString *name, const std::function<Status(Database &)> &alsoRead)
{
    Status opened;
    std::unique_ptr<Database> db = Database::open(path, key, &opened, Database::OpenMode::ReadOnly);
    if (!db)
        return opened;
    // The tables are checked before the label and the results are read from them.
    if (Status s = checkSystemTables(*db, path); !s)
        return s;
    *name = readExamLabel(*db, path).name;
    // The label is read first because it stands in for an empty `which` in the refusal. `name` is
    // therefore already set when reading the results fails.
    if (Status s = readExamResults(*db, which.isEmpty() ? QStringLiteral("“%1”").arg(*name) : which, out, scores); !s)
        return s;
    return alsoRead ? alsoRead(*db) : Status::success();
}

Status compareWithEarlierExam(Session &session, const QString &earlierPath, KeyChoice choice,
                              ComparisonSummary *summary, const ComparisonProgress &progress)
{
    // Calling an empty std::function throws, so a caller without a progress display is skipped
    // here.
    auto step = [&](const QString &text) {
        if (progress)
            progress(text);
    };
    QString path;
    if (Status s = checkEarlierExamPath(session, earlierPath, &path); !s)
        return refuse(s.message());
    if (Status s = session.openConnection(); !s)
        return s;

    // The two exams are read side by side: the earlier one on a thread of its
    // own, through its own read-only connection.
    step(QStringLiteral("正在读取两次考试的结果…"));
    ExamResults earlier;
    ComparisonSummary result;
    Status earlierRead;
    // The thread writes `earlier`, `earlierRead` and `result.earlierName` by reference; nothing
    // else may touch them before the join.
    std::thread reader([&] {
        earlierRead = readEarlierExam(path, session.settings().databaseKey, QStringLiteral("上次"), SubjectScores::Skip,
                                      &earlier, &result.earlierName);
    });
    ExamResults current;
    const Status currentRead = readExamResults(session.db(), QStringLiteral("本次"), &current);
    // Joined before either status is examined: returning with the thread still joinable would end
    // the program. If both reads failed, this exam's message is the one shown.
    reader.join();
    if (!currentRead)
        return refuse(currentRead.message());
    if (!earlierRead)
        return refuse(earlierRead.message());

    std::vector<qsizetype> currentSubjects, earlierSubjects;
    for (qsizetype j = 0; j < current.subjects.size(); ++j) {
        const QString &name = current.subjects[j].name;
        const qsizetype k = indexOfSubject(earlier.subjects, name);
        if (k < 0) {
            result.notCompared << name;
            continue;
        }
        // Both vectors grow together, so equal positions mean the same subject. With 语文, 数学, 英语
        // now and 数学, 语文, 物理 before, they become {0, 1} and {1, 0}, and 英语 and 物理 end up in
        // notCompared.
        currentSubjects.push_back(j);
        earlierSubjects.push_back(k);
        result.compared << name;
        // One missing ranking is enough to list the subject, which still stays among those
        // compared.
        if (!current.subjectRanks[size_t(j)].exists || !earlier.subjectRanks[size_t(k)].exists)
            result.withoutRanks << name;
    }
    for (const Subject &s : earlier.subjects) {
        if (indexOfSubject(current.subjects, s.name) < 0)
            result.notCompared << s.name;
    }
    if (currentSubjects.empty())
        return refuse(QStringLiteral("两次考试没有相同的科目，无法比较！"));

    step(QStringLiteral("正在匹配学生…"));
    const StudentMatching matching = matchStudents(current.students, earlier.students, choice);
    result.key = matching.key;
    result.matched = matching.matched;
    result.namedCurrent = matching.namedCurrent;
    result.unmatchedCurrent = countUnmatched(matching.current);
    result.unmatchedEarlier = countUnmatched(matching.earlier);

    step(QStringLiteral("正在写入比较结果…"));
    Database &db = session.db();
    // Declared before the transaction, so it is destroyed after it.
    const FastPageRelease release(db);
    Transaction tx(db);
    if (!tx.status())
        return tx.status();
    // The input refers to both exams and the matching instead of copying them; they must outlive
    // the writing.
    const ComparisonInput input{current, earlier, matching, currentSubjects, earlierSubjects};
    if (!input.totalsCompared())
        result.totalsLeftOut = totalsLeftOutReason(current);
    // True only if both exams are 新高考, so it never coincides with a reason for leaving out the
    // totals.
    result.byCategory = input.byCategory();
    result.categoryChanged = categoryChanges(input);
    if (Status s = writeComparisonTables(db, input); !s)
        return refuse(s.message());
    if (Status s = tx.commit(); !s)
        return refuse(s.message());
    *summary = result;
    return Status::success();
}

QString comparisonMessage(const ComparisonSummary &summary)
{
    QStringList lines{QStringLiteral("与“%1”的比较完成！").arg(summary.earlierName),
                      QStringLiteral("按%1匹配了 %2 名学生（本次考试有姓名的学生 %3 名）。")
                          .arg(keyName(summary.key))
                          .arg(summary.matched)
                          .arg(summary.namedCurrent)};
    // One side above zero prints both counts, so the other may read 0.
    if (summary.unmatchedCurrent > 0 || summary.unmatchedEarlier > 0)
        lines << QStringLiteral("没有匹配上的学生：本次 %1 名，上次 %2 名（见“未匹配”）。")
                     .arg(summary.unmatchedCurrent)
                     .arg(summary.unmatchedEarlier);
    lines << QStringLiteral("比较的科目：%1。").arg(summary.compared.join(QStringLiteral("、")));
    if (!summary.notCompared.isEmpty())
        lines
            << QStringLiteral("只有一次考试有的科目没有比较：%1。").arg(summary.notCompared.join(QStringLiteral("、")));
    if (!summary.withoutRanks.isEmpty())
        lines << QStringLiteral("以下科目有一次考试还没有单科排名，名次进退为空：%1。")
                     .arg(summary.withoutRanks.join(QStringLiteral("、")));
    if (!summary.totalsLeftOut.isEmpty())
        lines << summary.totalsLeftOut;
    if (summary.byCategory)
        lines << QStringLiteral("两次都是新高考考试：总分是新高考总分，总分名次的进退比较的是学生在本类别内的名次。");
    if (!summary.categoryChanged.isEmpty()) {
        // With 45 changes, 30 students are named, 等 follows and the count still says 45; with 30
        // or fewer, all are named without 等.
        const QStringList named = summary.categoryChanged.mid(0, kNamedCategoryChanges);
        lines << QStringLiteral(
                     "有 %1 名学生两次考试的类别不同，总分名次只在类别内可比，没有计算他们的总分进退：%2%3。")
                     .arg(summary.categoryChanged.size())
                     .arg(named.join(QStringLiteral("、")),
                          named.size() < summary.categoryChanged.size() ? QStringLiteral("等") : QString());
    }
    return lines.join(QStringLiteral("\r\n\r\n"));
}

bool hasComparison(Database &db)
{
    return db.tableExists(personalChangeTable());
}

} // namespace tessarin
