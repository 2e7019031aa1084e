/*
 * Carries one run at a time on a QThread: start launches runAnalysis, and onThreadFinished, back
 * on the owner's thread, frees the thread and reports the outcome.
 */
#include "stats/gui/AnalysisRunner.h"

#include <QThread>

namespace tessarin {

AnalysisRunner::AnalysisRunner(QObject *parent)
    : QObject(parent)
{
}

AnalysisRunner::~AnalysisRunner()
{
    if (m_thread) {
        m_stop = true;
        m_thread->wait();
        delete m_thread;
    }
}

bool AnalysisRunner::start(Database &db, const SubjectList &subjects, const RunOptions &options)
{
    if (m_thread)
        return false;
    m_stop = false;
    m_status = Status::success();
    m_notices.clear();
    // The thread gets copies of the subjects and options but only a reference to the database,
    // which must outlive the run.
    m_thread = QThread::create([this, &db, subjects, options] {
        int done = 0;
        QStringList notices;
        const auto progress = [&](const QString &text) { Q_EMIT itemStarted(text, done++); };
        m_status = runAnalysis(db, subjects, options, progress, &notices, [this] { return m_stop.load(); });
        // A group named by several items is reported once.
        for (const QString &notice : std::as_const(notices)) {
            if (!m_notices.contains(notice))
                m_notices << notice;
        }
    });
    connect(m_thread, &QThread::finished, this, &AnalysisRunner::onThreadFinished);
    m_thread->start();
    return true;
}

void AnalysisRunner::onThreadFinished()
{
    m_thread->wait();
    m_thread->deleteLater();
    // Cleared before the signal, so that its receivers see isRunning() false and can close their
    // window.
    m_thread = nullptr;
    Q_EMIT finished(m_status, m_notices);
}

} // namespace tessarin
