#pragma once
#include "models/container.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <optional>

// One inspection of a container, shared by the detail page and the parts of its tabs that need it:
// pending until its answer comes, then holding the detail or the error's text. A refresh makes a new
// one; whoever holds the old one is handed the new.
class ContainerInspection : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    bool pending() const { return pending_; }
    const std::optional<ContainerDetail>& detail() const { return detail_; }
    const std::optional<QString>& error() const { return error_; }

    // Ends the wait with the detail, or with the error when there is none.
    void settle(std::optional<ContainerDetail> detail, std::optional<QString> error);

    // The detail once `inspection` is settled; none when it failed or went away first.
    static QCoro::Task<std::optional<ContainerDetail>> wait(QPointer<ContainerInspection> inspection);

signals:
    void settled();

private:
    bool pending_ = true;
    std::optional<ContainerDetail> detail_;
    std::optional<QString> error_;
};
