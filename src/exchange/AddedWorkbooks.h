#pragma once

#include "exchange/TableExport.h"

#include <QList>
#include <QString>

#include <functional>

namespace tessarin {

class Database;

// A workbook that a subsystem above the exchange layer adds to the export of
// all tables (the comparison's 进退步分析表), offered only when its data exist.
struct AddedWorkbook
{
    QString name; // for the progress and the messages
    QString path; // in the export folder
    std::function<ExportResult(const ExportProgressFn &progress)> write;
};

// The added workbooks that this exam's file has data for, in the order they
// are written after the group workbooks. Defined by the subsystems that add them.
QList<AddedWorkbook> addedExportAllWorkbooks(Database &db, const QString &folder, const QString &extension);

} // namespace tessarin
