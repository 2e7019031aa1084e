/*
 * Checks how the installed office suite gets its name and what that name decides for exports. A
 * probe or two registry entries give an optional version text, officeVersionAnswer turns it into
 * the text shown to the user, and workbookExtensionFor picks the workbook extension from that
 * text. The probe and PATH belong to the whole process, so the tests that change them depend on
 * the order of their steps.
 */
#include "exchange/OfficeVersion.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tessarin;

// Declared in the global namespace, where QString lives, so that googletest finds it by
// argument-dependent lookup when it prints a failed comparison.
void PrintTo(const QString &s, std::ostream *os);

TEST(OfficeVersion, DigitTestsRunInOrderAndPickTheExtension)
{
    const struct
    {
        std::optional<QString> version;
        const char *answer;
        const char *extension;
    } cases[] = {
        {QStringLiteral("8.0"), "97", ".xlsx"},
        {QStringLiteral("9.0"), "2000", ".xlsx"},
        {QStringLiteral("10.0"), "XP2002", ".xlsx"},
        {QStringLiteral("11.0"), "2003", ".xls"},
        {QStringLiteral("12.0"), "2007", ".xlsx"},
        {QStringLiteral("14.0"), "2010", ".xlsx"},
        {QStringLiteral("15.0"), "未识别的版本：15.0", ".xlsx"},
        {QStringLiteral("16.0"), "未识别的版本：16.0", ".xlsx"},
        {QStringLiteral("7.4"), "未识别的版本：7.4", ".xlsx"},
        // The digits are looked for anywhere, the 8 first.
        {QStringLiteral("18.0"), "97", ".xlsx"},
        {QStringLiteral("11.8"), "97", ".xlsx"},
        {QStringLiteral("19.0"), "2000", ".xlsx"},
        {QStringLiteral("0"), "未识别的版本：0", ".xlsx"},
        // Another suite is named as found, whatever digits its number holds.
        {QStringLiteral("LibreOffice 7.4"), "LibreOffice 7.4", ".xlsx"},
        {QStringLiteral("LibreOffice 7.8"), "LibreOffice 7.8", ".xlsx"},
        {QStringLiteral("WPS Office"), "WPS Office", ".xlsx"},
        {std::nullopt, "没有安装 Microsoft Office", ".xlsx"},
    };
    for (const auto &c : cases) {
        const QString answer = officeVersionAnswer(c.version);
        EXPECT_EQ(answer, QString::fromUtf8(c.answer)) << c.version.value_or(QStringLiteral("(none)")).toStdString();
        const WorkbookExtension ext = workbookExtensionFor(answer);
        // The extension follows from the answer, not from the version: 11.0 gives 2003 and so
        // .xls, while 11.8 gives 97 and so .xlsx.
        EXPECT_EQ(ext.extension, QLatin1String(c.extension)) << c.answer;
        EXPECT_EQ(ext.filter, QStringLiteral("(Excel)*") + ext.extension + QStringLiteral("|*") + ext.extension);
    }
}

TEST(OfficeVersion, LibreOfficeOutputGivesMajorAndMinor)
{
    EXPECT_EQ(parseLibreOfficeVersion(QStringLiteral("LibreOffice 7.4.7.2 40(Build:2)")), QStringLiteral("7.4"));
    EXPECT_EQ(parseLibreOfficeVersion(QStringLiteral("LibreOffice 24.8.4.2 480(Build:2)")), QStringLiteral("24.8"));
    EXPECT_EQ(parseLibreOfficeVersion(QStringLiteral("Usage: soffice [argument...]")), std::nullopt);
}

// The probe asks the soffice it finds on PATH; the main window shows its answer.
TEST(OfficeVersion, LibreOfficeOnPathIsNamedWithItsVersion)
{
#ifdef Q_OS_WIN
    GTEST_SKIP() << "a shell script stands in for soffice";
#else
    QTemporaryDir bin;
    ASSERT_TRUE(bin.isValid());
    QFile soffice(bin.filePath(QStringLiteral("soffice")));
    ASSERT_TRUE(soffice.open(QIODevice::WriteOnly));
    soffice.write("#!/bin/sh\necho 'LibreOffice 7.4.7.2 40(Build:2)'\n");
    // Closed before the probe runs it: the text has to be written out, and Linux refuses to
    // execute a file still open for writing.
    soffice.close();
    soffice.setPermissions(QFile::ReadOwner | QFile::ExeOwner);
    const QByteArray path = qgetenv("PATH");
    // PATH holds this folder alone, so an installed soffice cannot answer instead. The script
    // still runs, as it names /bin/sh in full and echo is built into the shell.
    qputenv("PATH", QFile::encodeName(bin.path()));
    const std::optional<QString> found = probeLibreOfficeVersion();
    // Put back at once, because the changed value would reach later tests too.
    qputenv("PATH", path);
    EXPECT_EQ(found, QStringLiteral("LibreOffice 7.4"));
    EXPECT_EQ(officeVersionAnswer(found), QStringLiteral("LibreOffice 7.4"));
#endif
}

TEST(OfficeVersion, ProbeRunsOncePerRun)
{
    int calls = 0;
    setOfficeVersionProbe([&calls]() -> std::optional<QString> {
        ++calls;
        return QStringLiteral("11.0");
    });
    EXPECT_EQ(GetInstalledOfficeVersion(), QStringLiteral("2003"));
    EXPECT_EQ(GetInstalledOfficeVersion(), QStringLiteral("2003"));
    EXPECT_EQ(calls, 1);

    // Setting a probe also drops the answer kept from the one before; otherwise the next call
    // would still give 2003.
    setOfficeVersionProbe([]() -> std::optional<QString> { return std::nullopt; });
    EXPECT_EQ(GetInstalledOfficeVersion(), QStringLiteral("没有安装 Microsoft Office"));
}

TEST(OfficeVersion, RegisteredProgramsGiveTheVersionExcelWouldReport)
{
    // Excel's entry wins when both are registered. Its closing number becomes a version, so 16 is
    // reported as 16.0; an entry without a number is passed on whole and ends as unrecognised.
    const struct
    {
        std::optional<QString> excel;
        std::optional<QString> wps;
        const char *answer;
    } cases[] = {
        {QStringLiteral("Excel.Application.11"), std::nullopt, "2003"},
        {QStringLiteral("Excel.Application.12"), std::nullopt, "2007"},
        {QStringLiteral("Excel.Application.14"), QStringLiteral("KET.Application.9"), "2010"},
        {QStringLiteral("Excel.Application.16"), std::nullopt, "未识别的版本：16.0"},
        // Excel 97 registered as "8": the answer of the digit tests.
        {QStringLiteral("excel.application.8"), std::nullopt, "97"},
        {QStringLiteral("Excel.Application"), std::nullopt, "未识别的版本：Excel.Application"},
        // WPS names no Excel release, whatever its own number.
        {std::nullopt, QStringLiteral("KET.Application.12"), "WPS Office"},
        {std::nullopt, std::nullopt, "没有安装 Microsoft Office"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.excel.value_or(QStringLiteral("(none)")).toStdString() + " / " +
                     c.wps.value_or(QStringLiteral("(none)")).toStdString());
        EXPECT_EQ(officeVersionAnswer(officeVersionFromRegistry(c.excel, c.wps)), QString::fromUtf8(c.answer));
    }
}
