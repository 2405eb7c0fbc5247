#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

class QNetworkReply;

// A reply read on the thread that owns it: its body a piece at each readyRead (the reply never buffers
// a large body whole, and no single read copies megabytes), then its end. Plain values, so it may be
// handed to another thread once the reply is finished.
struct FinishedReply {
    // Qt's error text when the transfer gave no HTTP status, or broke after it (a reset, a body that
    // cannot be decompressed); the reply's other members are then meaningless.
    std::optional<QString> transportError;
    int status = 0;
    QByteArray contentType;
    QList<QByteArray> pieces;
    qsizetype size = 0;

    // Takes what the reply has buffered onto the body.
    void take(QNetworkReply* reply);
    // Reads the finished reply's end: the rest of its body, its status and Content-Type, or the error
    // of a broken transfer.
    void finish(QNetworkReply* reply);
    // The body in one piece (no copy when it came in one).
    QByteArray joined() const;
};
