/*
 * Gives tests a temporary store and ways to look at results from outside. TempStore opens a
 * session on its own folder and creates the data file there, and columnTexts and scalar then read
 * back what the code under test wrote. runCli starts the command-line program on such a folder and
 * collects its exit code and output. A failed step is recorded as a test failure but does not stop
 * the helper, so the caller carries on with whatever result there is.
 */
#include "TestData.h"

#include "app/Startup.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace tessarin::test {

// Member order matters: the folder exists before its path is read, and the session, declared last,
// is destroyed before the folder is removed.
TempStore::TempStore()
    : m_path(m_dir.path())
{
    m_session = std::make_unique<Session>(m_path);
    Status s = createDataFile(*m_session);
    EXPECT_TRUE(s.ok()) << s.message().toStdString();
}

void TempStore::writeIni(const QString &contents)
{
    QFile f(m_path + QStringLiteral("/tessarin.ini"));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(contents.toUtf8());
}

QStringList columnTexts(Database &db, const QString &sql, const QVariantList &params)
{
    RecordSet rows;
    Status s = db.query(sql, params, &rows);
    EXPECT_TRUE(s.ok()) << s.message().toStdString();
    QStringList out;
    for (int i = 0; i < rows.rowCount(); ++i)
        out << rows.value(i, 0).toString();
    return out;
}

QVariant scalar(Database &db, const QString &sql, const QVariantList &params)
{
    RecordSet rows;
    Status s = db.query(sql, params, &rows);
    EXPECT_TRUE(s.ok()) << s.message().toStdString();
    // No row gives an invalid QVariant, so isNull() cannot tell a missing row from a NULL value.
    if (rows.isEmpty())
        return {};
    return rows.value(0, 0);
}

CliRun runCli(const QString &dataDir, const QStringList &args, const QStringList &variables)
{
    QProcess p;
    // Without extra variables the child simply inherits this process's environment.
    if (!variables.isEmpty()) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Only the first "=" separates: "A=b=c" sets A to "b=c".
        for (const QString &variable : variables)
            environment.insert(variable.section('=', 0, 0), variable.section('=', 1));
        p.setProcessEnvironment(environment);
    }
    QString cli = qEnvironmentVariable("TESSARIN_CLI");
    if (cli.isEmpty())
        cli = QStringLiteral(TESSARIN_CLI_PATH);
    p.start(cli, QStringList{QStringLiteral("--data-dir"), dataDir} + args);
    p.waitForFinished(600000);
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

QStringList embeddedPdfFonts(const QString &path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    // The dictionaries lie outside the compressed streams; Latin-1 keeps every byte.
    const QString pdf = QString::fromLatin1(file.readAll());
    // The lazy match ends at the first ">>", so one descriptor does not run on into the next.
    static const QRegularExpression descriptor(QStringLiteral("/Type\\s*/FontDescriptor\\b(.*?)>>"),
                                               QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression name(QStringLiteral("/FontName\\s*/([^\\s/\\[<>()]+)"));
    // Matches /FontFile, /FontFile2 and /FontFile3 when an object reference such as "12 0 R"
    // follows.
    static const QRegularExpression fontFile(QStringLiteral("/FontFile[23]?\\s+\\d+\\s+\\d+\\s+R"));
    QStringList fonts;
    for (auto it = descriptor.globalMatch(pdf); it.hasNext();) {
        const QString dictionary = it.next().captured(1);
        const QRegularExpressionMatch named = name.match(dictionary);
        if (named.hasMatch() && dictionary.contains(fontFile))
            fonts << named.captured(1);
    }
    return fonts;
}

QString sourcePath(const QString &relative)
{
    return QStringLiteral(TESSARIN_SOURCE_PATH "/") + relative;
}

} // namespace tessarin::test

// Stands in the global namespace because GoogleTest finds PrintTo by argument-dependent lookup, in
// the namespace of QString.
void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

void PrintTo(const QStringList &l, std::ostream *os)
{
    *os << '{';
    for (const QString &s : l)
        *os << '"' << s.toStdString() << "\", ";
    *os << '}';
}
