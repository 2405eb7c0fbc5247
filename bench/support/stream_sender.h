#pragma once
// The control plane's side of one WebSocket stream for benchmarks, on a thread of its own: the page
// under test connects to it, and the messages are built and written on that thread, so sending never
// counts as time the panel's GUI thread was held.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QString>
#include <QThread>
#include <QWebSocket>
#include <QWebSocketServer>
#include <functional>
#include <stdexcept>

class StreamSender {
public:
    StreamSender()
    {
        home_.moveToThread(&thread_);
        thread_.start();
        QMetaObject::invokeMethod(
            &home_,
            [this] {
                server_ = new QWebSocketServer(QStringLiteral("bench"), QWebSocketServer::NonSecureMode, &home_);
                if (server_->listen(QHostAddress::LocalHost, 0))
                    port_ = server_->serverPort();
                QObject::connect(server_, &QWebSocketServer::newConnection, &home_,
                    [this] { peer_ = server_->nextPendingConnection(); });
            },
            Qt::BlockingQueuedConnection);
        if (port_ == 0)
            throw std::runtime_error("the benchmark's stream cannot listen");
    }
    ~StreamSender()
    {
        QMetaObject::invokeMethod(
            &home_,
            [this] {
                delete server_;
                server_ = nullptr;
            },
            Qt::BlockingQueuedConnection);
        thread_.quit();
        thread_.wait();
    }
    StreamSender(const StreamSender&) = delete;
    StreamSender& operator=(const StreamSender&) = delete;

    // The address a client reaches the stream at.
    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:") + QString::number(port_); }

    // Runs the GUI thread's events until a page has connected; false when none did within `timeoutMs`.
    bool waitForPeer(int timeoutMs = 5000)
    {
        QElapsedTimer wait;
        wait.start();
        bool connected = false;
        while (!connected && wait.elapsed() < timeoutMs) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            QMetaObject::invokeMethod(
                &home_, [this] { return peer_ != nullptr; }, Qt::BlockingQueuedConnection, &connected);
        }
        return connected;
    }

    // Runs `send` with the connected socket on the sender's thread, then flushes it; returns at once.
    void send(std::function<void(QWebSocket*)> send)
    {
        QMetaObject::invokeMethod(&home_, [this, send = std::move(send)] {
            send(peer_);
            peer_->flush();
        });
    }

    // Lets the connected socket go, ready for the next page; returns once it is dropped.
    void drop()
    {
        QMetaObject::invokeMethod(
            &home_,
            [this] {
                if (peer_)
                    peer_->deleteLater();
                peer_ = nullptr;
            },
            Qt::BlockingQueuedConnection);
    }

private:
    QThread thread_;
    QObject home_; // lives on thread_, with the server and the socket
    QWebSocketServer* server_ = nullptr;
    QWebSocket* peer_ = nullptr;
    quint16 port_ = 0;
};
