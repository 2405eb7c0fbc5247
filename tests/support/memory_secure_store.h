#pragma once
// An in-memory secure store for tests, registered in place of the host's keychain.
#include "platform/secure_store.h"

#include <QHash>
#include <QList>
#include <memory>

class MemorySecureStore : public SecureStore {
public:
    // Registers a fresh store with the plug-in registry and returns it.
    static std::shared_ptr<MemorySecureStore> install();

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<void> write(QString key, QString value) override;
    QCoro::Task<void> remove(QString key) override;

    QHash<QString, QString> values;
    QStringList calls;       // "read k", "write k", "remove k", in the order they ran
    bool failReads = false;  // reads raise, as a locked keychain does
    bool failWrites = false; // writes and deletes raise
    int delayMs = 0;         // each call completes after this long (0: at once)
};
