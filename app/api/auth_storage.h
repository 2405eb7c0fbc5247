#pragma once
#include <QCoroTask>
#include <QObject>
#include <QString>
#include <optional>

// The session token of a signed-in user (never a local session's) in the host's
// secure store under the one key "auth_token". Operations run one after another
// in the order they were started, so a read sees every earlier write or delete.
class AuthStorage : public QObject {
    Q_OBJECT

public:
    static constexpr const char* key = "auth_token";

    explicit AuthStorage(QObject* parent = nullptr);

    // The stored token, or none. A failing store raises its error.
    QCoro::Task<std::optional<QString>> readToken();
    // A failed write raises the store's error (the token is not kept anywhere else); the
    // operations behind it still run.
    QCoro::Task<void> writeToken(QString token);
    // A failed delete is not reported.
    QCoro::Task<void> clearToken();

signals:
    void turnEnded();

private:
    // Waits until every operation started earlier has ended; false when the
    // storage was destroyed meanwhile.
    QCoro::Task<bool> waitForTurn(quint64 ticket);
    void endTurn();

    quint64 nextTicket_ = 0;
    quint64 serving_ = 0;
};
