/*
 * Finds the report font file, registers it with Qt and remembers the outcome for the whole
 * process. useReportFont runs lookUp once; this goes through reportFontFolders in order and takes
 * the first file whose family passes drawsText. The family name and the status both come from that
 * one remembered result, so they agree. forgetReportFont clears it, and the next question starts a
 * new search.
 */
#include "ui/ReportFont.h"

#include "platform/QtPaths.h"
#include "platform/SystemFonts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QRawFont>

#include <optional>

namespace tessarin {

namespace {

const char *const FontFileName = "wqy-microhei.ttc";
const char *const PreferredFamily = "WenQuanYi Micro Hei";

struct Registration
{
    int id = -1;
    QString family;
    Status status;
};

// An empty optional means not looked for yet; a failed search is a value too, with id -1 and a
// message, so it is not repeated.
std::optional<Registration> &registration()
{
    static std::optional<Registration> current;
    return current;
}

QString notFoundMessage(const QStringList &folders)
{
    QStringList shown;
    for (const QString &folder : folders)
        shown << QDir::toNativeSeparators(folder);
    return QStringLiteral("找不到报告和图表所用的字体“文泉驿微米黑”（%1），没有生成报告或图片。\r\n"
                          "请重新安装本程序，或把该字体文件放回程序所在文件夹中的 fonts 文件夹。\r\n"
                          "查找过的文件夹：%2")
        .arg(QLatin1String(FontFileName),
             shown.isEmpty() ? QStringLiteral("（无）") : shown.join(QStringLiteral("；")));
}

// Whether Qt draws the family's Chinese and Latin text from the file's own
// outlines: a family Qt lists but cannot read would be printed as boxes, and
// a PDF can only embed a font whose tables Qt can read.
bool drawsText(const QString &family)
{
    QFont font(family);
    font.setPixelSize(32);
    const QRawFont raw = QRawFont::fromFont(font);
    // Qt may answer with a substitute font when it cannot use the one asked for, so the family
    // name is compared as well.
    if (!raw.isValid() || raw.familyName() != family || raw.fontTable("cmap").isEmpty() ||
        raw.fontTable("head").isEmpty())
        return false;
    for (const QChar c : QStringLiteral("质量分析报告全片平均分0123456789.%ABCxyz"))
        if (!raw.supportsCharacter(c))
            return false;
    return true;
}

Registration lookUp()
{
    const QStringList folders = reportFontFolders();
    for (const QString &folder : folders) {
        // Read by Qt and handed over whole: FreeType would open the file by
        // a narrow name, which cannot spell every folder on Windows.
        QFile file(QDir(folder).filePath(QLatin1String(FontFileName)));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const int id = QFontDatabase::addApplicationFontFromData(file.readAll());
        if (id < 0)
            continue;
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        // A font collection can hold several families; the preferred one is taken when present,
        // else the first.
        const QString family = families.contains(QLatin1String(PreferredFamily)) ? QString::fromLatin1(PreferredFamily)
                                                                                 : families.value(0);
        if (!family.isEmpty() && drawsText(family))
            return {id, family, Status::success()};
        // Unregistered again, so that a rejected file leaves no family behind before the next
        // folder is tried.
        QFontDatabase::removeApplicationFont(id);
    }
    return {-1, QString(), Status::failure(notFoundMessage(folders))};
}

} // namespace

// A folder named by the variable replaces the whole list, with no fallback to the others.
QStringList reportFontFolders()
{
    const QString chosen = qEnvironmentVariable(ReportFontFolderVariable);
    if (!chosen.isEmpty())
        return {chosen};
    QStringList folders{QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("fonts"))};
    for (const std::string &folder : platform::systemReportFontFolders())
        folders << platform::fromUtf8(folder);
    return folders;
}

Status useReportFont()
{
    std::optional<Registration> &current = registration();
    if (!current)
        current = lookUp();
    return current->status;
}

// Triggers the search itself, so it may be called before useReportFont.
QString reportFontFamily()
{
    (void)useReportFont();
    return registration()->family;
}

void forgetReportFont()
{
    std::optional<Registration> &current = registration();
    // A failed search has id -1 and nothing to unregister.
    if (current && current->id >= 0)
        QFontDatabase::removeApplicationFont(current->id);
    current.reset();
}

} // namespace tessarin
