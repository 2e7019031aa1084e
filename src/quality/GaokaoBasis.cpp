/*
 * Tells whether the exam is a 新高考 one and lays its computed totals out per row of the exam image,
 * which is how the quality computation reads them. findGaokaoTotals yields the run's totals, or
 * null with success for an ordinary exam; makeGaokaoBasis then needs them and the very image they
 * were computed on, since students are matched to it by row number.
 */
#include "quality/GaokaoBasis.h"

#include "gaokao/GaokaoTotals.h"
#include "stats/ExamImage.h"

#include <algorithm>

namespace tessarin {

namespace {

// The most a student's 新高考 总分 can reach: the 必考 subjects, the larger
// 首选 subject and, for each subject he converts, the top grade's 赋分上限.
qint64 fullOfTotal(const GaokaoSettings &settings)
{
    qint64 full = 0, first = 0;
    for (qsizetype j = 0; j < settings.subjects.size(); ++j) {
        if (settings.isCompulsory(int(j)))
            full += settings.subjects[j].full;
        else if (settings.isFirst(int(j)))
            first = std::max<qint64>(first, settings.subjects[j].full);
    }
    int top = 0;
    for (const GradeRule &g : settings.grades)
        top = std::max(top, g.upper);
    // With 必考 subjects of 150 each, a 首选 of 100 and a top grade of 100, 3+1+2 gives 450 + 100 + 2
    // × 100 = 750.
    const qint64 convertedPerStudent = settings.mode == GaokaoMode::Elective ? 3 : 2;
    return full + first + convertedPerStudent * top;
}

} // namespace

Status findGaokaoTotals(ExamSource &source, const GaokaoTotals **out)
{
    *out = nullptr;
    // A quick look first: an ordinary exam's totals are not needed here.
    if (!isGaokaoExam(source.db()))
        return Status::success();
    return runGaokaoTotals(source, out);
}

std::unique_ptr<GaokaoBasis> makeGaokaoBasis(const GaokaoTotals &gaokao, const ExamImage &image)
{
    const GaokaoSettings &settings = gaokao.settings;
    const GaokaoStudents &students = gaokao.students;
    auto basis = std::make_unique<GaokaoBasis>();
    basis->categories = students.categories;
    basis->lines = settings.lines;
    basis->totalFull = fullOfTotal(settings);
    const size_t rows = size_t(image.studentCount());
    const int subjectCount = int(image.subjects().size());
    basis->student.assign(rows, 0);
    // Pointers into `gaokao`, not copies: it must outlive the basis.
    basis->category = &gaokao.category;
    basis->totals = &gaokao.totals;
    basis->regionRanks = &gaokao.ranks.inRegion;
    basis->takes.resize(size_t(subjectCount));
    basis->scores.resize(size_t(subjectCount));
    basis->converted.resize(size_t(subjectCount));
    for (int j = 0; j < subjectCount; ++j) {
        // Left empty, which the computation reads as a subject that every row counts for.
        if (students.subjectKind[size_t(j)] == 0)
            continue;
        basis->takes[size_t(j)].assign(rows, 0);
        basis->scores[size_t(j)].assign(rows, kNoScore);
        if (students.subjectKind[size_t(j)] == 2)
            basis->converted[size_t(j)].assign(rows, kNoScore);
    }
    for (size_t s = 0; s < students.rows.size(); ++s) {
        // s counts students, i is the student's image row; rows without a student keep the 0 and
        // kNoScore filled in above.
        const size_t i = size_t(students.rows[s]);
        const Combination &c = students.combinations[size_t(students.combination[s])];
        basis->student[i] = 1;
        for (const int j : c.chosen) {
            basis->takes[size_t(j)][i] = 1;
            basis->scores[size_t(j)][i] = image.score(j, qint64(i));
        }
    }
    for (size_t c = 0; c < students.convertedSubjects.size(); ++c) {
        std::vector<qint32> &converted = basis->converted[size_t(students.convertedSubjects[c])];
        for (size_t s = 0; s < students.rows.size(); ++s) {
            // grade and converted go by place in convertedSubjects, not by subject number. Without
            // a grade the row keeps kNoScore; a converted 86 is stored as 860 tenths.
            if (students.grade[c][s] >= 0)
                converted[size_t(students.rows[s])] = qint32(students.converted[c][s]) * 10;
        }
    }
    return basis;
}

} // namespace tessarin
