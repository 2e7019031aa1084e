#include "cli/CliCommand.h"
#include "ui/ReportFont.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <optional>

namespace tessarin::cli {

namespace {

// A graphical application keeps its session's files in the runtime directory
// the desktop session names. Run from a server or a scheduled task there is no
// session and no such directory, and Qt would fall back to a shared one with a
// warning on stderr; the command takes a private directory of its own instead,
// for as long as it runs.
class RuntimeDirectory
{
  public:
    RuntimeDirectory()
    {
        if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
            return;
        m_directory.emplace(QDir::tempPath() + QStringLiteral("/tessarin-runtime-XXXXXX"));
        if (m_directory->isValid())
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_directory->path()));
    }

  private:
    std::optional<QTemporaryDir> m_directory; // made with the owner's rights only, as a runtime directory must be
};

// The runtime directory comes first so that it is there when the application
// starts and goes only after it has ended.
class OffscreenApplication : private RuntimeDirectory, public QApplication
{
  public:
    OffscreenApplication(int &argc, char **argv)
        : RuntimeDirectory()
        , QApplication(argc, argv)
    {
    }
};

QList<CliCommand> &registry()
{
    static QList<CliCommand> list;
    return list;
}

} // namespace

QString existingFileRefusal(const QString &path)
{
    return QDir::toNativeSeparators(path) + QStringLiteral("  文件已经存在，要覆盖此文件请加 --force");
}

ForcedArguments takeForce(const QStringList &args)
{
    ForcedArguments parsed;
    for (const QString &a : args) {
        if (a == QLatin1String("--force"))
            parsed.force = true;
        else
            parsed.positional << a;
    }
    return parsed;
}

std::unique_ptr<QCoreApplication> makeOffscreenApplication(int &argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    auto app = std::make_unique<OffscreenApplication>(argc, argv);
    // The font the reports and pictures are drawn in; a missing one is
    // reported by the command that draws.
    (void)useReportFont();
    return app;
}

CliContext::CliContext(QString dataDir, QTextStream &out, QTextStream &err)
    : m_dataDir(std::move(dataDir))
    , m_out(out)
    , m_err(err)
{
}

Session &CliContext::session()
{
    if (!m_session)
        m_session = std::make_unique<Session>(m_dataDir);
    return *m_session;
}

Session *CliContext::openSession()
{
    Session &s = session();
    if (Status status = s.openConnection(); !status) {
        fail(status.message());
        return nullptr;
    }
    return &s;
}

void CliContext::print(const QString &message)
{
    QString text = message;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    m_out << text << '\n';
    m_out.flush();
}

int CliContext::fail(const QString &message)
{
    QString text = message;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    m_err << text << '\n';
    m_err.flush();
    return 1;
}

bool registerCommand(CliCommand command)
{
    registry().append(std::move(command));
    return true;
}

const QList<CliCommand> &commands()
{
    return registry();
}

QString helpEntry(const CliCommand &command, int column)
{
    // Chinese characters take two places in a terminal.
    const auto width = [](const QString &text) {
        int places = 0;
        for (const QChar c : text)
            places += c.unicode() >= 0x2E80 ? 2 : 1;
        return places;
    };
    const QString indent(2, QLatin1Char(' '));
    const QString usage = command.name + QLatin1Char(' ') + command.usage;
    const int used = width(usage);
    if (used < column)
        return indent + usage + QString(column - used, QLatin1Char(' ')) + command.summary + QLatin1Char('\n');
    return indent + usage + QLatin1Char('\n') + indent + QString(column, QLatin1Char(' ')) + command.summary +
           QLatin1Char('\n');
}

} // namespace tessarin::cli
