#pragma once

#include "compare/ValueAddedEvaluation.h"

#include <QObject>

#include <atomic>

class QThread;

namespace tessarin {

// Runs a value-added evaluation on a thread of its own, so that its window
// stays responsive and can stop it. The session's connection is used by that
// thread alone until finished() arrives: the caller keeps every other user of
// the database away meanwhile. Signals arrive on the thread owning the runner.
class ValueAddedRunner : public QObject
{
    Q_OBJECT
  public:
    explicit ValueAddedRunner(QObject *parent = nullptr);
    // Waits for a run still going (after asking it to stop).
    ~ValueAddedRunner() override;

    // Starts a run; false (and nothing starts) while one is going.
    bool start(Session &session, const QString &earlierPath, const ValueAddedOptions &options);
    bool isRunning() const { return m_thread != nullptr; }
    // The run ends before it writes anything; a stopped run leaves the tables as they were.
    void requestStop() { m_stop = true; }

  Q_SIGNALS:
    void step(const QString &text);
    void finished(const Status &status, const ValueAddedSummary &summary);

  private:
    void onThreadFinished();

    QThread *m_thread = nullptr;
    std::atomic_bool m_stop{false};
    // Written by the run's thread, read after it has finished.
    Status m_status;
    ValueAddedSummary m_summary;
};

} // namespace tessarin
