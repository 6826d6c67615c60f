#pragma once
#include <QObject>
#include <atomic>

namespace qolt::analytics {

// Whether the workstation is connected, as the hits' workers ask before they
// send. The answer is kept in an atomic so that any thread may read it; it is
// "online" until watchPlatform() finds the platform's network information, and
// stays "online" where the platform has none. Only a reachability of
// "disconnected" counts as offline (a local network is a connection).
class NetworkReachability : public QObject {
    Q_OBJECT
public:
    explicit NetworkReachability(QObject* parent = nullptr);

    // On the user-interface thread: follow the platform's network information
    // from now on. False when the platform offers none (the answer stays as it is).
    bool watchPlatform();

    bool isOnline() const { return m_online.load(); }
    void setOnline(bool online) { m_online.store(online); }

private:
    std::atomic<bool> m_online{true};
};

} // namespace qolt::analytics
