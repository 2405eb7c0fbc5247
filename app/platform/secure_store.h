#pragma once
#include <QCoroTask>
#include <QString>
#include <optional>

// The host's secure key-value store (one string per key). Every call completes
// once; a failure raises std::runtime_error with the store's message.
class SecureStore {
public:
    virtual ~SecureStore() = default;
    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    virtual QCoro::Task<void> write(QString key, QString value) = 0;
    virtual QCoro::Task<void> remove(QString key) = 0;
};
