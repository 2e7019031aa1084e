#include "stats/BandCounts.h"

#include "stats/BandSettings.h"
#include "stats/BaseAggregates.h"
#include "stats/ClassBandRows.h"
#include "stats/ExamImage.h"
#include "stats/ScoreGroups.h"
#include "stats/SubjectHeadCounts.h"

#include "store/Database.h"
#include "store/SqlIdentifier.h"
#include "store/SubjectSchema.h"
#include "store/Subjects.h"

#include <algorithm>

namespace tessarin {

namespace {

const QStringList kHead{QStringLiteral("学校"),     QStringLiteral("班级"),     QStringLiteral("任课教师"),
                        QStringLiteral("学生基数"), QStringLiteral("参评人数"), QStringLiteral("参考人数")};

// The bands of subject `j`: the first band includes both ends, every later
// band only its lower end; a missing score is in no band. With `choosers`
// only their scores count.
void addBandTerms(const ExamImage &image, int j, const QList<int> &scores, const std::vector<std::uint8_t> *choosers,
                  std::vector<BandTerm> *terms)
{
    for (qsizetype k = 0; k + 1 < scores.size(); ++k)
        terms->push_back({&image.scores(j), qint64(scores[k + 1]) * 10, qint64(scores[k]) * 10, k == 0, choosers});
}

} // namespace

Status countSubjectBands(Database &db)
{
    SubjectList subjects;
    if (Status s = loadSubjects(db, &subjects); !s)
        return s;
    ExamSource source(db, subjects);
    return countSubjectBandsFrom(source);
}

Status countSubjectBandsFrom(ExamSource &source)
{
    Database &db = source.db();
    const SubjectList &subjects = source.subjects();
    if (subjects.isEmpty())
        return Status::failure(QStringLiteral("没有任何科目，不能进行此项统计分析！"));
    QStringList coefficients;
    if (Status s = loadBandCoefficients(db, &coefficients); !s)
        return s;
    if (coefficients.isEmpty())
        return Status::failure(QStringLiteral("没有设置分段系数，不能进行此项统计分析！"));
    if (coefficients.size() == 1)
        return Status::failure(QStringLiteral("只设置了一个分段系数，一个分段系数构不成分数段，不能进行此项统计分析！"
                                              "请至少设置两个分段系数。"));
    QList<SubjectBandScores> bandScores;
    if (Status s = loadBandScores(db, &bandScores); !s)
        return s;
    if (bandScores.isEmpty() || bandScores.first().scores.isEmpty())
        return Status::failure(
            QStringLiteral("没有分段分数，设置完分段系数后要按“确定”按钮以生成相应的各科各分数段分数！"));
    if (bandScores.first().scores.size() != coefficients.size())
        return Status::failure(QStringLiteral("分段系数已改变请单击“确定”按钮以生成新的分段分数！"));

    // Every subject's boundaries are looked up by name, and its count table
    // must carry the bands they make: a subject list changed since the band
    // scores were generated is reported instead of counted wrongly.
    QList<QList<int>> boundariesOf; // each subject's band scores
    QList<QStringList> bandNamesOf; // the count table's columns for them
    for (const Subject &subject : subjects) {
        const auto row = std::find_if(bandScores.cbegin(), bandScores.cend(),
                                      [&](const SubjectBandScores &r) { return r.subject == subject.name; });
        if (row == bandScores.cend())
            return Status::failure(
                QStringLiteral("科目“%1”没有分段分数，请按“确　定”按钮重新生成各科分段分数！").arg(subject.name));
        const QStringList bands = bandColumnNames(row->scores);
        if (db.columnNames(subjectBandTableName(subject.name)) != kHead + bands)
            return Status::failure(QStringLiteral("“%1”与分段分数不一致，请按“确　定”按钮重新生成各科分段分数！")
                                       .arg(subjectBandTableName(subject.name)));
        boundariesOf << row->scores;
        bandNamesOf << bands;
    }
    const ExamImage *image = nullptr;
    if (Status s = source.image(&image); !s)
        return s;
    ClassSubjectBase *base = nullptr;
    if (Status s = source.classSubjectBase(&base); !s) {
        // Name the first table that cannot be filled: a subject without its
        // teacher column in the class table.
        const QStringList classColumns = db.columnNames(QStringLiteral("Bjxxb"));
        for (const Subject &subject : subjects) {
            if (!classColumns.contains(subjectTeacherColumn(subject.name), Qt::CaseInsensitive))
                return Status::failure(
                    QStringLiteral("统计“%1”失败：%2").arg(subjectBandTableName(subject.name), s.message()));
        }
        return s;
    }
    // A subject only its choosers take counts their scores (and, through
    // the base, their head counts).
    const SubjectChoosers *chosenBy = nullptr;
    if (Status s = source.subjectChoosers(&chosenBy); !s)
        return s;
    const SubjectChoosers &choosers = *chosenBy;
    // Every band of every subject is counted per school and class in memory;
    // each subject's table then takes its counts.
    std::vector<BandTerm> terms;
    std::vector<size_t> firstTerm; // of each subject
    for (int j = 0; j < int(subjects.size()); ++j) {
        firstTerm.push_back(terms.size());
        const std::optional<std::vector<std::uint8_t>> &chose = choosers[size_t(j)];
        addBandTerms(*image, j, boundariesOf[j], chose ? &*chose : nullptr, &terms);
    }
    const GroupBandCounts counts(*image, terms);

    Transaction tx(db);
    if (!tx.status())
        return tx.status();
    for (int j = 0; j < int(subjects.size()); ++j) {
        const QString table = subjectBandTableName(subjects[j].name);
        Status s = db.exec(QStringLiteral("DELETE FROM ") + quoteIdentifier(table));
        if (s)
            s = insertClassBandRows(db, table, kHead + bandNamesOf[j], *base, j, counts, firstTerm[size_t(j)],
                                    size_t(bandNamesOf[j].size()));
        if (!s)
            return Status::failure(QStringLiteral("统计“%1”失败：%2").arg(table, s.message()));
    }
    return tx.commit();
}

} // namespace tessarin
