#pragma once

#include "stats/AnalysisRun.h"

#include <QObject>
#include <QStringList>

#include <atomic>

class QThread;

namespace tessarin {

// Runs the analysis on a thread of its own, so the window stays responsive.
// The connection is used by that thread alone until finished() arrives: the
// caller keeps every other user of the database away meanwhile. Signals
// arrive on the thread that owns the runner.
class AnalysisRunner : public QObject
{
    Q_OBJECT
  public:
    explicit AnalysisRunner(QObject *parent = nullptr);
    // Waits for a run still going (after asking it to stop).
    ~AnalysisRunner() override;

    // Starts a run; false (and nothing starts) while one is going.
    bool start(Database &db, const SubjectList &subjects, const RunOptions &options);
    bool isRunning() const { return m_thread != nullptr; }
    // The run ends before its next item; the item being computed completes.
    void requestStop() { m_stop = true; }
    bool stopRequested() const { return m_stop; }

  Q_SIGNALS:
    // Before each item: its progress text and how many items are done.
    void itemStarted(const QString &text, int done);
    // The run's outcome and the notices it collected, in order, without repeats.
    void finished(const Status &status, const QStringList &notices);

  private:
    void onThreadFinished();

    QThread *m_thread = nullptr;
    std::atomic<bool> m_stop{false};
    // Written by the run's thread, read after it has finished.
    Status m_status;
    QStringList m_notices;
};

} // namespace tessarin
