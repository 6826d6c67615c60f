/*
 * Records what the analytics client sends, on a loopback port the system picks. Each accepted
 * socket is counted, and its bytes are buffered until a blank line ends a request head. The
 * request line and headers then become a CollectedRequest appended to requests. The query is only
 * split when a test asks for names or values, and waitForRequests runs the event loop that the
 * server's signals need.
 */
#pragma once
// A collection endpoint on 127.0.0.1 for the analytics tests: it records each
// request (request line and headers) and answers "204 No Content", or, when
// silent, accepts the connection and never answers. A test that makes one
// begins with REQUIRE_LOOPBACK().
#include "support/NetworkNeeds.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

struct CollectedRequest {
    QByteArray method;
    QByteArray target; // path and query as they arrived
    QList<QPair<QByteArray, QByteArray>> headers;

    // Everything before the first "?", or the whole target when there is none.
    QByteArray path() const { return target.left(target.indexOf('?') < 0 ? target.size() : target.indexOf('?')); }
    // Splits on every "&", so an unescaped "&" inside a value gives an extra line.
    QList<QByteArray> queryLines() const
    {
        const qsizetype q = target.indexOf('?');
        return q < 0 ? QList<QByteArray>{} : target.mid(q + 1).split('&');
    }
    // A line without "=" gives its whole text as the name, because left(-1) returns everything.
    QStringList names() const
    {
        QStringList out;
        for (const QByteArray& line : queryLines())
            out << QString::fromLatin1(line.left(line.indexOf('=')));
        return out;
    }
    // The value of `name` as it arrived (still percent-encoded); null when absent.
    QByteArray raw(const char* name) const
    {
        // The first line with exactly that name wins.
        for (const QByteArray& line : queryLines())
            if (line.left(line.indexOf('=')) == name)
                return line.mid(line.indexOf('=') + 1);
        return QByteArray();
    }
    // Decodes the percent escapes, then UTF-8; a "+" stays a plus.
    QString value(const char* name) const { return QString::fromUtf8(QByteArray::fromPercentEncoding(raw(name))); }
    // Names are compared without regard to case; returns the first match, or an empty array.
    QByteArray header(const QByteArray& name) const
    {
        for (const auto& [n, v] : headers)
            if (n.compare(name, Qt::CaseInsensitive) == 0)
                return v;
        return QByteArray();
    }
};

class LoopbackCollector : public QObject {
public:
    explicit LoopbackCollector(bool answers = true) : m_answers(answers)
    {
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                // Counted on accept, before any byte is read.
                ++connections;
                QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
            }
        });
    }

    QString endpoint() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }
    bool waitForRequests(int count, int timeoutMs = 10000)
    {
        return QTest::qWaitFor([&] { return requests.size() >= count; }, timeoutMs);
    }

    QList<CollectedRequest> requests;
    int connections = 0;

private:
    // Keeps one buffer per socket, because a request head may arrive in pieces and several may
    // come in one read.
    void read(QTcpSocket* socket)
    {
        QByteArray& buffer = m_buffers[socket];
        buffer += socket->readAll();
        qsizetype end;
        while ((end = buffer.indexOf("\r\n\r\n")) >= 0) {
            // trimmed() below removes the "\r" that splitting on "\n" leaves behind.
            const QList<QByteArray> lines = buffer.left(end).split('\n');
            buffer.remove(0, end + 4);
            CollectedRequest r;
            const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
            r.method = first.value(0);
            r.target = first.value(1);
            for (qsizetype i = 1; i < lines.size(); ++i) {
                const QByteArray line = lines[i].trimmed();
                const qsizetype colon = line.indexOf(':');
                if (colon > 0)
                    r.headers.append({line.left(colon), line.mid(colon + 1).trimmed()});
            }
            requests << r;
            // When silent, the connection stays open with no answer, so the client has to end the
            // hit by its own time-out.
            if (m_answers)
                socket->write("HTTP/1.1 204 No Content\r\nContent-Length: 0\r\n\r\n");
        }
    }

    QTcpServer m_server;
    bool m_answers;
    QHash<QTcpSocket*, QByteArray> m_buffers;
};
