#pragma once

#include "store/Status.h"

#include <QString>

namespace tessarin {

class Database;

// A synthetic region for the demo and the benchmark: nine subjects with their
// full marks, schools with classes and teachers (most teaching two classes of
// their subject, some one or three), head counts that pass the run's checks,
// scores with ties, a few halves and a few missing values, and band
// coefficients and points with their generated tables.
struct DemoRegionOptions
{
    int schools = 6;
    int classesPerSchool = 8;
    int students = 2400; // in the whole region, spread evenly over the classes
    unsigned seed = 20240601;
    // Empty, or the 新高考 mode ("3+1+2", "3+3") a subsystem above makes the
    // region into through its demo addition (students' 选科, scores only in
    // the chosen subjects, lines per 类别); the region itself is made alike.
    QString gaokao = {};
};

struct DemoRegionSummary
{
    int subjects = 0;
    int schools = 0;
    int classes = 0;
    int students = 0;
};

// True when the file holds subjects or scores: the demo is not written over them.
Status examDataPresent(Database &db, bool *present);

// Fills a database that holds no subjects and no scores yet (a region already
// entered is never overwritten), in one transaction.
Status fillDemoRegion(Database &db, const DemoRegionOptions &options, DemoRegionSummary *summary = nullptr);

} // namespace tessarin
