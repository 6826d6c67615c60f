#pragma once
// Small helpers shared by the shell tests.
#include "fixtures/DemoExercise.h"
#include "fixtures/FixtureDatabase.h"
#include "platform/firebird/FbConnection.h"
#include "platform/firebird/FbStatement.h"
#include "platform/ini/IniFile.h"
#include "platform/sql/Transaction.h"

#include <QFile>
#include <QString>
#include <ctime>
#include <mutex>
#include <ostream>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

// The exercise database of the demo installation in `root`.
inline QString exerciseDatabase(const QString& root)
{
    return root + QStringLiteral("QOLT_8/DADOS/ARQ2016/QOLT2016.FDB");
}

// Marks the one-time update of the sources of funds as done in the exercise
// database `database`, so that its question stays away at start-up.
inline void markSourcesOfFundsUpdated(const QString& database)
{
    qolt::fb::Connection c;
    c.open(qolt::fixtures::FixtureDatabase::paramsFor(database));
    qolt::sql::Transaction tr(c);
    qolt::fb::Statement st(c, "UPDATE OR INSERT INTO FONCODIGO (FONCODIGO, FONCODIGODESC, TIPO, FONCODIGOVUK) "
                              "VALUES ('122', 'Marcador', 'P', '122') MATCHING (FONCODIGO)");
    st.execute();
    tr.commit();
}

// A demo installation made afresh in `root` (a folder path ending in '/'),
// the program logging in as its databases' owner and the one-time update of
// the sources of funds marked as done, so that its question stays away.
inline void makeDemoInstallation(const QString& root)
{
    qolt::fixtures::DemoExercise::createThrowaway(root);
    qolt::IniFile(root + QStringLiteral("QOLT.INI")).writeString("QOLT", "Usuario_Banco", "SYSDBA");
    markSourcesOfFundsUpdated(exerciseDatabase(root));
}

// Gives the file `path` the time `fromNow` seconds away from now.
inline bool setFileTime(const QString& path, std::time_t fromNow)
{
    const timespec at{std::time(nullptr) + fromNow, 0};
    const timespec times[2] = {at, at};
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
}

// Points the installation in `root` at the database server `server` (a host,
// or host/port; its databases under /srv/qolt, the data folders still those
// of `root`), which has `seconds` to complete a connection.
inline void useDatabaseServer(const QString& root, const QString& server, int seconds)
{
    qolt::IniFile ini(root + "QOLT.INI");
    ini.writeString("QOLT", "Servidor", server);
    ini.writeString("QOLT", "Caminho_Base_Dados", "/srv/qolt/QOLT_8/DADOS/");
    ini.writeString("QOLT", "Diretorio_Servidor", root + "QOLT_8/DADOS/");
    ini.writeString("QOLT", "Tempo_Limite_Conexao", QString::number(seconds));
}

// The same for a database server on the loopback's port `port`.
inline void useDatabaseServer(const QString& root, int port, int seconds)
{
    useDatabaseServer(root, QStringLiteral("127.0.0.1/%1").arg(port), seconds);
}

// Binds the TCP socket `fd` to a free port of the loopback: that port, or 0
// when it could not be bound.
inline int bindToLoopback(int fd)
{
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0
        || ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
        return 0;
    return ntohs(addr.sin_port);
}

// A port of the loopback on which nothing listens, held for as long as it
// lives (bound, never listening): a connection to it is refused.
class ClosedPort {
public:
    ClosedPort() : m_fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)), m_port(bindToLoopback(m_fd)) {}
    ~ClosedPort()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    ClosedPort(const ClosedPort&) = delete;
    ClosedPort& operator=(const ClosedPort&) = delete;
    int port() const { return m_port; }

private:
    int m_fd;
    int m_port;
};

// A database server on the loopback that takes every connection and never
// says a word; it counts the connections it took.
class SilentServer {
public:
    SilentServer()
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int port = bindToLoopback(m_fd);
        if (port == 0 || ::listen(m_fd, 16) != 0)
            return;
        m_port = port;
        m_thread = std::thread([this] {
            for (;;) {
                const int client = ::accept(m_fd, nullptr, nullptr);
                if (client < 0)
                    return; // the listener was shut down
                std::lock_guard<std::mutex> lock(m_mutex);
                m_clients.push_back(client);
            }
        });
    }
    ~SilentServer()
    {
        if (m_fd >= 0)
            ::shutdown(m_fd, SHUT_RDWR);
        if (m_thread.joinable())
            m_thread.join();
        for (int fd : m_clients)
            ::close(fd);
        if (m_fd >= 0)
            ::close(m_fd);
    }
    int port() const { return m_port; }
    int connections()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return int(m_clients.size());
    }

private:
    int m_fd = -1;
    int m_port = 0;
    std::thread m_thread;
    std::mutex m_mutex;
    std::vector<int> m_clients;
};
