// school-packages: every school's report and statistics workbook, each in a
// folder of its own.
#include "cli/CliCommand.h"
#include "packages/PackageFolders.h"
#include "packages/gui/SchoolPackages.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

namespace tessarin::cli {

namespace {

// Writes a package folder for each school below one target directory and prints the progress and a
// closing summary. The order matters: subjects are loaded into the session first, then the school
// and folder names are read, existing folders are checked, and only then does writing begin. The
// writer reports back through a callback and fills a summary for the last message.
int runSchoolPackages(CliContext &context, const QStringList &args)
{
    const auto [positional, force] = takeForce(args);
    // A leftover word beginning with -- is refused, so a mistyped option does not become a
    // directory name.
    if (positional.size() != 1 || positional.first().startsWith(QLatin1String("--")))
        return context.fail(QStringLiteral("用法: school-packages DIR [--force]"));
    const QString folder = QFileInfo(positional.first()).absoluteFilePath();
    Session *session = context.openSession();
    if (!session)
        return 1;
    if (Status s = session->loadSubjects(); !s)
        return context.fail(s.message());

    QStringList schools;
    QStringList names;
    if (Status s = loadPackageSchools(session->db(), &schools, &names); !s)
        return context.fail(s.message());
    // The check covers the folders of all schools at once, so a refusal comes before any package
    // is written.
    if (const QStringList existing = existingPackageFolders(folder, names); !existing.isEmpty() && !force)
        return context.fail(existingFoldersText(folder, existing) +
                            QStringLiteral("，要覆盖其中的成绩包文件请加 --force"));

    QElapsedTimer timer;
    timer.start();
    PackageSummary summary;
    int shown = 0; // the progress repeats a step while a workbook is written
    const Status written = writeSchoolPackages(
        *session, folder,
        [&](int step, int steps, const QString &text) {
            // A line is printed only when the step number changes: steps 1, 1, 2 give two lines.
            if (step != shown) {
                shown = step;
                context.print(QStringLiteral("(%1/%2) %3").arg(step).arg(steps).arg(text));
            }
            return true;
        },
        &summary);
    if (!written)
        return context.fail(written.message());
    // Dividing by 1000.0 keeps the fraction, so 2500 milliseconds are shown as 2.5.
    context.print(packagesDoneMessage(folder, summary.schools, summary.files, summary.missing) +
                  QStringLiteral("（%1 秒）").arg(timer.elapsed() / 1000.0, 0, 'f', 1));
    return 0;
}

const bool registered =
    registerCommand({QStringLiteral("school-packages"), QStringLiteral("DIR [--force]"),
                     QStringLiteral("为各校生成成绩包：DIR/<学校>/ 中放该校的质量分析报告（PDF）和成绩统计表（xlsx）"),
                     runSchoolPackages, makeOffscreenApplication});

} // namespace

} // namespace tessarin::cli
