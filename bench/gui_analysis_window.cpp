// Times a whole analysis run started from the analysis window (offscreen) and
// how long the window's thread was kept from its event loop: first by the
// pre-checks (which run before the run's thread starts), then at most between
// two ticks of a 10 ms timer while the run goes on.
//
//   bench_gui_analysis_window [--students N]   (default 30000, nine subjects)
#include "app/Startup.h"
#include "programs/Subsystems.h"
#include "stats/DemoRegion.h"
#include "stats/gui/AnalysisWindow.h"
#include "store/Session.h"
#include "support/BenchBasics.h"
#include "ui/DialogService.h"
#include "ui/Windows.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

using namespace tessarin;
using namespace tessarin::bench;

namespace {

// Answers No to every question (the slow items stay chosen) and prints what it is shown.
class NoDialogs : public DialogService
{
  public:
    Answer show(QWidget *, const Message &message) override
    {
        std::printf("  [%s]\n", qPrintable(message.text.section(QStringLiteral("\r\n"), 0, 0)));
        return message.buttons == Buttons::Ok ? Answer::Ok : Answer::No;
    }
    QString openFile(QWidget *, const FileRequest &) override { return {}; }
    QString saveFile(QWidget *, const FileRequest &) override { return {}; }
    QString chooseFolder(QWidget *, const QString &) override { return {}; }
};

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    tessarin::registerSubsystems();
    int students = 30000;
    const QStringList args = app.arguments();
    if (args.size() == 3 && args[1] == QLatin1String("--students"))
        students = args[2].toInt();

    QTemporaryDir dir;
    Session session(dir.path());
    StartupResult startup;
    check(prepareStore(session, &startup), "store");
    DemoRegionOptions options;
    options.schools = 10;
    options.classesPerSchool = 12;
    options.students = students;
    check(fillDemoRegion(session.db(), options), "demo region");

    NoDialogs dialogs;
    windows::openAnalysis(AppContext{&session, &dialogs});
    auto *window = qobject_cast<AnalysisWindow *>(windows::findOpen(QStringLiteral("Form8")));
    if (!window) {
        std::fprintf(stderr, "the analysis window did not open\n");
        return 1;
    }
    window->findChild<QCheckBox *>(QStringLiteral("Check6"))->setChecked(true);

    QElapsedTimer run;
    QElapsedTimer sinceTick;
    qint64 firstGap = 0;
    qint64 longestGap = 0;
    int ticks = 0;
    QTimer ticker;
    ticker.setInterval(10);
    QEventLoop loop;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 gap = sinceTick.restart();
        if (ticks++ == 0)
            firstGap = gap; // the pre-checks and questions, before the run's thread starts
        else
            longestGap = std::max(longestGap, gap);
        if (!window->isRunning())
            loop.quit();
    });
    std::printf("%d students, every item:\n", students);
    run.start();
    sinceTick.start();
    ticker.start();
    window->findChild<QPushButton *>(QStringLiteral("Command4"))->click();
    loop.exec();
    ticker.stop();
    std::printf("run from the window: %.2f s; pre-checks on the window's thread: %lld ms; "
                "then %d ticks, longest gap between two: %lld ms\n",
                double(run.elapsed()) / 1000.0, firstGap, ticks - 1, longestGap);
    windows::closeAllTracked();
    return 0;
}
