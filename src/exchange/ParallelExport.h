#pragma once

#include "exchange/TableExport.h"

#include <QStringList>

#include <functional>
#include <memory>

namespace tessarin {

// Several workbooks written side by side, one per thread at a time, each
// thread reading through a connection of its own (a connection is never
// shared between threads). Every workbook is whole or not at all, as when
// written alone: it is built beside its target and renamed over it.

// One workbook of such a run.
struct WorkbookJob
{
    QString name; // the workbook's name, for the progress text
    QString path;
    // Rows the workbook is expected to hold: the heaviest start first, so
    // that the last one to finish is a small one.
    qint64 weight = 0;
    std::function<ExportResult(Database &db, const ExportProgressFn &progress)> write;
};

// Opens the connection a worker thread reads through.
using ConnectionOpener = std::function<std::unique_ptr<Database>(Status *status)>;
// Read-only connections to the encrypted file at `path`.
ConnectionOpener readOnlyConnections(const QString &path, const QByteArray &key);

// Where a run stands.
struct ParallelExportProgress
{
    int workbooks = 0;
    int finished = 0;    // written or not
    int permille = 0;    // each workbook's share done (0..1000), summed
    QStringList writing; // the workbooks being written now, in job order
};

// Called on the calling thread every few dozen milliseconds while the
// workers write; false stops every worker at its next batch of rows.
using ParallelExportPoll = std::function<bool(const ParallelExportProgress &)>;
// Called on the calling thread as each workbook ends, in the order they end.
using WorkbookFinished = std::function<void(int job, const ExportResult &result)>;

// The threads an export of several workbooks uses: one per core, at least one.
int exportThreadCount();

// Writes the jobs on up to `threads` threads and returns their results in
// job order. A stop leaves the workbooks being written unsaved and the ones
// not begun unwritten (both Stopped); the workbooks finished before it stay.
// When no worker can open its connection, the jobs fail with that message.
QList<ExportResult> writeWorkbooksInParallel(const QList<WorkbookJob> &jobs, const ConnectionOpener &open, int threads,
                                             const ParallelExportPoll &poll = {},
                                             const WorkbookFinished &finished = {});

} // namespace tessarin
