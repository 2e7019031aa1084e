/*
 * Produces the rows of the student score table block by block, straight from the computed students
 * and the exam image. The constructor converts the grade, category and combination names to UTF-8
 * once and notes which subjects each combination takes; fill() gathers a block's columns and
 * writes its rows, and checksFor() gives bounds for those same columns. The column count passed to
 * BlockedRows, the order of values in fill() and the list in checksFor() describe one layout and
 * must change together. The students are held by reference and must outlive this object.
 */
#include "gaokao/GaokaoScoreRows.h"

#include "store/ProvenChecks.h"

#include <algorithm>
#include <cstdlib>

namespace tessarin {

namespace {

std::string utf8Of(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), size_t(bytes.size()));
}

} // namespace

// 考号, 姓名, 学校, 班级, 类别 and 组合; each subject's score; 等级 and 赋分 of
// each converted subject; the totals and three ranks.
GaokaoScoreRows::GaokaoScoreRows(const GaokaoStudents &students, const QList<GradeRule> &grades)
    : BlockedRows(6 + int(students.image->subjects().size()) + 2 * int(students.convertedSubjects.size()) + 5)
    , m_students(students)
    , m_subjects(int(students.image->subjects().size()))
{
    // The names keep the order of the rules, because fill() looks them up by the grade number
    // stored for a student.
    for (const GradeRule &g : grades)
        m_grades.push_back(utf8Of(g.grade));
    for (const QString &c : students.categories)
        m_categories.push_back(utf8Of(c));
    for (const Combination &c : students.combinations) {
        m_combinations.push_back(utf8Of(c.text));
        std::vector<bool> takes(size_t(m_subjects), false);
        // chosen holds subject numbers, the same j that indexes the scores; a subject of kind 0
        // counts as taken in each combination.
        for (int j = 0; j < m_subjects; ++j)
            takes[size_t(j)] = students.subjectKind[size_t(j)] == 0 ||
                               std::find(c.chosen.begin(), c.chosen.end(), j) != c.chosen.end();
        m_takes.push_back(std::move(takes));
    }
}

void GaokaoScoreRows::fill(qint64 first, qint64 count, ResultRows &block) const
{
    const GaokaoStudents &s = m_students;
    const ExamImage &image = *s.image;
    // The block's values are gathered one column at a time before its rows
    // are put together: the students are listed in another order than they
    // lie in memory, and a loop over one column keeps many of its loads
    // under way at once.
    const size_t n = size_t(count);
    // The element type of a column follows from what the given function returns, so one helper
    // serves texts, scores, grades and ranks.
    const auto gather = [n](auto valueOf) {
        std::vector<decltype(valueOf(size_t(0)))> values(n);
        for (size_t k = 0; k < n; ++k)
            values[k] = valueOf(k);
        return values;
    };
    // Three numberings meet here: k counts within the block, student[k] indexes the computed
    // arrays, and row[k] is the student's row in the image. For first = 1000, k = 5 stands for
    // listed[1005]. Mixing them up would pair one student's name with another's marks.
    const std::vector<size_t> student = gather([&](size_t k) { return size_t(s.listed[size_t(first) + k]); });
    const std::vector<qint64> row = gather([&](size_t k) { return s.rows[student[k]]; });
    const std::vector<int> combination = gather([&](size_t k) { return s.combination[student[k]]; });
    // The views point into the image's own memory, so no text is copied here. A null pointer
    // becomes an empty view.
    const auto textsOf = [&](const char *(ExamImage::*field)(qint64, int *) const) {
        return gather([&](size_t k) {
            int size = 0;
            const char *bytes = (image.*field)(row[k], &size);
            return bytes ? std::string_view(bytes, size_t(size)) : std::string_view();
        });
    };
    const std::vector<std::string_view> numbers = textsOf(&ExamImage::examNumber);
    const std::vector<std::string_view> names = textsOf(&ExamImage::name);
    const auto unitTextsOf = [&](int (ExamImage::*unit)(qint64) const) {
        return gather([&](size_t k) {
            // A negative id means the student has no such unit, and must not reach text().
            const int id = (image.*unit)(row[k]);
            return id < 0 ? std::string_view() : image.text(id);
        });
    };
    const std::vector<std::string_view> schools = unitTextsOf(&ExamImage::school);
    const std::vector<std::string_view> classes = unitTextsOf(&ExamImage::className);
    std::vector<std::vector<qint32>> scores;
    for (int j = 0; j < m_subjects; ++j)
        scores.push_back(gather([&](size_t k) { return image.score(j, row[k]); }));
    std::vector<std::vector<qint8>> grades;
    std::vector<std::vector<qint16>> converted;
    for (size_t c = 0; c < s.convertedSubjects.size(); ++c) {
        grades.push_back(gather([&](size_t k) { return s.grade[c][student[k]]; }));
        converted.push_back(gather([&](size_t k) { return s.converted[c][student[k]]; }));
    }
    const auto ofStudents = [&](const auto &values) { return gather([&](size_t k) { return values[student[k]]; }); };
    const std::vector<qint32> rawTotals = ofStudents(s.rawTotal), totals = ofStudents(s.total);
    const std::vector<qint64> regionRanks = ofStudents(s.regionRank), schoolRanks = ofStudents(s.schoolRank),
                              classRanks = ofStudents(s.classRank);

    // The marker for a missing score has to become null, or it would be stored as a number. Ranks
    // count from 1, so 0 or less stands for none.
    const auto tenthsOrNull = [&](qint32 tenths) { tenths == kNoScore ? block.null() : block.tenths(tenths); };
    const auto rankOrNull = [&](qint64 rank) { rank > 0 ? block.integer(rank) : block.null(); };
    // The values go out strictly in column order: six texts, one score per subject, two values per
    // converted subject, then two totals and three ranks. Nine subjects with four converted make 6
    // + 9 + 8 + 5 = 28.
    for (size_t k = 0; k < n; ++k) {
        // Used as an index without a test, so each listed student must have a combination.
        const size_t c = size_t(combination[k]);
        block.text(numbers[k]).text(names[k]).text(schools[k]).text(classes[k]);
        block.text(m_categories[size_t(s.combinations[c].category)]).text(m_combinations[c]);
        const std::vector<bool> &takes = m_takes[c];
        for (int j = 0; j < m_subjects; ++j)
            tenthsOrNull(takes[size_t(j)] ? scores[size_t(j)][k] : kNoScore);
        for (size_t g = 0; g < grades.size(); ++g) {
            // Grade and converted score are missing together; both columns still need a value, or
            // all later ones would shift.
            if (grades[g][k] < 0)
                block.null().null();
            else
                block.text(m_grades[size_t(grades[g][k])]).integer(converted[g][k]);
        }
        tenthsOrNull(rawTotals[k]);
        tenthsOrNull(totals[k]);
        rankOrNull(regionRanks[k]);
        rankOrNull(schoolRanks[k]);
        rankOrNull(classRanks[k]);
    }
}

// Describes what fill() can write, column by column, by the longest texts and the largest numbers.
RowChecks GaokaoScoreRows::checksFor(const TableLayout &layout) const
{
    const ExamImage::TextLengths &longest = m_students.image->longestTexts();
    QList<Written> written{Written::text(longest.examNumber), Written::text(longest.name),
                           Written::text(longest.school), Written::text(longest.cls)};
    Written category = Written::text(), combination = Written::text(), grade = Written::text();
    for (const std::string &c : m_categories)
        category.cover(c);
    for (const std::string &c : m_combinations)
        combination.cover(c);
    for (const std::string &g : m_grades)
        grade.cover(g);
    written << category << combination;
    qint64 largestScore = 0;
    for (int j = 0; j < m_subjects; ++j) {
        // One bound serves all the subject columns. A missing score counts as 0, since it is
        // written as null and its marker would distort the maximum. Widening to 64 bits before
        // abs() avoids overflow at the smallest 32-bit value.
        for (const qint32 score : m_students.image->scores(j))
            largestScore = std::max<qint64>(largestScore, score == kNoScore ? 0 : std::abs(qint64(score)));
    }
    for (int j = 0; j < m_subjects; ++j)
        written << Written::tenths(largestScore);
    for (size_t c = 0; c < m_students.convertedSubjects.size(); ++c)
        written << grade << Written::whole();
    qint64 largestTotal = 0;
    // Goes through all students, listed or not, which can only widen the bound. rawTotal and total
    // must be equally long.
    for (size_t s = 0; s < m_students.total.size(); ++s) {
        for (const qint32 t : {m_students.rawTotal[s], m_students.total[s]}) {
            if (t != kNoScore)
                largestTotal = std::max<qint64>(largestTotal, std::abs(qint64(t)));
        }
    }
    written << Written::tenths(largestTotal) << Written::tenths(largestTotal) << Written::whole() << Written::whole()
            << Written::whole();
    // The qualified name is needed: a plain checksFor would find this member function instead of
    // the free one.
    return tessarin::checksFor(layout, written);
}

} // namespace tessarin
