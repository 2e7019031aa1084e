/*
 * Builds the empty entry workbook from the same table layouts the store uses, so its headers
 * follow the given subjects. The sheet list is computed first, then written sheet by sheet and
 * saved last.
 */
#include "exchange/BlankWorkbook.h"

#include "exchange/Workbook.h"
#include "store/BaseSchema.h"
#include "store/SubjectSchema.h"

#include <QDir>

namespace tessarin {

QString blankWorkbookFileName()
{
    return QStringLiteral("数据录入表.xls");
}

QString workbookSavedMessage(const QString &path)
{
    return QStringLiteral("文件已经成功保存到：%1！").arg(QDir::toNativeSeparators(path));
}

QList<BlankSheet> blankWorkbookSheets(const SubjectList &subjects)
{
    // Stays empty if no base layout is named Kmszb, and the sheet then gets no header.
    QStringList subjectColumns;
    for (const TableLayout &layout : baseTableLayouts()) {
        if (layout.name == QLatin1String("Kmszb"))
            subjectColumns = layout.columnNames();
    }
    return {
        {QStringLiteral("科目设置表"), subjectColumns},
        {QStringLiteral("班级信息表"), classTableLayout(subjects).columnNames()},
        {QStringLiteral("分数录入表"), scoreTableLayout(subjects).columnNames()},
    };
}

Status writeBlankWorkbook(const QString &path, const SubjectList &subjects)
{
    std::unique_ptr<WorkbookWriter> writer = createWorkbookWriter(path, formatForPath(path));
    for (const BlankSheet &sheet : blankWorkbookSheets(subjects)) {
        // The sheet comes before its cells because writeText() is given no sheet. A failure
        // returns at once, without reaching save().
        if (Status s = writer->addSheet(sheet.name); !s)
            return s;
        for (int c = 0; c < sheet.header.size(); ++c) {
            if (Status s = writer->writeText(0, c, sheet.header.at(c)); !s)
                return s;
        }
    }
    return writer->save();
}

} // namespace tessarin
