#pragma once
#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QPair>
#include <QSet>
#include <QThreadPool>
#include <QUrl>
#include <functional>

class QEventLoop;

namespace qolt::analytics {

using RawHeaders = QList<QPair<QByteArray, QByteArray>>;

// The worker threads of the analytics hits: a pool of a few threads that runs
// each hit once, off the user-interface thread, and sends each request with a
// transfer time-out, following a redirect only within the same origin. At the program's end shutdown() gives the running hits a
// bounded time and then cuts short whatever is still waiting for the network,
// so that no worker outlives the pool and a hanging network never holds the
// exit up.
class HitWorkerPool {
public:
    static constexpr int kMaxThreads = 4;
    static constexpr int kTransferTimeoutMs = 5000;

    explicit HitWorkerPool(int transferTimeoutMs = kTransferTimeoutMs);
    // Shuts down without waiting.
    ~HitWorkerPool();
    HitWorkerPool(const HitWorkerPool&) =delete;
    HitWorkerPool& operator=(const HitWorkerPool&) = delete;

    // Runs `job` once on a worker; whatever it throws ends the job quietly.
    // After shutdown() nothing runs.
    void start(std::function<void()> job);

    // On a worker: sends one GET of `url` with `headers` through an HTTP client
    // of its own and returns when the transfer ended (the answer is not read),
    // timed out or was cut short by shutdown().
    void get(const QUrl& url, const RawHeaders& headers);

    // Waits at most `waitMs` for the hits that run or wait to run; then drops the
    // waiting ones, cuts the running transfers short and joins the workers.
    // True when everything had ended within the wait. Later calls do nothing.
    bool shutdown(int waitMs);

    // The hits that run or wait to run (for the program's end and for tests).
    bool idle();

private:
    QThreadPool m_pool;
    const int m_transferTimeoutMs;
    QMutex m_mutex;
    bool m_stopping = false;
    QSet<QEventLoop*> m_transfers; // event loops of the transfers in progress
};

} // namespace qolt::analytics
