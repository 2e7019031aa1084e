/*
 * Wraps one evaluation in a worker thread and hands its status and summary back through signals,
 * with an atomic flag as the only way to end it early.
 */
#include "compare/gui/ValueAddedRunner.h"

#include <QThread>

namespace tessarin {

ValueAddedRunner::ValueAddedRunner(QObject *parent)
    : QObject(parent)
{
}

ValueAddedRunner::~ValueAddedRunner()
{
    if (m_thread) {
        m_stop = true;
        m_thread->wait();
        delete m_thread;
    }
}

bool ValueAddedRunner::start(Session &session, const QString &earlierPath, const ValueAddedOptions &options)
{
    if (m_thread)
        return false;
    m_stop = false;
    m_status = Status::success();
    m_summary = {};
    m_thread = QThread::create([this, &session, earlierPath, options] {
        m_status = evaluateValueAdded(
            session, earlierPath, options, &m_summary, [this](const QString &text) { Q_EMIT step(text); }, &m_stop);
    });
    connect(m_thread, &QThread::finished, this, &ValueAddedRunner::onThreadFinished);
    m_thread->start();
    return true;
}

void ValueAddedRunner::onThreadFinished()
{
    // The thread signals its end from inside itself, so wait() lets it stop fully before deletion.
    // Clearing m_thread before emitting lets a receiver see isRunning() false.
    m_thread->wait();
    m_thread->deleteLater();
    m_thread = nullptr;
    Q_EMIT finished(m_status, m_summary);
}

} // namespace tessarin
