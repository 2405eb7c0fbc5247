/*
 * Runs a MiniHttpServer on its own thread and answers each request with the given Answer. The
 * constructor waits until the server listens, or throws when it cannot. The destructor deletes the
 * server on that thread before the thread ends.
 */
#include "threaded_control_plane.h"

#include <stdexcept>

ThreadedControlPlane::ThreadedControlPlane(Answer answer)
    : server_(new MiniHttpServer)
{
    server_->setHandler([answer = std::move(answer)](const HttpRequest& request,
                            const MiniHttpServer::Respond& respond) { respond(answer(request)); });
    server_->moveToThread(&thread_);
    thread_.start();
    QMetaObject::invokeMethod(
        server_,
        [this] {
            if (server_->listen())
                port_ = server_->port();
        },
        Qt::BlockingQueuedConnection);
    if (port_ == 0)
        throw std::runtime_error("the benchmark's control plane cannot listen");
}

ThreadedControlPlane::~ThreadedControlPlane()
{
    // The server is deleted on its own thread, and this happens before quit(), because a blocking
    // queued call needs that thread's loop still running.
    QMetaObject::invokeMethod(
        server_, [this] { delete server_; }, Qt::BlockingQueuedConnection);
    thread_.quit();
    thread_.wait();
}

QString ThreadedControlPlane::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:") + QString::number(port_);
}
