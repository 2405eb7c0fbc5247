#pragma once
#include "platform/secure_store.h"

// The secure key store on QtKeychain (the system keychain / Secret Service).
class SecureStorePlugin : public SecureStore {
public:
    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<void> write(QString key, QString value) override;
    QCoro::Task<void> remove(QString key) override;
};
