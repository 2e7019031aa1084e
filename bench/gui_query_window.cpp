// Times the query window on a whole district: 个人总分名次 of every student
// (default 120 000), from the click on 查询 to the grid on screen, and the
// parts of it (reading the rows, sizing the columns).
//
//   bench_gui_query_window [STUDENTS]
#include "app/Startup.h"
#include "editing/GridColumns.h"
#include "query/ResultQueries.h"
#include "stats/DemoRegion.h"
#include "stats/TotalScores.h"
#include "store/Session.h"
#include "ui/DialogService.h"
#include "ui/Windows.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

#include <cstdio>
#include <ctime>

using namespace tessarin;

namespace {

void check(const Status &s, const char *what)
{
    if (!s) {
        std::fprintf(stderr, "%s: %s\n", what, qPrintable(s.message()));
        std::exit(1);
    }
}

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

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int students = argc > 1 ? std::atoi(argv[1]) : 120000;

    QTemporaryDir dir;
    Session session(dir.path());
    check(createDataFile(session), "create");
    check(session.openConnection(), "open");
    Database &db = session.db();
    {
        Clock clock;
        check(fillDemoRegion(db, {40, 24, students, 7}), "demo region");
        check(computeTotalScoreRanks(db), "total ranks");
        clock.print("region and total ranks");
    }
    check(session.loadSubjects(), "subjects");

    QueryResult result;
    {
        Clock clock;
        check(queryTotalRanks(db, session.subjects(), {}, &result), "query");
        clock.print("read 个人总分名次");
    }
    std::printf("%d rows, %d columns\n", result.rows.rowCount(), result.rows.columnCount());
    {
        Clock clock;
        (void)fitGridColumnTwips(result.rows, 0);
        clock.print("column widths");
    }

    PrintedDialogs dialogs;
    const AppContext ctx{&session, &dialogs};
    windows::openQuery(ctx);
    QWidget *window = windows::findOpen(QStringLiteral("Form9"));
    window->findChild<QComboBox *>(QStringLiteral("Combo5"))->setEditText(QStringLiteral("个人总分名次"));
    QApplication::processEvents();
    // The first query fills an empty grid; the next ones replace a full one.
    for (const char *what : {"click to grid on screen", "again (grid replaced)", "again (grid replaced)"}) {
        Clock clock;
        window->findChild<QPushButton *>(QStringLiteral("Command4"))->click();
        window->repaint();
        QApplication::processEvents();
        clock.print(what);
    }
    std::printf("caption: %s\n", qPrintable(window->findChild<QLabel *>(QStringLiteral("DataGrid1Caption"))->text()));
    std::printf("cpu time is the process's own; wall time also counts waiting for a busy machine\n");
    windows::closeAllTracked();
    return 0;
}
