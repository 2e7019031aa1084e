/*
 * Serves the cells of the score table one at a time from the computed students, without building
 * rows. The constructor prepares what many rows share: the UTF-8 names and, per combination, which
 * subjects are taken. After that, value() finds a cell by indexes alone. checksFor() describes the
 * same columns in the same order, so a column added to one must be added to the other. The
 * students and their image are only referenced and must outlive this object.
 */
#include "gaokao/GaokaoScoreRows.h"

#include "store/ProvenChecks.h"

#include <algorithm>
#include <cstdlib>

namespace tessarin {

namespace {

constexpr int kStudentColumns = 6; // 考号, 姓名, 学校, 班级, 类别, 组合

void setText(Cell &cell, const char *bytes, int size)
{
    if (bytes)
        cell.setText(std::string_view(bytes, size_t(size)));
    else
        cell.setNull();
}

std::string utf8Of(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), size_t(bytes.size()));
}

} // namespace

GaokaoScoreRows::GaokaoScoreRows(const GaokaoStudents &students, const QList<GradeRule> &grades)
    : m_students(students)
    , m_subjects(int(students.image->subjects().size()))
{
    for (const GradeRule &g : grades)
        m_grades.push_back(utf8Of(g.grade));
    for (const QString &c : students.categories)
        m_categories.push_back(utf8Of(c));
    for (const Combination &c : students.combinations) {
        m_combinations.push_back(utf8Of(c.text));
        // One flag per subject, so value() needs no search per cell. Kind 0 counts as taken in
        // every combination; other subjects count only when their index is in chosen.
        std::vector<bool> takes(size_t(m_subjects), false);
        for (int j = 0; j < m_subjects; ++j)
            takes[size_t(j)] = students.subjectKind[size_t(j)] == 0 ||
                               std::find(c.chosen.begin(), c.chosen.end(), j) != c.chosen.end();
        m_takes.push_back(std::move(takes));
    }
}

void GaokaoScoreRows::value(qint64 row, int column, Cell &cell) const
{
    const GaokaoStudents &s = m_students;
    const ExamImage &image = *s.image;
    // Two steps of indexing: the output row gives the student through listed, and the student
    // gives the image row i through rows. The image is read with i, the computed vectors with
    // student.
    const qint64 student = s.listed[size_t(row)];
    const qint64 i = s.rows[size_t(student)];
    const Combination &combination = s.combinations[size_t(s.combination[size_t(student)])];
    int size = 0;
    switch (column) {
    case 0: {
        const char *bytes = image.examNumber(i, &size);
        return setText(cell, bytes, size);
    }
    case 1: {
        const char *bytes = image.name(i, &size);
        return setText(cell, bytes, size);
    }
    case 2:
    case 3: {
        const int id = column == 2 ? image.school(i) : image.className(i);
        if (id < 0)
            return cell.setNull();
        return cell.setText(image.text(id));
    }
    case 4:
        return cell.setText(m_categories[size_t(combination.category)]);
    case 5:
        return cell.setText(m_combinations[size_t(s.combination[size_t(student)])]);
    default:
        break;
    }
    // The rest of the row is found by subtracting each block's width. With 9 subjects and 4
    // converted ones, column 18 becomes 12, then 3 after the raw scores: pair 1, odd, so the
    // converted score of the second converted subject. Columns 23 to 27 are then the two totals
    // and three ranks.
    int at = column - kStudentColumns;
    if (at < m_subjects) {
        const qint32 score = image.score(at, i);
        if (!m_takes[size_t(s.combination[size_t(student)])][size_t(at)] || score == kNoScore)
            return cell.setNull();
        return cell.setReal(tenthsValue(score));
    }
    at -= m_subjects;
    const int converted = int(s.convertedSubjects.size());
    if (at < 2 * converted) {
        const size_t c = size_t(at / 2);
        // A negative grade means the student has none in this subject, and both cells of the pair
        // stay null.
        const int grade = s.grade[c][size_t(student)];
        if (grade < 0)
            return cell.setNull();
        if (at % 2 == 0)
            return cell.setText(m_grades[size_t(grade)]);
        return cell.setInteger(s.converted[c][size_t(student)]);
    }
    at -= 2 * converted;
    switch (at) {
    case 0:
    case 1: {
        const qint32 total = at == 0 ? s.rawTotal[size_t(student)] : s.total[size_t(student)];
        return total == kNoScore ? cell.setNull() : cell.setReal(tenthsValue(total));
    }
    default: {
        // Ranks count from 1, so zero or less is written as null.
        const std::vector<qint64> &ranks = at == 2 ? s.regionRank : at == 3 ? s.schoolRank : s.classRank;
        const qint64 rank = ranks[size_t(student)];
        return rank > 0 ? cell.setInteger(rank) : cell.setNull();
    }
    }
}

// Bounds each column by the data itself. The entries of written follow the column order of
// value(): six texts, the raw scores, a grade and a whole number per converted subject, two
// totals, three ranks.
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
        // Scores of subjects a student does not take are included too, which can only widen the
        // bound. The value is widened to 64 bits before abs, so the smallest 32-bit number cannot
        // overflow.
        for (const qint32 score : m_students.image->scores(j))
            largestScore = std::max<qint64>(largestScore, score == kNoScore ? 0 : std::abs(qint64(score)));
    }
    for (int j = 0; j < m_subjects; ++j)
        written << Written::tenths(largestScore);
    for (size_t c = 0; c < m_students.convertedSubjects.size(); ++c)
        written << grade << Written::whole();
    qint64 largestTotal = 0;
    // Both totals share one bound; rawTotal needs as many entries as total, since one index reads
    // both.
    for (size_t s = 0; s < m_students.total.size(); ++s) {
        for (const qint32 t : {m_students.rawTotal[s], m_students.total[s]}) {
            if (t != kNoScore)
                largestTotal = std::max<qint64>(largestTotal, std::abs(qint64(t)));
        }
    }
    written << Written::tenths(largestTotal) << Written::tenths(largestTotal) << Written::whole() << Written::whole()
            << Written::whole();
    return tessarin::checksFor(layout, written);
}

} // namespace tessarin
