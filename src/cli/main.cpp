// tessarin-cli: the same core as the windows, without a window.
#include "cli/CliCommand.h"
#include "platform/Console.h"
#include "platform/QtPaths.h"
#include "programs/Subsystems.h"
#include "store/DataFolder.h"

#include <QCoreApplication>
#include <QDir>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace tessarin;
using namespace tessarin::cli;

namespace {

void printHelp(QTextStream &out)
{
    out << "用法: tessarin-cli [--data-dir DIR] COMMAND [ARGS...]\n\n"
           "DIR 是存放 data.dat 和 tessarin.ini 的文件夹，默认是程序所在的文件夹；\n"
           "程序所在的文件夹不能写入时，默认是“"
        << QDir::toNativeSeparators(perUserDataDir())
        << "”。\n\n"
           "命令:\n";
    QList<CliCommand> sorted = commands();
    std::sort(sorted.begin(), sorted.end(), [](const CliCommand &a, const CliCommand &b) { return a.name < b.name; });
    for (const CliCommand &c : sorted)
        out << helpEntry(c);
    out.flush();
}

// The command named on the command line, looked up before any application
// exists, so that a command that draws can start its own.
const CliCommand *commandNamedIn(int argc, char **argv)
{
    QStringList args;
    const std::vector<std::string> given = platform::utf8Arguments(argc, argv);
    for (size_t i = 1; i < given.size(); ++i)
        args << platform::fromUtf8(given[i]);
    takeDataDirArgument(args);
    for (const CliCommand &command : commands()) {
        if (!args.isEmpty() && command.name == args.first())
            return &command;
    }
    return nullptr;
}

} // namespace

int main(int argc, char **argv)
{
    platform::useUtf8Console();
    // The subsystems' parts, the same as the desktop program's.
    registerSubsystems();
    // The application reads the arguments again: Qt takes them from the
    // wide-character command line on Windows when argv is passed unchanged.
    const CliCommand *named = commandNamedIn(argc, argv);
    std::unique_ptr<QCoreApplication> app = named && named->makeApplication
                                                ? named->makeApplication(argc, argv)
                                                : std::make_unique<QCoreApplication>(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);

    QStringList args = app->arguments().mid(1);
    QString dataDir = takeDataDirArgument(args);
    if (dataDir.isEmpty()) {
        dataDir = defaultDataDir();
        QDir().mkpath(dataDir); // the per-user folder on the first run
    }

    if (args.isEmpty() || args.first() == QLatin1String("--help") || args.first() == QLatin1String("-h") ||
        args.first() == QLatin1String("help")) {
        printHelp(out);
        return args.isEmpty() ? 2 : 0;
    }
    const QString name = args.takeFirst();
    for (const CliCommand &command : commands()) {
        if (command.name == name) {
            if (args.contains(QLatin1String("--help"))) {
                out << "用法: tessarin-cli [--data-dir DIR] " << command.name << ' ' << command.usage << '\n'
                    << command.summary << '\n';
                return 0;
            }
            if (!QDir(dataDir).exists()) {
                err << "数据文件夹“" << QDir::toNativeSeparators(dataDir) << "”不存在！\n";
                return 1;
            }
            CliContext context(QDir(dataDir).absolutePath(), out, err);
            return command.run(context, args);
        }
    }
    err << "未知的命令：" << name << "（tessarin-cli --help 列出所有命令）\n";
    return 2;
}
