#pragma once
// The client's second network connection, on a thread of its own, for the answers that run to
// megabytes (the fleet-wide lists): their bytes arrive, are collected and joined on that thread, so the
// UI thread never reads, copies or frees them piece by piece.
#include "api/finished_reply.h"

#include <QByteArray>
#include <QCoroTask>
#include <QNetworkRequest>
#include <QString>
#include <QThread>
#include <optional>

class BackgroundHttpWorker;

class BackgroundHttp {
public:
    // Starts the thread; its manager is set up for `baseUrl` as the client's own one is.
    explicit BackgroundHttp(const QString& baseUrl);
    // Deletes the open replies on the thread, which stops their requests (their callers resume with no
    // reply), then stops and joins the thread.
    ~BackgroundHttp();
    BackgroundHttp(const BackgroundHttp&) = delete;
    BackgroundHttp& operator=(const BackgroundHttp&) = delete;

    // Sends the request from the thread and completes on the caller's thread with the finished reply,
    // its body in one piece; with none when the request was aborted because this object went away.
    QCoro::Task<std::optional<FinishedReply>> exchange(QNetworkRequest request, QByteArray method, QByteArray body);

private:
    QThread thread_;
    BackgroundHttpWorker* worker_;
};
