#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace tessarin {

// The spreadsheet application's version, as the main window shows it and as
// the exports use it to choose ".xls" or ".xlsx".

// The answer when no spreadsheet application can be asked.
QString noOfficeAnswer();

// Maps the version text an application reported ("11.0") to the answer:
// "97", "2000", "XP2002", "2003", "2007", "2010" or "未识别的版本：<text>". The
// digits are looked for anywhere in the text, in that order, so "18.0" gives
// "97". Another office suite's text ("LibreOffice 7.4", "WPS Office") is the
// answer as it stands. Without an application (nullopt) the answer is
// noOfficeAnswer().
QString officeVersionAnswer(const std::optional<QString> &versionText);

// "LibreOffice 7.4.7.2 40(Build:2)" -> "7.4" (major.minor, the form Excel
// reports); nullopt when the output names no version.
std::optional<QString> parseLibreOfficeVersion(const QString &output);

// Asks the installed spreadsheet application for its version text
// ("LibreOffice 7.4"): nullopt
// when there is none (LibreOffice's `soffice` is not on PATH, or does not
// answer within a few seconds).
using OfficeVersionProbe = std::function<std::optional<QString>()>;
std::optional<QString> probeLibreOfficeVersion();

// The version text of the spreadsheet application Windows has registered,
// from the "CurVer" values under HKEY_CLASSES_ROOT: Excel's
// "Excel.Application.16" gives "16.0", the form Excel itself reports; WPS
// Office's spreadsheet ("KET.Application", "ET.Application" before it) gives
// "WPS Office", which names no Excel release. Excel wins when both are there.
std::optional<QString> officeVersionFromRegistry(const std::optional<QString> &excelCurVer,
                                                 const std::optional<QString> &wpsCurVer);
std::optional<QString> probeRegisteredOfficeVersion();

// The probe of a run: the registry where the system has one, else LibreOffice.
std::optional<QString> probeInstalledOfficeVersion();

// The answer for this run: the probe runs once, later calls reuse its answer.
QString GetInstalledOfficeVersion();
// Replaces the probe and forgets the remembered answer (tests inject a version
// text here so that no application is started).
void setOfficeVersionProbe(OfficeVersionProbe probe);

// The workbook kind an export writes: exactly "2003" keeps the old ".xls";
// every other answer, the missing application included, gives ".xlsx".
struct WorkbookExtension
{
    QString extension; // ".xls" or ".xlsx"
    QString filter;    // "(Excel)*.xls|*.xls" or "(Excel)*.xlsx|*.xlsx"
};
WorkbookExtension workbookExtensionFor(const QString &answer);

} // namespace tessarin
