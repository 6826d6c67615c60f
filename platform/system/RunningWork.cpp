#include "platform/system/RunningWork.h"

#include <QCoreApplication>
#include <QTimer>

#include <mutex>
#include <vector>

namespace qolt {

namespace {

std::mutex g_mutex;
RunningWork* g_innermost = nullptr; // guarded by g_mutex
// Touched only on the main thread.
std::vector<std::function<void()>> g_whenIdle;

void runWhenIdle()
{
    if (RunningWork::active())
        return;
    std::vector<std::function<void()>> pending;
    pending.swap(g_whenIdle);
    for (auto& then : pending)
        then();
}

} // namespace

RunningWork::RunningWork(StopRequest& stop, std::function<void()> interrupt)
    : m_stop(stop), m_interrupt(std::move(interrupt))
{
    const std::lock_guard lock(g_mutex);
    m_outer = g_innermost;
    g_innermost = this;
}

RunningWork::~RunningWork()
{
    bool idle = false;
    {
        const std::lock_guard lock(g_mutex);
        g_innermost = m_outer;
        idle = g_innermost == nullptr;
    }
    // What waited for the work runs from the loop, once the work's caller has
    // returned and nothing of it is left on the stack.
    if (idle && !g_whenIdle.empty() && QCoreApplication::instance())
        QTimer::singleShot(0, QCoreApplication::instance(), runWhenIdle);
}

bool RunningWork::active()
{
    const std::lock_guard lock(g_mutex);
    return g_innermost != nullptr;
}

bool RunningWork::requestStop(bool interrupt)
{
    const std::lock_guard lock(g_mutex);
    for (RunningWork* w = g_innermost; w; w = w->m_outer) {
        w->m_stop.request();
        if (interrupt && w->m_interrupt)
            w->m_interrupt();
    }
    return g_innermost != nullptr;
}

void RunningWork::whenIdle(std::function<void()> then)
{
    if (!active()) {
        then();
        return;
    }
    g_whenIdle.push_back(std::move(then));
}

} // namespace qolt
