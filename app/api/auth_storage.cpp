/*
 * Serializes token store operations with tickets. Each operation takes the next ticket
 * synchronously, waits until `serving_` equals it, runs its store call, then calls endTurn, which
 * advances `serving_` and wakes the waiters. Any path that has passed its turn must call endTurn,
 * or every later operation waits forever.
 */
#include "api/auth_storage.h"

#include "api/end_waiter.h"
#include "platform/plugin_registry.h"

#include <stdexcept>

AuthStorage::AuthStorage(QObject* parent)
    : QObject(parent)
{
}

QCoro::Task<bool> AuthStorage::waitForTurn(quint64 ticket)
{
    QPointer<AuthStorage> self(this);
    // This is a loop because turnEnded wakes every waiter. With tickets 0, 1 and 2 queued, ending
    // 0 wakes both 1 and 2; only 1 matches `serving_`, and 2 waits again.
    while (self && self->serving_ != ticket)
        co_await EndWaiter(self.data(), &AuthStorage::turnEnded);
    co_return !self.isNull();
}

void AuthStorage::endTurn()
{
    ++serving_;
    emit turnEnded();
}

QCoro::Task<std::optional<QString>> AuthStorage::readToken()
{
    QPointer<AuthStorage> self(this);
    // The ticket is taken before the first suspension, so operations run in the order they were
    // started.
    const quint64 ticket = nextTicket_++;
    if (!co_await waitForTurn(ticket))
        throw std::runtime_error("the token store was closed");
    const auto store = PluginRegistry::instance().secureStore();
    if (!store) {
        // The turn is ended before throwing, so the operations queued behind this one still run.
        self->endTurn();
        throw std::runtime_error("no secure store is available");
    }
    std::optional<QString> token;
    std::exception_ptr failure;
    try {
        token = co_await store->read(QString::fromLatin1(key));
    } catch (...) {
        failure = std::current_exception();
    }
    // The storage may have been destroyed during the store call; in that case there is no turn to
    // end.
    if (!self)
        throw std::runtime_error("the token store was closed");
    self->endTurn();
    if (failure)
        std::rethrow_exception(failure);
    co_return token;
}

QCoro::Task<void> AuthStorage::writeToken(QString token)
{
    QPointer<AuthStorage> self(this);
    const quint64 ticket = nextTicket_++;
    if (!co_await waitForTurn(ticket))
        co_return;
    std::exception_ptr failure;
    if (const auto store = PluginRegistry::instance().secureStore()) {
        try {
            co_await store->write(QString::fromLatin1(key), token);
        } catch (...) {
            failure = std::current_exception();
        }
    } else {
        failure = std::make_exception_ptr(std::runtime_error("no secure store is available"));
    }
    if (self)
        self->endTurn();
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<void> AuthStorage::clearToken()
{
    QPointer<AuthStorage> self(this);
    const quint64 ticket = nextTicket_++;
    if (!co_await waitForTurn(ticket))
        co_return;
    if (const auto store = PluginRegistry::instance().secureStore()) {
        try {
            co_await store->remove(QString::fromLatin1(key));
        } catch (...) {
        }
    }
    // A failed remove is swallowed above, so the turn always ends here while the storage is alive.
    if (self)
        self->endTurn();
}
