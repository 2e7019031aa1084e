#pragma once

#include "gaokao/GaokaoStudents.h"
#include "store/ResultRows.h"
#include "store/TableLayout.h"

#include <QList>

#include <string>
#include <vector>

namespace tessarin {

// The rows of Xkcjb taken from the computed students a block at a time (a
// row of many columns per student, in the listed order: copying them all into
// cells first would take several times the memory of the students
// themselves). Only the subjects a student takes show his raw score.
class GaokaoScoreRows : public BlockedRows
{
  public:
    GaokaoScoreRows(const GaokaoStudents &students, const QList<GradeRule> &grades);
    qint64 rowCount() const override { return qint64(m_students.listed.size()); }
    // Every value is shown to meet its column's check, as the texts are
    // measured and the numbers are bounded by their kinds.
    RowChecks checksFor(const TableLayout &layout) const;

  protected:
    void fill(qint64 first, qint64 count, ResultRows &block) const override;

  private:
    const GaokaoStudents &m_students;
    std::vector<std::string> m_grades;       // UTF-8 of each grade's name
    std::vector<std::string> m_categories;   // UTF-8 of each 类别
    std::vector<std::string> m_combinations; // UTF-8 of each 组合
    std::vector<std::vector<bool>> m_takes;  // per 组合, per subject: taken (必考 or chosen)
    int m_subjects = 0;
};

} // namespace tessarin
