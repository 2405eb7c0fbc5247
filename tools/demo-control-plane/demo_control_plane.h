#pragma once
// The demo control plane as an object: its seeded areas answering on a loopback port. The demo program
// runs one; a test may run one in-process to draw the panel against the same fleet.
#include "mini_http_server.h"

#include <QHostAddress>
#include <QString>
#include <functional>
#include <memory>

class DemoRouter;

class DemoControlPlane {
public:
    // Seeds every area and answers `minDelayMs` to `maxDelayMs` late (0: at once). The areas keep their
    // state in the process: make one per process.
    explicit DemoControlPlane(int minDelayMs = 0, int maxDelayMs = 0);
    ~DemoControlPlane();
    DemoControlPlane(const DemoControlPlane&) = delete;
    DemoControlPlane& operator=(const DemoControlPlane&) = delete;

    bool listen(const QHostAddress& address = QHostAddress::LocalHost, quint16 port = 0);
    quint16 port() const;
    QString errorString() const;
    QString baseUrl() const;

    // Called with every request the demo answers and its answer, as it is sent.
    using Observer = std::function<void(const HttpRequest&, const HttpResponse&)>;
    void setObserver(Observer observer) { *observer_ = std::move(observer); }

    // The demo's accounts, one a line, as the program prints them at start.
    static QString accountsText();

private:
    std::unique_ptr<DemoRouter> router_;
    std::unique_ptr<MiniHttpServer> server_;
    std::shared_ptr<Observer> observer_ = std::make_shared<Observer>();
};
