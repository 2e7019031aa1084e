#include "exchange/GroupExport.h"

#include "exchange/Workbook.h"
#include "quality/QualityTables.h"

#include <QDir>
#include <QFileInfo>

namespace tessarin {

namespace {

struct FixedSheet
{
    const char *table;
    const char *sheet;
};

constexpr FixedSheet kRawDataSheets[] = {
    {"Kmszb", "科目设置表"},
    {"Bjxxb", "班级信息表"},
    {"Fszb", "分数总表"},
};

constexpr FixedSheet kTotalScoreSheets[] = {
    {"Xzfsjfb", "校总分生均分表"},     {"Bzfsjfb", "班总分生均表"},        {"Zfmcb", "个人总分排名表"},
    {"Zffdfstjb", "班总分分段人数表"}, {"XZffdfstjb", "校总分分段人数表"}, {"Pllyfb", "片两率一分表"},
};

template <size_t N> QList<ExportSheet> fixedSheets(const FixedSheet (&list)[N])
{
    QList<ExportSheet> sheets;
    for (const FixedSheet &s : list)
        sheets.append({QString::fromUtf8(s.table), QString::fromUtf8(s.sheet), {}, false});
    return sheets;
}

constexpr const char *kWorkbookNames[kGroupWorkbookCount] = {
    "原始数据表",
    "总分相关统计表",
    "单科校两率一分统计表",
    "单科班两率一分统计表",
    "单科教师两率一分统计表",
    "单科分数排名统计表",
    "单科分段人数统计表",
    "质量分析表",
};

bool validKind(int kind)
{
    return kind >= 1 && kind <= kGroupWorkbookCount;
}

} // namespace

QString groupWorkbookName(int kind)
{
    return validKind(kind) ? QString::fromUtf8(kWorkbookNames[kind - 1]) : QString();
}

QList<ExportSheet> groupWorkbookSheets(int kind, const SubjectList &subjects)
{
    switch (kind) {
    case 1:
        return fixedSheets(kRawDataSheets);
    case 2:
        return fixedSheets(kTotalScoreSheets);
    case 3:
        return tableBySubjectSheets(subjects, QStringLiteral("Xllyfb"));
    case 4:
        return tableBySubjectSheets(subjects, QStringLiteral("Bllyfb"));
    case 5:
        return tableBySubjectSheets(subjects, QStringLiteral("Jllyfb"));
    case 6:
        return subjectTableSheets(subjects, QStringLiteral("单科排名表"));
    case 7:
        return subjectTableSheets(subjects, QStringLiteral("单科分段人数表"));
    case 8: {
        // Without admission lines their two tables are empty but not missing.
        QList<ExportSheet> sheets;
        for (const QualityTable &t : qualityTables())
            sheets.append({t.name, t.title, {}, false, true});
        return sheets;
    }
    default:
        return {};
    }
}

QString groupWorkbookPath(const QString &folder, int kind, const QString &extension)
{
    return QDir(folder).filePath(groupWorkbookName(kind) + extension);
}

QString groupNoDataMessage(int kind)
{
    return groupWorkbookName(kind) + QStringLiteral("中没有可导出的数据！\r\n\r\n你可能没有进行此项分析统计。");
}

QString noSubjectsToExportMessage()
{
    return QStringLiteral("无任何科目，没有可导出的数据！");
}

ExportResult ExportGroupWorkbook(Database &db, const SubjectList &subjects, int kind, const QString &folder,
                                 const QString &extension, const ExportProgressFn &progress)
{
    if (!validKind(kind))
        return ExportResult::failed(QStringLiteral("没有第 %1 种导出工作簿").arg(kind));
    if (subjects.isEmpty())
        return ExportResult::noData(noSubjectsToExportMessage());
    return writeExportWorkbook(db, groupWorkbookSheets(kind, subjects), groupWorkbookPath(folder, kind, extension),
                               groupNoDataMessage(kind), progress);
}

WorkbookJob groupWorkbookJob(Database &db, const SubjectList &subjects, int kind, const QString &folder,
                             const QString &extension)
{
    WorkbookJob job;
    job.name = groupWorkbookName(kind);
    job.path = groupWorkbookPath(folder, kind, extension);
    job.weight = estimatedRows(db, groupWorkbookSheets(kind, subjects));
    job.write = [subjects, kind, folder, extension](Database &connection, const ExportProgressFn &progress) {
        return ExportGroupWorkbook(connection, subjects, kind, folder, extension, progress);
    };
    return job;
}

bool isRootFolder(const QString &folder)
{
    return QDir(QDir::cleanPath(QFileInfo(folder).absoluteFilePath())).isRoot();
}

QString rootFolderMessage()
{
    return QStringLiteral("不能选择保存在根目录中，你可以选择一个文件夹来保存导出的数据。");
}

QString rootFolderTitle()
{
    return QStringLiteral("保存位置提示");
}

Status checkExportFolder(const QString &folder)
{
    if (isRootFolder(folder))
        return Status::failure(rootFolderMessage());
    if (!QFileInfo(folder).isDir())
        return Status::failure(QStringLiteral("文件夹“%1”不存在！").arg(QDir::toNativeSeparators(folder)));
    return Status::success();
}

} // namespace tessarin
