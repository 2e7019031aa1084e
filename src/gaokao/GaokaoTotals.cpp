/*
 * Supplies a 新高考 exam's totals and ranks to the run's total-score steps and lets later steps use
 * the same students again. gaokaoExamTotals computes the students once and spreads their values
 * over the score rows. runGaokaoTotals finds that result again through the ExamSource, and
 * runGaokaoStudents falls back to computing the students itself when there is none.
 */
#include "gaokao/GaokaoTotals.h"

#include "stats/ExamImage.h"
#include "store/Database.h"

namespace tessarin {

Status checkGaokaoGrades(const GaokaoSettings &settings)
{
    if (settings.grades.isEmpty())
        return Status::failure(QStringLiteral("还没有设置赋分等级（赋分设置表），请先选择赋分方案！"));
    if (Status s = checkGradeRules(settings.grades); !s)
        return Status::failure(QStringLiteral("赋分设置有误：") + s.message());
    return Status::success();
}

// Success with *out left untouched means the exam has no 新高考 totals; this happens when it is no
// 新高考 exam or its mode is Off.
Status gaokaoExamTotals(Database &db, const ExamImage &image, std::unique_ptr<ExamTotals> *out)
{
    if (!isGaokaoExam(db))
        return Status::success();
    auto totals = std::make_unique<GaokaoTotals>();
    if (Status s = loadGaokaoSettings(db, &totals->settings); !s)
        return s;
    if (totals->settings.mode == GaokaoMode::Off)
        return Status::success();
    if (Status s = checkGaokaoGrades(totals->settings); !s)
        return s;
    const GaokaoStudents &students = totals->students;
    if (Status s = computeGaokaoStudents(db, totals->settings, image, &totals->students, &totals->choices); !s)
        return s;
    const size_t rows = size_t(image.studentCount());
    totals->categories = students.categories;
    // Students are numbered densely, while these vectors have one entry per score row. With
    // students.rows = {0, 2} and three rows, row 1 keeps kNoScore, category -1 and ranks 0.
    totals->totals.assign(rows, kNoScore);
    totals->category.assign(rows, -1);
    ScopeRanks &ranks = totals->ranks;
    ranks.inClass.assign(rows, 0);
    ranks.inSchool.assign(rows, 0);
    ranks.inRegion.assign(rows, 0);
    for (size_t s = 0; s < students.rows.size(); ++s) {
        const size_t row = size_t(students.rows[s]);
        totals->totals[row] = students.total[s];
        totals->category[row] = students.combinations[size_t(students.combination[s])].category;
        ranks.inClass[row] = qint32(students.classRank[s]);
        ranks.inSchool[row] = qint32(students.schoolRank[s]);
        ranks.inRegion[row] = qint32(students.regionRank[s]);
    }
    *out = std::move(totals);
    return Status::success();
}

Status runGaokaoTotals(ExamSource &source, const GaokaoTotals **out)
{
    *out = nullptr;
    const ExamImage *image = nullptr;
    if (Status s = source.image(&image); !s)
        return s;
    const ExamTotals *totals = nullptr;
    if (Status s = source.examTotals(&totals); !s)
        return s;
    // The cast gives null for absent totals and for totals of another kind. Comparing the image
    // pointers rejects students computed on a different image, whose row numbers would not apply
    // here.
    if (const auto *gaokao = dynamic_cast<const GaokaoTotals *>(totals); gaokao && gaokao->students.image == image)
        *out = gaokao;
    return Status::success();
}

Status runGaokaoStudents(ExamSource &source, const GaokaoSettings &settings, const GaokaoStudents **out,
                         std::unique_ptr<GaokaoStudents> *kept)
{
    const GaokaoTotals *gaokao = nullptr;
    if (Status s = runGaokaoTotals(source, &gaokao); !s)
        return s;
    if (gaokao) {
        *out = &gaokao->students;
        return Status::success();
    }
    // Nothing to share: the students are computed into *kept, so the caller must hold it as long
    // as it uses *out.
    const ExamImage *image = nullptr;
    if (Status s = source.image(&image); !s)
        return s;
    *kept = std::make_unique<GaokaoStudents>();
    if (Status s = computeGaokaoStudents(source.db(), settings, *image, kept->get()); !s)
        return s;
    *out = kept->get();
    return Status::success();
}

} // namespace tessarin
