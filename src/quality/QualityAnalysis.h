#pragma once

#include "store/Status.h"
#include "store/Subjects.h"

#include <memory>

namespace tessarin {

class Database;
class ExamSource;
class QualityAhead;

// The quality analysis of the exam, from the scores present (an empty score is
// absent and counts for nobody, never as 0): per subject and for the total,
// the region (Pzlfxb), every school (Xzlfxb) and every class (Bzlfxb) with
// count, mean, standard deviation, extremes, median, low scores, difficulty
// and discrimination, and for schools and classes the distance from the
// region's mean; every student's standard scores (Bzfb); per admission line
// how many reach it and who is just below it (Sxtjb, Ljsb).
//
// A school is a 学校 of the score rows, a class a 学校 and 班级 of them; rows
// whose school (class) is missing or empty count for the region (and the
// school) only, as they have no school (class) rank.
// Settings come from loadQualitySettings. All six tables are replaced in one
// transaction: on failure the previous ones stay whole.
Status computeQuality(Database &db, const SubjectList &subjects);
// The same from a run's exam image; with `ahead` (the run's own, see
// QualityAhead) the tables are written from what it computed.
Status computeQualityFrom(ExamSource &source, QualityAhead *ahead = nullptr);

// The quality analysis computed ahead of its turn: started when the run
// begins, it runs on another core while the run's other items write their
// tables, so that at its turn the item only writes. Its tables are the same
// as computed at the turn.
class QualityAhead
{
  public:
    // Reads here what the computation needs: the image with its teachers, the
    // settings and, with admission lines, the ranks of the totals; after that
    // the computation reads only memory that nothing changes during the run.
    // When something cannot be had, nothing starts and the item does all of
    // its work at its turn, where it reports the failure.
    explicit QualityAhead(ExamSource &source);
    // Waits for the computation (told to give up when its results were not
    // taken).
    ~QualityAhead();
    QualityAhead(const QualityAhead &) = delete;
    QualityAhead &operator=(const QualityAhead &) = delete;

  private:
    friend Status computeQualityFrom(ExamSource &source, QualityAhead *ahead);
    struct Work;
    std::unique_ptr<Work> m_work;
};

} // namespace tessarin
