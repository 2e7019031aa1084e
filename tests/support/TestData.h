#pragma once

#include "store/Session.h"

#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <ostream>

namespace tessarin::test {

// A temporary data folder with a fresh data.dat holding the base tables, and a
// session open on it. Removed with the object.
class TempStore
{
  public:
    TempStore();
    const QString &dir() const { return m_path; }
    Session &session() { return *m_session; }
    Database &db() { return m_session->db(); }

    // Writes tessarin.ini into the folder (before the session is used).
    void writeIni(const QString &contents);

  private:
    QTemporaryDir m_dir;
    QString m_path;
    std::unique_ptr<Session> m_session;
};

// One column of a table's rows as text (for compact assertions).
QStringList columnTexts(Database &db, const QString &sql, const QVariantList &params = {});
// A single value.
QVariant scalar(Database &db, const QString &sql, const QVariantList &params = {});

struct CliRun
{
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs the built tessarin-cli (path from TESSARIN_CLI) with `--data-dir dir`,
// with `variables` ("NAME=VALUE") added to this process's environment.
CliRun runCli(const QString &dataDir, const QStringList &args, const QStringList &variables = {});

// The fonts a PDF file embeds: the names of its font descriptors that carry a
// font file (e.g. "BAAAAA+WenQuanYiMicroHei"). Read from the file's own
// dictionaries, so that it answers on every system.
QStringList embeddedPdfFonts(const QString &path);

// A path inside the source tree (fixtures under tests/fixtures/...).
QString sourcePath(const QString &relative);

} // namespace tessarin::test

// Readable QString output in test failures.
void PrintTo(const QString &s, std::ostream *os);
void PrintTo(const QStringList &l, std::ostream *os);
