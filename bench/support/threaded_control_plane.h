#pragma once
// A control plane for benchmarks that answers from its own thread, so that writing a large answer
// never counts as time the panel's GUI thread was held.
#include "mini_http_server.h"

#include <QString>
#include <QThread>
#include <functional>

class ThreadedControlPlane {
public:
    // Answers every request; runs on the control plane's thread.
    using Answer = std::function<HttpResponse(const HttpRequest&)>;

    explicit ThreadedControlPlane(Answer answer);
    ~ThreadedControlPlane();
    ThreadedControlPlane(const ThreadedControlPlane&) = delete;
    ThreadedControlPlane& operator=(const ThreadedControlPlane&) = delete;

    QString baseUrl() const;

private:
    QThread thread_;
    MiniHttpServer* server_;
    quint16 port_ = 0;
};
