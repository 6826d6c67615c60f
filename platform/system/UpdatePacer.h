#pragma once
#include <QtGlobal>

#include <functional>

namespace qolt {

// Lets a per-record update (a progress bar, pending window messages) through
// at most once per interval: a run calls it for every record, the window is
// touched only when the interval has passed since the last time it was.
class UpdatePacer {
public:
    // Milliseconds of a steady clock; the default is the process's monotonic clock.
    using Clock = std::function<qint64()>;

    explicit UpdatePacer(qint64 intervalMs = 50, Clock clock = {});

    // True on the first call and whenever `intervalMs` have passed since the
    // last call that returned true.
    bool due();
    // The next call to due() returns true.
    void reset() { m_started = false; }

private:
    qint64 m_interval;
    Clock m_clock;
    bool m_started = false;
    qint64 m_last = 0;
};

} // namespace qolt
