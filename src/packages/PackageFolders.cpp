/*
 * Turns school names into folder and file names that don't clash, finds which of those folders
 * exist, and words the messages about them. packageFolderNames() does the cleaning; the functions
 * that take folder names use them as given, so they need names it has already made.
 */
#include "packages/PackageFolders.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace tessarin {

QString safeFileName(const QString &name)
{
    static const QString forbidden = QStringLiteral("/\\:*?\"<>|");
    QString safe;
    safe.reserve(name.size());
    for (const QChar c : name)
        safe += c.category() == QChar::Other_Control || forbidden.contains(c) ? QLatin1Char('_') : c;
    // Strips mixed endings one character at a time, after the replacement: "A/B. " becomes "A_B. "
    // and then "A_B".
    while (!safe.isEmpty() && (safe.endsWith(QLatin1Char(' ')) || safe.endsWith(QLatin1Char('.'))))
        safe.chop(1);
    // Gives ".." as "__" and an empty name as "_", so the result is never empty.
    if (safe.isEmpty())
        return QString(std::max<qsizetype>(1, name.size()), QLatin1Char('_'));
    return safe;
}

QStringList packageFolderNames(const QStringList &schools)
{
    QStringList names;
    QSet<QString> taken;
    for (const QString &school : schools) {
        const QString base = safeFileName(school);
        QString name = base;
        // Each candidate is tested as well, so a numbered name can't repeat an earlier one: "A",
        // "A_2", "A" give "A", "A_2", "A_3".
        for (int n = 2; taken.contains(name.toCaseFolded()); ++n)
            name = QStringLiteral("%1_%2").arg(base).arg(n);
        taken.insert(name.toCaseFolded());
        names << name;
    }
    return names;
}

QString packageReportFileName(const QString &folderName)
{
    return folderName + QStringLiteral("质量分析报告.pdf");
}

QString packageWorkbookFileName(const QString &folderName)
{
    return folderName + QStringLiteral("成绩统计表.xlsx");
}

QStringList existingPackageFolders(const QString &folder, const QStringList &folderNames)
{
    QStringList existing;
    const QDir dir(folder);
    for (const QString &name : folderNames) {
        // A plain file of that name counts too, since the test is for existence and not for a
        // folder.
        if (QFileInfo::exists(dir.filePath(name)))
            existing << dir.filePath(name);
    }
    return existing;
}

QString existingFoldersText(const QString &folder, const QStringList &existing)
{
    QStringList shown;
    // Names at most three: with 5 folders the text lists 3 and ends in 等 5, with 2 it lists both
    // and ends in 共 2.
    for (qsizetype i = 0; i < std::min<qsizetype>(3, existing.size()); ++i)
        shown << QStringLiteral("“%1”").arg(QFileInfo(existing[i]).fileName());
    return QStringLiteral("“%1”中已经有%2%3 个学校的文件夹")
        .arg(QDir::toNativeSeparators(folder), shown.join(QStringLiteral("、")),
             existing.size() > shown.size() ? QStringLiteral("等 %1").arg(existing.size())
                                            : QStringLiteral("共 %1").arg(existing.size()));
}

QString packagesDoneMessage(const QString &folder, int schools, int files, const QList<RunItem> &missing)
{
    QStringList lines{QStringLiteral("各校成绩包已经生成，保存在：%1").arg(QDir::toNativeSeparators(folder)),
                      QStringLiteral("共 %1 所学校，%2 个文件。").arg(schools).arg(files)};
    if (!missing.isEmpty()) {
        QStringList names;
        for (RunItem item : missing)
            names << QStringLiteral("“%1”").arg(itemName(item));
        lines << QStringLiteral(
                     "以下统计项目还没有统计结果，相应的报告或工作表没有生成：%1。请先在“数据分析”中勾选并进行统计。")
                     .arg(names.join(QStringLiteral("、")));
    }
    return lines.join(QStringLiteral("\r\n\r\n"));
}

} // namespace tessarin
