#include "analytics/HitWorkerPool.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <memory>

namespace qolt::analytics {

HitWorkerPool::HitWorkerPool(int transferTimeoutMs)
    : m_transferTimeoutMs(transferTimeoutMs)
{
    m_pool.setMaxThreadCount(kMaxThreads);
}

HitWorkerPool::~HitWorkerPool()
{
    shutdown(0);
}

void HitWorkerPool::start(std::function<void()> job)
{
    QMutexLocker lock(&m_mutex);
    if (m_stopping)
        return;
    m_pool.start([job = std::move(job)] {
        try {
            job();
        } catch (...) {
            // A hit that fails ends quietly: analytics never disturb the program.
        }
    });
}

void HitWorkerPool::get(const QUrl& url, const RawHeaders& headers)
{
    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    for (const auto& [name, value] : headers)
        request.setRawHeader(name, value);
    request.setTransferTimeout(m_transferTimeoutMs);
    // A hit goes to the configured endpoint only: a redirect elsewhere (another
    // host, port or scheme) is not followed.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);

    QEventLoop loop;
    {
        QMutexLocker lock(&m_mutex);
        if (m_stopping)
            return;
        m_transfers.insert(&loop);
    }
    std::unique_ptr<QNetworkReply> reply(manager.get(request));
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    {
        QMutexLocker lock(&m_mutex);
        m_transfers.remove(&loop);
    }
    if (reply->isRunning())
        reply->abort();
}

bool HitWorkerPool::shutdown(int waitMs)
{
    {
        QMutexLocker lock(&m_mutex);
        if (m_stopping)
            return m_pool.activeThreadCount() == 0;
    }
    const bool ended = m_pool.waitForDone(waitMs);
    {
        QMutexLocker lock(&m_mutex);
        m_stopping = true;
        // A quit posted to a transfer's loop ends it even when the loop has not
        // started yet: the call waits in that thread's queue.
        for (QEventLoop* loop : std::as_const(m_transfers))
            QMetaObject::invokeMethod(loop, &QEventLoop::quit, Qt::QueuedConnection);
    }
    m_pool.clear();
    m_pool.waitForDone();
    return ended;
}

bool HitWorkerPool::idle()
{
    return m_pool.activeThreadCount() == 0;
}

} // namespace qolt::analytics
