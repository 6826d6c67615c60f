#pragma once
#include <QDateTime>
#include <QString>

namespace qolt {

// The time that file headers, listings and logs show. Production uses the
// system time; tests install a FixedClock so that every date and time is known.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const;

    // Short date and long time texts of the program's format settings.
    QString dateText() const; // "dd/MM/yyyy"
    QString timeText() const; // "hh:mm:ss"

    static const Clock& instance();
    // Installs `clock` (not owned; nullptr restores the system clock).
    static void setInstance(const Clock* clock);
};

// A clock standing still at a given moment; installs itself while it lives.
class FixedClock : public Clock {
public:
    explicit FixedClock(const QDateTime& at);
    ~FixedClock() override;
    QDateTime now() const override { return m_at; }
    void set(const QDateTime& at) { m_at = at; }

private:
    QDateTime m_at;
};

} // namespace qolt
