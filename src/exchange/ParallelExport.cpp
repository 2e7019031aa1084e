/*
 * Runs workbook jobs on a pool of threads while the calling thread reports progress and passes on
 * a stop. Each worker opens its own connection, then takes job after job from an atomic counter;
 * it stores each result under the mutex and wakes the calling thread. That thread delivers the
 * finished callbacks, polls, and after the last worker has left fills in the results of jobs that
 * were never begun.
 */
#include "exchange/ParallelExport.h"

#include "store/Database.h"

#include <QThread>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <numeric>
#include <thread>
#include <vector>

namespace tessarin {

namespace {

constexpr auto kPollInterval = std::chrono::milliseconds(50);

// The shared state of one run. Workers take the next job from a common
// counter, so a thread that finishes early takes on the next workbook.
class WorkbookRun
{
  public:
    // Jobs and opener are kept by reference and must outlive the run. The atomics start at zero,
    // which for m_state means Waiting, so Waiting has to stay the first enumerator.
    WorkbookRun(const QList<WorkbookJob> &jobs, const ConnectionOpener &open)
        : m_jobs(jobs)
        , m_open(open)
        , m_order(size_t(jobs.size()))
        , m_permille(size_t(jobs.size()))
        , m_state(size_t(jobs.size()))
        , m_results(size_t(jobs.size()))
    {
        std::iota(m_order.begin(), m_order.end(), 0);
        // Sorts job indices, not the jobs: weights 5, 90, 5 give the order 1, 0, 2, equal weights
        // staying in job order.
        std::stable_sort(m_order.begin(), m_order.end(), [&](int a, int b) { return jobs[a].weight > jobs[b].weight; });
    }

    QList<ExportResult> run(int threads, const ParallelExportPoll &poll, const WorkbookFinished &finished)
    {
        // No more threads than jobs, and at least one: 8 threads for 3 jobs gives 3, and 0 gives
        // 1.
        const int workers = std::clamp(threads, 1, std::max(1, int(m_jobs.size())));
        // Set before the first thread starts, because a worker that cannot open its connection
        // counts itself out at once.
        m_alive = workers;
        std::vector<std::thread> pool;
        for (int i = 0; i < workers; ++i)
            pool.emplace_back([this] { work(); });

        for (;;) {
            std::vector<int> ended;
            bool allDone = false;
            {
                std::unique_lock lock(m_mutex);
                m_changed.wait_for(lock, kPollInterval, [&] { return !m_ended.empty() || m_alive == 0; });
                // The list and m_alive are read under one lock. A worker adds its last job before
                // it counts itself out, so when m_alive is 0 nothing can still be added. The
                // callbacks run after the lock is released and do not hold up the workers.
                ended.swap(m_ended);
                allDone = m_alive == 0;
            }
            for (int job : ended) {
                if (finished)
                    finished(job, m_results[size_t(job)]);
            }
            if (allDone)
                break;
            // After a stop the poll is not asked again, but the loop goes on until the workers
            // have left, still reporting the jobs they end.
            if (poll && !m_stop && !poll(progress()))
                m_stop = true;
        }
        for (std::thread &t : pool)
            t.join();

        // What no worker wrote: stopped by the user, or no connection.
        for (int job = 0; job < m_jobs.size(); ++job) {
            // Done means that the job's write function returned, whatever its result; that result
            // is kept.
            if (m_state[size_t(job)] == State::Done)
                continue;
            m_results[size_t(job)] =
                m_stop ? ExportResult{ExportResult::Outcome::Stopped, {}} : ExportResult::failed(m_openFailure);
            if (finished)
                finished(job, m_results[size_t(job)]);
        }
        return QList<ExportResult>(m_results.begin(), m_results.end());
    }

  private:
    enum class State { Waiting, Writing, Done };

    void work()
    {
        Status opened;
        std::unique_ptr<Database> db = m_open(&opened);
        if (!db) {
            std::lock_guard lock(m_mutex);
            m_openFailure = opened.message();
            // This worker leaves without taking a job; the others share them all.
            --m_alive;
            m_changed.notify_one();
            return;
        }
        while (!m_stop) {
            // The atomic increment hands out each position once. It may run past the end, by one
            // for each worker that finds nothing left.
            const size_t next = m_next++;
            if (next >= m_order.size())
                break;
            const size_t job = size_t(m_order[next]);
            m_state[job] = State::Writing;
            ExportResult result = m_jobs[qsizetype(job)].write(*db, [this, job](const ExportProgress &p) {
                // Thousandths of this workbook: 250 of 400 rows gives 625. The cap keeps a row
                // count above the estimate from exceeding 1000, and a total of 0 does not divide.
                m_permille[job] = p.total > 0 ? int(std::min<qint64>(p.done * 1000 / p.total, 1000)) : 0;
                return !m_stop;
            });
            // Set for a failed job too, so that the sum still reaches 1000 per workbook.
            m_permille[job] = 1000;
            std::lock_guard lock(m_mutex);
            m_results[job] = std::move(result);
            m_state[job] = State::Done;
            m_ended.push_back(int(job));
            m_changed.notify_one();
        }
        std::lock_guard lock(m_mutex);
        --m_alive;
        m_changed.notify_one();
    }

    ParallelExportProgress progress() const
    {
        // Read without the mutex while workers write, so the figures may be from slightly
        // different moments; they serve for display only.
        ParallelExportProgress p;
        p.workbooks = int(m_jobs.size());
        for (size_t job = 0; job < m_state.size(); ++job) {
            const State state = m_state[job];
            p.finished += state == State::Done ? 1 : 0;
            p.permille += m_permille[job];
            if (state == State::Writing)
                p.writing << m_jobs[qsizetype(job)].name;
        }
        return p;
    }

    const QList<WorkbookJob> &m_jobs;
    const ConnectionOpener &m_open;
    std::vector<int> m_order; // the heaviest first
    std::vector<std::atomic<int>> m_permille;
    std::vector<std::atomic<State>> m_state;
    std::atomic<size_t> m_next = 0;
    std::atomic<bool> m_stop = false;

    // Guarded by m_mutex.
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<ExportResult> m_results;
    std::vector<int> m_ended; // finished since the calling thread last looked
    int m_alive = 0;
    QString m_openFailure;
};

} // namespace

ConnectionOpener readOnlyConnections(const QString &path, const QByteArray &key)
{
    // Path and key are copied into the opener, which workers may call from several threads at
    // once.
    return [path, key](Status *status) { return Database::open(path, key, status, Database::OpenMode::ReadOnly); };
}

int exportThreadCount()
{
    return std::max(1, QThread::idealThreadCount());
}

QList<ExportResult> writeWorkbooksInParallel(const QList<WorkbookJob> &jobs, const ConnectionOpener &open, int threads,
                                             const ParallelExportPoll &poll, const WorkbookFinished &finished)
{
    // Without jobs no thread is started and no callback is made.
    if (jobs.isEmpty())
        return {};
    WorkbookRun run(jobs, open);
    return run.run(threads, poll, finished);
}

} // namespace tessarin
