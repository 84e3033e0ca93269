/*
 * Relays loopback TCP connections to a server port on a thread of its own, counting one exchange
 * each time a client sends after the server last sent. WireRelay builds the worker, which starts
 * listening on a port the system picks. WireRelay reads that port, moves the worker to its thread
 * and starts the thread. Each accepted client gets its own socket to the server, and two lambdas
 * copy bytes in each direction. The counter is an atomic that the worker increments and other
 * threads read or reset. The destructor stops the thread, whose finished signal deletes the
 * worker.
 */
#include "WireRelay.h"

#include <QHostAddress>
#include <QMetaObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <stdexcept>

namespace bench {

class RelayWorker : public QObject {
public:
    RelayWorker(int serverPort, std::atomic<quint64>& exchanges)
        : m_serverPort(serverPort), m_exchanges(exchanges) {
        // Port 0 lets the system choose a free port. port() reports it, and WireRelay reads it
        // before the worker changes threads.
        if (!m_listener->listen(QHostAddress::LocalHost, 0)) {
            throw std::runtime_error("the relay cannot listen on the loopback");
        }
        connect(m_listener, &QTcpServer::newConnection, this, &RelayWorker::accept);
    }

    int port() const { return m_listener->serverPort(); }

private:
    void accept() {
        while (QTcpSocket* client = m_listener->nextPendingConnection()) {
            // The server socket is a child of the client, so deleting the client also deletes it.
            // The connect waits up to 10 s on the relay thread. On a failure, the client is
            // dropped and the loop moves on.
            auto* server = new QTcpSocket(client);
            server->connectToHost(QHostAddress::LocalHost, static_cast<quint16>(m_serverPort));
            if (!server->waitForConnected(10000)) {
                client->deleteLater();
                continue;
            }
            // Without these every forwarded burst waits for the peer's
            // delayed acknowledgement, and the relay, not the client,
            // sets the pace.
            client->setSocketOption(QAbstractSocket::LowDelayOption, 1);
            server->setSocketOption(QAbstractSocket::LowDelayOption, 1);
            // Both directions, and the turn: a client burst after the
            // server spoke is one more exchange.
            auto serverSpoke = std::make_shared<bool>(true);
            connect(client, &QTcpSocket::readyRead, server, [this, client, server, serverSpoke] {
                if (*serverSpoke) {
                    m_exchanges.fetch_add(1, std::memory_order_relaxed);
                    *serverSpoke = false;
                }
                server->write(client->readAll());
            });
            connect(server, &QTcpSocket::readyRead, client, [client, server, serverSpoke] {
                *serverSpoke = true;
                client->write(server->readAll());
            });
            connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
            // A server disconnect closes the client side. The client's own disconnected signal
            // then deletes both sockets.
            connect(server, &QTcpSocket::disconnected, client, &QTcpSocket::disconnectFromHost);
        }
    }

    int m_serverPort;
    std::atomic<quint64>& m_exchanges;
    // A child of the worker, so moveToThread carries the listener along with it.
    QTcpServer* m_listener = new QTcpServer(this); // moves to the relay's thread with its owner
};

WireRelay::WireRelay(int serverPort) : m_thread(std::make_unique<QThread>()) {
    m_worker = new RelayWorker(serverPort, m_exchanges);
    m_port = m_worker->port();
    m_worker->moveToThread(m_thread.get());
    QObject::connect(m_thread.get(), &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread->start();
}

WireRelay::~WireRelay() {
    m_thread->quit();
    m_thread->wait();
}

} // namespace bench
