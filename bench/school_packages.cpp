// Times 为各校生成成绩包 over a large region: every school's report (PDF) and
// statistics workbook, as `tessarin-cli school-packages` writes them.
//
//   bench_school_packages [DATA_DIR]
//
// DATA_DIR holds a data.dat with an analysed region; without it a region of
// 24 schools and 120 000 students is generated and analysed in a temporary
// folder first. The goal: under 60 s for that region.
#include "app/DemoData.h"
#include "app/Startup.h"
#include "packages/gui/SchoolPackages.h"
#include "programs/Subsystems.h"
#include "store/Session.h"
#include "support/BenchBasics.h"

#include <QApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <ctime>

using namespace tessarin;
using namespace tessarin::bench;

namespace {

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    tessarin::registerSubsystems();
    QTemporaryDir temp;
    const QStringList args = app.arguments().mid(1);
    const QString dataDir = args.isEmpty() ? temp.path() : args.first();
    Session session(dataDir);
    if (args.isEmpty()) {
        std::printf("building a region of 24 schools, 960 classes, 120 000 students ...\n");
        StartupResult startup;
        check(prepareStore(session, &startup), "store");
        check(loadDemoData(session.db(), {24, 40, 120000, 20240601}), "demo region");
    }
    check(session.openConnection(), "open");
    check(session.loadSubjects(), "subjects");

    const QString folder = QDir(temp.path()).filePath(QStringLiteral("packages"));
    QElapsedTimer wall;
    wall.start();
    const double cpu = cpuSeconds();
    PackageSummary summary;
    check(writeSchoolPackages(session, folder, {}, &summary), "school packages");
    const double seconds = double(wall.elapsed()) / 1000.0;
    qint64 bytes = 0;
    for (QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        it.next();
        bytes += it.fileInfo().size();
    }
    std::printf("school packages: %d schools, %d files, %.1f MB in %.1f s wall, %.1f s CPU (goal: under 60 s)\n",
                summary.schools, summary.files, double(bytes) / 1e6, seconds, cpuSeconds() - cpu);
    return seconds < 60 ? 0 : 1;
}
