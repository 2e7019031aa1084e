#pragma once

#include "store/Session.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include <functional>
#include <memory>

namespace tessarin::cli {

// What a command is given: its arguments (after the command name), the data
// folder and text streams for results (stdout) and messages (stderr).
class CliContext
{
  public:
    CliContext(QString dataDir, QTextStream &out, QTextStream &err);

    const QString &dataDir() const { return m_dataDir; }
    QTextStream &out() { return m_out; }
    QTextStream &err() { return m_err; }

    // The session on the data folder with its connection open; prints the
    // reason and returns null when data.dat cannot be opened.
    Session *openSession();
    // The session without opening the connection (for commands that create data.dat).
    Session &session();

    // Prints a message the way a window would show it (line breaks for the
    // CR-LF pairs) on stderr and returns the exit status for a refusal.
    int fail(const QString &message);
    void print(const QString &message);

  private:
    QString m_dataDir;
    QTextStream &m_out;
    QTextStream &m_err;
    std::unique_ptr<Session> m_session;
};

struct CliCommand
{
    QString name;
    QString usage;   // arguments after the name, e.g. "TABLE"
    QString summary; // one line
    std::function<int(CliContext &, const QStringList &)> run;
    // A command that draws (charts, the report) starts its own windowless
    // application instead of the plain core application.
    std::function<std::unique_ptr<QCoreApplication>(int &argc, char **argv)> makeApplication = {};
};

// The arguments of a command that takes "--force" anywhere among its
// positional arguments (the commands that would overwrite a file).
struct ForcedArguments
{
    QStringList positional;
    bool force = false;
};
ForcedArguments takeForce(const QStringList &args);
// "<path>  文件已经存在，要覆盖此文件请加 --force", the path written the way the
// system writes paths.
QString existingFileRefusal(const QString &path);

// The application of the commands that draw: the charts are graphics
// widgets and need a QApplication, which the offscreen platform gives without
// a display.
std::unique_ptr<QCoreApplication> makeOffscreenApplication(int &argc, char **argv);

// Commands register themselves from their own source file:
//   static const bool registered = registerCommand({...});
bool registerCommand(CliCommand command);
const QList<CliCommand> &commands();

// A command's entry in the help, indented by two blanks: name and usage in a
// column of `column` characters, the summary beside it. A usage too wide for
// the column puts the summary on a line of its own, under the column.
QString helpEntry(const CliCommand &command, int column = 48);

} // namespace tessarin::cli
