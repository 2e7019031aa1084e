#pragma once

#include "store/Status.h"
#include "store/Subjects.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace tessarin {

// The blank entry workbook: one sheet per importable table, each with the
// table's column names in row 1 and nothing else, so that a filled-in copy
// imports without change.
struct BlankSheet
{
    QString name;
    QStringList header;
};

QString blankWorkbookFileName(); // 数据录入表.xls

// "文件已经成功保存到：<path>！", what a written entry workbook is announced with.
QString workbookSavedMessage(const QString &path);

// 科目设置表, 班级信息表, 分数录入表 in this order, for the given subjects.
QList<BlankSheet> blankWorkbookSheets(const SubjectList &subjects);

// Writes the workbook to `path`: .xls when the extension says so, else .xlsx.
// An existing file at the path is replaced only once the new one is complete.
Status writeBlankWorkbook(const QString &path, const SubjectList &subjects);

} // namespace tessarin
