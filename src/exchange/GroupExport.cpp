/*
 * Keeps a process-wide catalogue of export workbooks and turns its entries into sheet lists, file
 * paths, messages and write jobs. Each added entry is sorted in by position, then the entries with
 * a sheets function are numbered from 1; the group functions find a workbook by that number, so a
 * number holds only until the next registration. exportAllJobs() walks the catalogue in order and
 * builds a job per numbered entry or asks the entry's own job function. The catalogue has no lock
 * and jobs look their entry up again when they run, so registration must be over before worker
 * threads start.
 */
#include "exchange/GroupExport.h"

#include "exchange/ExportAllCatalogue.h"
#include "exchange/Workbook.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <vector>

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

// The array is taken by reference so that its length is deduced as N; a list can gain or lose rows
// without a count to keep in step.
template <size_t N> QList<ExportSheet> fixedSheets(const FixedSheet (&list)[N])
{
    QList<ExportSheet> sheets;
    for (const FixedSheet &s : list)
        sheets.append({QString::fromUtf8(s.table), QString::fromUtf8(s.sheet), {}, false});
    return sheets;
}

struct CatalogueWorkbook
{
    ExportAllWorkbook workbook;
    int kind = 0; // for the workbooks of fixed sheets; 0 for a job of its own
};

std::vector<CatalogueWorkbook> ownWorkbooks()
{
    // The lists are passed as pointers to whole arrays, which keeps the length that fixedSheets()
    // needs. The returned function stores only the pointer, so a list must have static storage, as
    // the two above do.
    const auto fixed = [](auto list) { return [list](const SubjectList &) { return fixedSheets(*list); }; };
    const auto bySubject = [](const char *table) {
        return
            [table](const SubjectList &subjects) { return tableBySubjectSheets(subjects, QString::fromUtf8(table)); };
    };
    const auto subjectTables = [](const char *suffix) {
        return
            [suffix](const SubjectList &subjects) { return subjectTableSheets(subjects, QString::fromUtf8(suffix)); };
    };
    const ExportAllWorkbook own[] = {
        {QStringLiteral("原始数据表"), 10, fixed(&kRawDataSheets), {}},
        {QStringLiteral("总分相关统计表"), 20, fixed(&kTotalScoreSheets), {}},
        {QStringLiteral("单科校两率一分统计表"), 30, bySubject("Xllyfb"), {}},
        {QStringLiteral("单科班两率一分统计表"), 40, bySubject("Bllyfb"), {}},
        {QStringLiteral("单科教师两率一分统计表"), 50, bySubject("Jllyfb"), {}},
        {QStringLiteral("单科分数排名统计表"), 60, subjectTables("单科排名表"), {}},
        {QStringLiteral("单科分段人数统计表"), 70, subjectTables("单科分段人数表"), {}},
    };
    std::vector<CatalogueWorkbook> workbooks;
    // The 0 is a placeholder: Catalogue numbers the entries once they are in its vector.
    for (const ExportAllWorkbook &w : own)
        workbooks.push_back({w, 0});
    return workbooks;
}

class Catalogue
{
  public:
    Catalogue()
        : m_workbooks(ownWorkbooks())
    {
        number();
    }

    void add(ExportAllWorkbook workbook)
    {
        // The first entry of a name wins, so running a subsystem's registration twice changes
        // nothing.
        for (const CatalogueWorkbook &known : m_workbooks) {
            if (known.workbook.name == workbook.name)
                return;
        }
        m_workbooks.push_back({std::move(workbook), 0});
        // The new entry was appended last, and a stable sort keeps it behind those of equal
        // position. One added at 20 lands after 总分相关统计表; if it has sheets it becomes kind 3, and
        // the old kinds 3 to 7 move up to 4 to 8.
        std::stable_sort(m_workbooks.begin(), m_workbooks.end(),
                         [](const CatalogueWorkbook &a, const CatalogueWorkbook &b) {
                             return a.workbook.position < b.workbook.position;
                         });
        number();
    }

    const std::vector<CatalogueWorkbook> &workbooks() const { return m_workbooks; }
    int kinds() const { return m_kinds; }

    // Entries with a job of their own all carry kind 0, so 0 must never match. The pointer leads
    // into the vector and is invalid after the next add().
    const ExportAllWorkbook *ofKind(int kind) const
    {
        for (const CatalogueWorkbook &c : m_workbooks) {
            if (c.kind == kind && kind > 0)
                return &c.workbook;
        }
        return nullptr;
    }

  private:
    // Kinds run without gaps over the entries that have sheets, in catalogue order. This must
    // follow the sort, or the numbers would not match the order in which the workbooks are
    // written.
    void number()
    {
        m_kinds = 0;
        for (CatalogueWorkbook &c : m_workbooks)
            c.kind = c.workbook.sheets ? ++m_kinds : 0;
    }

    std::vector<CatalogueWorkbook> m_workbooks;
    int m_kinds = 0;
};

Catalogue &catalogue()
{
    // Built on first use, so a registration made during static initialisation also finds the
    // built-in entries in place.
    static Catalogue workbooks;
    return workbooks;
}

bool validKind(int kind)
{
    return catalogue().ofKind(kind) != nullptr;
}

} // namespace

void registerExportAllWorkbook(ExportAllWorkbook workbook)
{
    catalogue().add(std::move(workbook));
}

QList<WorkbookJob> exportAllJobs(Database &db, const SubjectList &subjects, const QString &folder,
                                 const QString &extension)
{
    QList<WorkbookJob> jobs;
    for (const CatalogueWorkbook &c : catalogue().workbooks()) {
        // An entry that has sheets goes this way even if its job is set too. One without sheets
        // must have a job, because calling an empty std::function throws.
        if (c.kind > 0)
            jobs << groupWorkbookJob(db, subjects, c.kind, folder, extension);
        else if (std::optional<WorkbookJob> job = c.workbook.job(db, folder, extension))
            jobs << std::move(*job);
    }
    return jobs;
}

int groupWorkbookCount()
{
    return catalogue().kinds();
}

QString groupWorkbookName(int kind)
{
    const ExportAllWorkbook *workbook = catalogue().ofKind(kind);
    return workbook ? workbook->name : QString();
}

QList<ExportSheet> groupWorkbookSheets(int kind, const SubjectList &subjects)
{
    const ExportAllWorkbook *workbook = catalogue().ofKind(kind);
    return workbook ? workbook->sheets(subjects) : QList<ExportSheet>();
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
    // This holds for the fixed-sheet kinds as well, although their sheets do not depend on the
    // subjects.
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
    // Only the weight is read through the caller's connection, while the job is being built.
    job.weight = estimatedRows(db, groupWorkbookSheets(kind, subjects));
    // The captures are copies because the job may run after the caller's arguments are gone. It
    // does not capture db: the thread that runs the job passes in its own connection.
    job.write = [subjects, kind, folder, extension](Database &connection, const ExportProgressFn &progress) {
        return ExportGroupWorkbook(connection, subjects, kind, folder, extension, progress);
    };
    return job;
}

bool isRootFolder(const QString &folder)
{
    // The path is made absolute and cleaned first, so that a root written indirectly is recognised
    // too: "/tmp/.." becomes "/".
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
    // Tested before existence, since a root is an existing folder and would pass the next check.
    if (isRootFolder(folder))
        return Status::failure(rootFolderMessage());
    if (!QFileInfo(folder).isDir())
        return Status::failure(QStringLiteral("文件夹“%1”不存在！").arg(QDir::toNativeSeparators(folder)));
    return Status::success();
}

Status makeExportFolder(const QString &folder, bool *created)
{
    *created = false;
    if (isRootFolder(folder))
        return Status::failure(rootFolderMessage());
    if (QFileInfo(folder).isDir())
        return Status::success();
    // The folder is looked at again after mkpath(), so success means that it is really there. On
    // failure `created` stays false, even if some of the folders above it were made.
    if (!QDir().mkpath(folder) || !QFileInfo(folder).isDir())
        return Status::failure(QStringLiteral("不能新建文件夹“%1”！").arg(QDir::toNativeSeparators(folder)));
    *created = true;
    return Status::success();
}

} // namespace tessarin
