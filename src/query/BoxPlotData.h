#pragma once

#include "store/Status.h"
#include "store/Subjects.h"

#include <QList>
#include <QString>

namespace tessarin {

class Database;

// The numbers of a box plot: how the present scores of one subject (or the
// totals) spread within each school, or within each class of one school. Read
// from Fszb as the quality analysis reads it: a school is a 学校 of the score
// rows, a class a 学校 and 班级; an empty score counts for nobody.

struct BoxPlotRequest
{
    QString subject; // empty: the total
    QString school;  // empty: every school; otherwise that school's classes
};

// Whiskers at the lowest and highest score; the quartiles are the medians of
// the lower and the upper half (the middle score of an odd count belongs to
// neither), so 1, 2, 3, 4, 5 give 1.5, 3, 4.5.
struct ScoreBox
{
    QString name;
    int count = 0; // scores present
    double lowest = 0;
    double lowerQuartile = 0;
    double median = 0;
    double upperQuartile = 0;
    double highest = 0;
};

struct BoxPlot
{
    QString title;
    double fullMarks = 0;
    QList<ScoreBox> boxes; // in order of the first score row; groups without a score left out
};

// The box of scores in any order (at least one).
ScoreBox scoreBoxOf(const QString &name, std::vector<double> scores);

Status loadBoxPlot(Database &db, const SubjectList &subjects, const BoxPlotRequest &request, BoxPlot *out);

} // namespace tessarin
