#pragma once
// The work the program runs now ("Gerar Arquivos", an XML run) and its stop
// request. A close request or a signal never deletes a window under a running
// step: it asks the work to stop, the work unwinds at its next record or step
// boundary (its temporary files removed, its transactions rolled back), and
// whatever was to follow (closing the windows, ending the program) runs once
// no work is running any more.
#include <QString>

#include <atomic>
#include <functional>

namespace qolt {

// Raised at a record or step boundary once the work was asked to stop. It is
// no error: nothing reports it, the work's scopes clean up as it unwinds and
// the one that owns the work catches it.
class WorkStopped {
};

// A work's stop request: one flag, set from the message loop or from another
// thread, read at the boundaries for the cost of one atomic load.
class StopRequest {
public:
    void request() noexcept { m_requested.store(true, std::memory_order_relaxed); }
    bool requested() const noexcept { return m_requested.load(std::memory_order_relaxed); }
    // Raises WorkStopped when a stop was requested.
    void check() const
    {
        if (requested())
            throw WorkStopped();
    }
    void reset() noexcept { m_requested.store(false, std::memory_order_relaxed); }

private:
    std::atomic<bool> m_requested{false};
};

// Registers a work as running for as long as it lives (works may nest: an
// inner one registers while an outer one runs).
class RunningWork {
public:
    // `interrupt`, when given, ends a wait the work may be blocked in (a
    // statement waiting on a database server); it is called from whatever
    // thread asks the stop, while the work is registered.
    explicit RunningWork(StopRequest& stop, std::function<void()> interrupt = {});
    ~RunningWork();
    RunningWork(const RunningWork&) = delete;
    RunningWork& operator=(const RunningWork&) = delete;

    // Whether any work runs now.
    static bool active();
    // Asks every running work to stop; true when there was one. Safe from any
    // thread (not from a signal handler). With `interrupt`, also ends the
    // waits the works are blocked in.
    static bool requestStop(bool interrupt = false);
    // Runs `then` once no work runs: at once when none does, else from the
    // message loop after the last one has unwound.
    static void whenIdle(std::function<void()> then);

private:
    StopRequest& m_stop;
    std::function<void()> m_interrupt;
    RunningWork* m_outer = nullptr;
};

} // namespace qolt
