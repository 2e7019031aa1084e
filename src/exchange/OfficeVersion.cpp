/*
 * Finds out which spreadsheet application is installed and derives from it the file extension for
 * exports. A probe yields a version text, from the registered class names first and from running
 * LibreOffice otherwise; officeVersionAnswer() turns that text into the answer, and
 * workbookExtensionFor() turns the answer into an extension. The probe and its remembered answer
 * share one mutex-guarded state, so an application is started at most once until the probe is
 * replaced.
 */
#include "exchange/OfficeVersion.h"

#include "platform/ClassesRegistry.h"
#include "platform/QtPaths.h"

#include <QMutex>
#include <QMutexLocker>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <string>

namespace tessarin {

namespace {

constexpr int ProbeTimeoutMs = 4000;
constexpr QLatin1String LibreOfficeName("LibreOffice");
constexpr QLatin1String WpsOfficeName("WPS Office");

struct ProbeState
{
    QMutex mutex;
    OfficeVersionProbe probe = probeInstalledOfficeVersion;
    // Empty until the first question; "no application" is remembered as a text too, so it is not
    // probed for again.
    std::optional<QString> answer;
};

ProbeState &probeState()
{
    static ProbeState state;
    return state;
}

} // namespace

QString noOfficeAnswer()
{
    return QStringLiteral("没有安装 Microsoft Office");
}

QString officeVersionAnswer(const std::optional<QString> &versionText)
{
    if (!versionText)
        return noOfficeAnswer();
    // Another office suite is named as found: its own numbers are no Excel
    // release ("LibreOffice 7.8" is not Excel 97).
    for (const QLatin1String suite : {LibreOfficeName, WpsOfficeName}) {
        if (versionText->startsWith(suite))
            return *versionText;
    }
    // The first test that holds decides; the order matters ("18.0" is "97").
    static const struct
    {
        const char *digits;
        const char *answer;
    } releases[] = {{"8", "97"}, {"9", "2000"}, {"10", "XP2002"}, {"11", "2003"}, {"12", "2007"}, {"14", "2010"}};
    // "11.0" contains none of "8", "9" or "10", so it reaches "11" and gives "2003". "16.0"
    // matches no entry and falls through to the unrecognised answer.
    for (const auto &release : releases) {
        if (versionText->contains(QLatin1String(release.digits)))
            return QLatin1String(release.answer);
    }
    return QStringLiteral("未识别的版本：") + *versionText;
}

std::optional<QString> parseLibreOfficeVersion(const QString &output)
{
    // At least two numbers joined by a dot are needed, and the first such group in the output
    // counts; a lone build number does not match.
    static const QRegularExpression version(QStringLiteral("(\\d+)\\.(\\d+)(?:\\.\\d+)*"));
    const QRegularExpressionMatch m = version.match(output);
    if (!m.hasMatch())
        return std::nullopt;
    return m.captured(1) + QLatin1Char('.') + m.captured(2);
}

std::optional<QString> probeLibreOfficeVersion()
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (program.isEmpty())
        return std::nullopt;
    QProcess process;
    process.start(program, {QStringLiteral("--headless"), QStringLiteral("--version")});
    // False means a failed start as well as a timeout. The killed process gets up to a second to
    // end, so a hanging program holds the caller for about five seconds at most.
    if (!process.waitForFinished(ProbeTimeoutMs)) {
        process.kill();
        process.waitForFinished(1000);
        return std::nullopt;
    }
    const QString output = QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
    // An application that answers without a version number is reported as
    // unrecognised, with what it said.
    if (std::optional<QString> parsed = parseLibreOfficeVersion(output))
        return LibreOfficeName + QLatin1Char(' ') + *parsed;
    // A program that ran but printed nothing still counts as installed: "0" matches no release and
    // is shown as unrecognised, whereas nullopt would say that no application exists.
    return output.isEmpty() ? QStringLiteral("0") : output;
}

std::optional<QString> officeVersionFromRegistry(const std::optional<QString> &excelCurVer,
                                                 const std::optional<QString> &wpsCurVer)
{
    if (excelCurVer) {
        static const QRegularExpression release(QStringLiteral("^Excel\\.Application\\.(\\d+)$"),
                                                QRegularExpression::CaseInsensitiveOption);
        // "Excel.Application.11" gives "11.0", which officeVersionAnswer() maps to "2003" and so
        // to ".xls".
        const QRegularExpressionMatch m = release.match(excelCurVer->trimmed());
        // A value in another form is shown as it is, as unrecognised.
        return m.hasMatch() ? m.captured(1) + QStringLiteral(".0") : excelCurVer->trimmed();
    }
    if (wpsCurVer)
        return QString(WpsOfficeName);
    return std::nullopt;
}

std::optional<QString> probeRegisteredOfficeVersion()
{
    auto curVer = [](const char *progId) -> std::optional<QString> {
        const std::optional<std::string> value = platform::classesRootValue(std::string(progId) + "\\CurVer");
        return value ? std::optional<QString>(platform::fromUtf8(*value)) : std::nullopt;
    };
    // Only the presence of this value matters later, not its text, so the older name is asked for
    // only when the newer one is absent.
    std::optional<QString> wps = curVer("KET.Application");
    if (!wps)
        wps = curVer("ET.Application");
    return officeVersionFromRegistry(curVer("Excel.Application"), wps);
}

std::optional<QString> probeInstalledOfficeVersion()
{
    if (std::optional<QString> registered = probeRegisteredOfficeVersion())
        return registered;
    return probeLibreOfficeVersion();
}

QString GetInstalledOfficeVersion()
{
    ProbeState &state = probeState();
    // Held while the probe runs, so that threads asking at the same time wait for one answer
    // instead of each starting a probe. A probe must therefore not call this function or
    // setOfficeVersionProbe(), as the mutex is not recursive.
    QMutexLocker lock(&state.mutex);
    // An empty probe function counts as no application.
    if (!state.answer)
        state.answer = officeVersionAnswer(state.probe ? state.probe() : std::nullopt);
    return *state.answer;
}

void setOfficeVersionProbe(OfficeVersionProbe probe)
{
    ProbeState &state = probeState();
    QMutexLocker lock(&state.mutex);
    state.probe = std::move(probe);
    // Cleared under the same lock as the probe is replaced, so no caller can pair the new probe
    // with the old answer.
    state.answer.reset();
}

WorkbookExtension workbookExtensionFor(const QString &answer)
{
    if (answer == QLatin1String("2003"))
        return {QStringLiteral(".xls"), QStringLiteral("(Excel)*.xls|*.xls")};
    return {QStringLiteral(".xlsx"), QStringLiteral("(Excel)*.xlsx|*.xlsx")};
}

} // namespace tessarin
