#include "api/background_http.h"

#include "api/decode_off_thread.h"
#include "api/network_access.h"

#include <QCoroFuture>
#include <QHash>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPromise>
#include <memory>

namespace background_http {

// One request between the two threads. The worker writes `reply` and then finishes the promise; the
// caller reads it only after the future has finished.
struct Call {
    QPromise<void> promise;
    FinishedReply reply;
    bool answered = false;
};

} // namespace background_http

// Lives on the thread; everything it does runs there.
class BackgroundHttpWorker : public QObject {
public:
    explicit BackgroundHttpWorker(QString baseUrl)
        : baseUrl_(std::move(baseUrl))
    {
    }

    void start(const std::shared_ptr<background_http::Call>& call, const QNetworkRequest& request,
        const QByteArray& method, const QByteArray& body)
    {
        if (!manager_) {
            // Reading megabytes never takes a core from the UI thread; the thread that the manager starts
            // for its connections inherits the priority.
            lowerThreadPriority();
            manager_ = new QNetworkAccessManager(this);
            configureNetworkAccess(manager_, baseUrl_);
        }
        QNetworkReply* reply = manager_->sendCustomRequest(request, method, body);
        open_.insert(reply, call);
        connect(reply, &QNetworkReply::readyRead, this, [reply, call] { call->reply.take(reply); });
        connect(reply, &QNetworkReply::finished, this, [this, reply, call] {
            open_.remove(reply);
            call->reply.finish(reply);
            if (call->reply.pieces.size() > 1)
                call->reply.pieces = {call->reply.joined()};
            call->answered = true;
            reply->deleteLater();
            call->promise.finish();
        });
    }

    // Ends every open request unanswered and lets go of the manager, on this thread. The manager deletes
    // its open replies, which stops their requests. An abort() would set "Operation canceled" as the
    // reply's error, and a reply whose own error (an HTTP error status) has arrived while its end is
    // still queued on this thread refuses a second error with a warning.
    void stop()
    {
        for (auto it = open_.cbegin(); it != open_.cend(); ++it) {
            disconnect(it.key(), nullptr, this, nullptr);
            it.value()->promise.finish();
        }
        open_.clear();
        delete manager_;
        manager_ = nullptr;
    }

private:
    const QString baseUrl_;
    QNetworkAccessManager* manager_ = nullptr;
    QHash<QNetworkReply*, std::shared_ptr<background_http::Call>> open_;
};

BackgroundHttp::BackgroundHttp(const QString& baseUrl)
    : worker_(new BackgroundHttpWorker(baseUrl))
{
    thread_.setObjectName(QStringLiteral("vornick-http"));
    worker_->moveToThread(&thread_);
    thread_.start();
}

BackgroundHttp::~BackgroundHttp()
{
    QMetaObject::invokeMethod(
        worker_, [worker = worker_] { worker->stop(); }, Qt::BlockingQueuedConnection);
    thread_.quit();
    thread_.wait();
    // The thread has ended: nothing runs on the worker any more.
    delete worker_;
}

QCoro::Task<std::optional<FinishedReply>> BackgroundHttp::exchange(
    QNetworkRequest request, QByteArray method, QByteArray body)
{
    auto call = std::make_shared<background_http::Call>();
    QFuture<void> done = call->promise.future();
    call->promise.start();
    QMetaObject::invokeMethod(
        worker_,
        [worker = worker_, call, request = std::move(request), method = std::move(method), body = std::move(body)] {
            worker->start(call, request, method, body);
        },
        Qt::QueuedConnection);
    co_await done;
    if (!call->answered)
        co_return std::nullopt;
    co_return std::move(call->reply);
}
