// What the benchmarks of windows share beside the basics: a dialog service
// that prints instead of waiting, a clock with the process's own cpu time, and
// a region of N students with its total-score ranks.
#pragma once

#include "app/Startup.h"
#include "stats/DemoRegion.h"
#include "stats/TotalScores.h"
#include "store/Session.h"
#include "support/BenchBasics.h"
#include "ui/AppContext.h"
#include "ui/DialogService.h"

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace tessarin::bench {

// Prints what a window would show instead of waiting for an answer.
class PrintedDialogs : public DialogService
{
  public:
    Answer show(QWidget *, const Message &message) override
    {
        std::printf("message: %s\n", qPrintable(message.text));
        return Answer::Ok;
    }
    QString openFile(QWidget *, const FileRequest &) override { return {}; }
    QString saveFile(QWidget *, const FileRequest &) override { return {}; }
    QString chooseFolder(QWidget *, const QString &) override { return {}; }
};

struct Clock
{
    QElapsedTimer wall;
    std::clock_t cpu = std::clock();
    Clock() { wall.start(); }
    void print(const char *what) const
    {
        std::printf("%-34s %7lld ms (cpu %ld ms)\n", what, wall.elapsed(),
                    long((std::clock() - cpu) * 1000 / CLOCKS_PER_SEC));
    }
};

// A new data file in `folder` with a region of `students` students (40
// schools of 24 classes) and its total-score table ranked.
inline void fillRegion(Session &session, int students)
{
    check(createDataFile(session), "create");
    check(session.openConnection(), "open");
    Clock clock;
    check(fillDemoRegion(session.db(), {40, 24, students, 7}), "demo region");
    check(computeTotalScoreRanks(session.db()), "total ranks");
    clock.print("region and total ranks");
    check(session.loadSubjects(), "subjects");
}

// A window benchmark's surroundings: the data folder with its region, the
// session on it and the context the windows are opened with.
struct RegionBench
{
    explicit RegionBench(int students)
        : session(dir.path())
    {
        fillRegion(session, students);
    }
    QTemporaryDir dir;
    Session session;
    PrintedDialogs dialogs;
    const AppContext ctx{&session, &dialogs};
};

inline void printFooter()
{
    std::printf("peak memory %.0f MB\n", peakMegabytes());
    std::printf("cpu time is the process's own; wall time also counts waiting for a busy machine\n");
}

} // namespace tessarin::bench
