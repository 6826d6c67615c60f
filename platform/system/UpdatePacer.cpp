#include "platform/system/UpdatePacer.h"

#include <QElapsedTimer>

#include <memory>

namespace qolt {

namespace {

UpdatePacer::Clock monotonicClock()
{
    auto timer = std::make_shared<QElapsedTimer>();
    timer->start();
    return [timer] { return timer->elapsed(); };
}

} // namespace

UpdatePacer::UpdatePacer(qint64 intervalMs, Clock clock)
    : m_interval(intervalMs), m_clock(clock ? std::move(clock) : monotonicClock())
{
}

bool UpdatePacer::due()
{
    const qint64 now = m_clock();
    if (m_started && now - m_last < m_interval)
        return false;
    m_started = true;
    m_last = now;
    return true;
}

} // namespace qolt
