// .xlsx writing through libxlsxwriter in constant-memory mode: each finished
// row goes to a temporary file, so a sheet of any length costs little memory.
#include "exchange/WorkbookFormats.h"
#include "platform/LibraryPaths.h"
#include "platform/QtPaths.h"
#include "store/FileReplace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <xlsxwriter.h>

#include <optional>
#include <string>

namespace tessarin {

namespace {

class XlsxWriter : public WorkbookWriter
{
  public:
    explicit XlsxWriter(const QString &path)
        : m_path(path)
    {
        const QFileInfo info(path);
        // Written beside the target and renamed over it on success, so a
        // failure never leaves a half-written file at the path. libxlsxwriter
        // opens files by narrow names, which on Windows cannot reach every
        // folder: the scratch name is ASCII, and where the target's folder
        // has no narrow name the workbook is written in the temporary folder
        // and copied beside the target before the rename.
        const QString scratchName =
            QStringLiteral(".tessarin-%1.xlsx.tmp").arg(QUuid::createUuid().toString(QUuid::WithoutBraces));
        m_tempPath = info.absoluteDir().filePath(scratchName);
        std::optional<std::string> narrow = platform::narrowPath(platform::filesystemPath(m_tempPath));
        if (!narrow) {
            m_stagedPath = QDir(QDir::tempPath()).filePath(scratchName);
            narrow = platform::narrowPath(platform::filesystemPath(m_stagedPath));
        }
        if (!narrow) {
            m_openProblem = QStringLiteral("文件夹“%1”的名字不能交给写工作簿的程序库（这个磁盘上没有它的短文件名），"
                                           "请保存到名字只有英文字母和数字的文件夹")
                                .arg(QDir::toNativeSeparators(info.absolutePath()));
            return;
        }
        // Constant-memory rows go to files in the temporary folder (the
        // system's default place for them is not writable for every user on
        // Windows).
        m_rowFolder = platform::narrowPath(platform::filesystemPath(QDir::tempPath())).value_or(std::string());
        lxw_workbook_options options{};
        options.constant_memory = LXW_TRUE;
        options.tmpdir = m_rowFolder.empty() ? nullptr : m_rowFolder.data();
        m_workbook = workbook_new_opt(narrow->c_str(), &options);
    }

    ~XlsxWriter() override
    {
        if (m_workbook) {
            lxw_workbook_free(m_workbook);
            QFile::remove(writtenPath());
        }
    }

    Status addSheet(const QString &name) override
    {
        if (!m_workbook)
            return failed(m_openProblem.isEmpty() ? QStringLiteral("无法建立工作簿") : m_openProblem);
        if (const QString problem = sheetNameProblem(name); !problem.isEmpty())
            return failed(problem);
        for (const QString &existing : std::as_const(m_names)) {
            if (existing.compare(name, Qt::CaseInsensitive) == 0)
                return failed(QStringLiteral("工作表名称“%1”重复").arg(name));
        }
        m_sheet = workbook_add_worksheet(m_workbook, name.toUtf8().constData());
        if (!m_sheet)
            return failed(QStringLiteral("无法添加工作表“%1”").arg(name));
        m_names << name;
        m_lastRow = 0;
        return Status::success();
    }

    Status writeText(int row, int column, const QString &text) override
    {
        if (Status s = checkCell(row, column); !s)
            return s;
        if (text.isEmpty()) // an empty text is an empty cell
            return Status::success();
        if (text.size() > 32767)
            return failed(QStringLiteral("第%1行第%2列的文字超过 32767 个字符").arg(row + 1).arg(column + 1));
        return result(
            worksheet_write_string(m_sheet, lxw_row_t(row), lxw_col_t(column), text.toUtf8().constData(), nullptr));
    }

    Status writeNumber(int row, int column, double value) override
    {
        if (Status s = checkCell(row, column); !s)
            return s;
        return result(worksheet_write_number(m_sheet, lxw_row_t(row), lxw_col_t(column), value, nullptr));
    }

    Status save() override
    {
        if (!m_workbook)
            return failed(QStringLiteral("工作簿已经保存或无法建立"));
        const lxw_error error = workbook_close(m_workbook);
        m_workbook = nullptr;
        if (error != LXW_NO_ERROR) {
            QFile::remove(writtenPath());
            return failed(QString::fromUtf8(lxw_strerror(error)));
        }
        // On the disk before it takes the name, so that even a power cut
        // leaves the old file or the whole new one.
        Status replaced;
        if (m_stagedPath.isEmpty()) {
            replaced = syncFile(m_tempPath);
        } else {
            replaced = copyFileSynced(m_stagedPath, m_tempPath);
            QFile::remove(m_stagedPath);
        }
        if (replaced)
            replaced = replaceFile(m_tempPath, m_path);
        if (!replaced) {
            QFile::remove(m_tempPath);
            return failed(replaced.message());
        }
        return Status::success();
    }

  private:
    Status checkCell(int row, int column)
    {
        if (!m_sheet)
            return failed(QStringLiteral("还没有添加工作表"));
        if (row < 0 || row >= kMaxSheetRows || column < 0 || column >= kMaxSheetColumns)
            return failed(QStringLiteral("单元格超出了工作表的范围"));
        if (row < m_lastRow)
            return failed(QStringLiteral("行必须自上而下写入"));
        m_lastRow = row;
        return Status::success();
    }

    Status result(lxw_error error) const
    {
        return error == LXW_NO_ERROR ? Status::success() : failed(QString::fromUtf8(lxw_strerror(error)));
    }

    Status failed(const QString &detail) const
    {
        return Status::failure(QStringLiteral("保存工作簿 %1 失败：%2").arg(QDir::toNativeSeparators(m_path), detail));
    }

    // Where libxlsxwriter writes: beside the target, or staged in the
    // temporary folder.
    const QString &writtenPath() const { return m_stagedPath.isEmpty() ? m_tempPath : m_stagedPath; }

    QString m_path;
    QString m_tempPath;
    QString m_stagedPath;
    QString m_openProblem;
    std::string m_rowFolder;
    lxw_workbook *m_workbook = nullptr;
    lxw_worksheet *m_sheet = nullptr;
    QStringList m_names;
    int m_lastRow = 0;
};

} // namespace

std::unique_ptr<WorkbookWriter> createXlsxWriter(const QString &path)
{
    return std::make_unique<XlsxWriter>(path);
}

} // namespace tessarin
