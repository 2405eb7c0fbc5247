/*
 * Keeps secure-store items in a hash for tests: install() registers a fresh store with the plug-in
 * registry, and each read, write or remove first waits delayMs on a single-shot timer, then
 * records itself in calls before it may throw, so a failed call is still logged.
 */
#include "memory_secure_store.h"

#include "platform/plugin_registry.h"

#include <QCoroTimer>
#include <QTimer>
#include <stdexcept>

std::shared_ptr<MemorySecureStore> MemorySecureStore::install()
{
    auto store = std::make_shared<MemorySecureStore>();
    PluginRegistry::instance().registerSecureStore(store);
    return store;
}

namespace {
QCoro::Task<void> pause(int ms)
{
    // Zero or negative delays finish without starting a timer.
    if (ms <= 0)
        co_return;
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(ms);
    co_await timer;
}
} // namespace

QCoro::Task<std::optional<QString>> MemorySecureStore::read(QString key)
{
    co_await pause(delayMs);
    calls.append(QStringLiteral("read ") + key);
    if (failReads)
        throw std::runtime_error("the keychain is locked");
    // An absent key answers nullopt, not an empty value.
    if (!values.contains(key))
        co_return std::nullopt;
    co_return values.value(key);
}

QCoro::Task<void> MemorySecureStore::write(QString key, QString value)
{
    co_await pause(delayMs);
    calls.append(QStringLiteral("write ") + key);
    if (failWrites)
        throw std::runtime_error("the keychain refused the item");
    values.insert(key, value);
}

QCoro::Task<void> MemorySecureStore::remove(QString key)
{
    co_await pause(delayMs);
    calls.append(QStringLiteral("remove ") + key);
    if (failWrites)
        throw std::runtime_error("the keychain refused the deletion");
    values.remove(key);
}
