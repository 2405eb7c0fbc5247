#pragma once
#include "features/containers/container_limit_input.h"
#include "widgets/form_dialog.h"

#include <QCoroTask>
#include <memory>
#include <optional>

class ApiClient;
class QComboBox;
class TextField;

// Sets a container's restart policy and, for "on-failure", its maximum retry count.
class RestartPolicyDialog : public FormDialog {
    Q_OBJECT

public:
    RestartPolicyDialog(ApiClient* client, QString containerId, qint64 maxRetryCount, QString policyName,
        QString serverId, QWidget* parent = nullptr);
    ~RestartPolicyDialog() override;

    QString policy() const { return policy_; }

protected:
    bool validate() override;
    QCoro::Task<Reply> request() override;

private:
    void setPolicy(const QString& policy);

    ApiClient* client_;
    QString containerId_;
    QString serverId_;
    QString policy_;
    QComboBox* selector_;
    TextField* maxRetry_;
    std::unique_ptr<ContainerLimitInput> maxRetryInput_;
    qint64 retries_ = 0;
};

// True after a save, false after "Cancel", none when dismissed.
QCoro::Task<std::optional<bool>> showRestartPolicyDialog(QWidget* context, ApiClient* client, QString containerId,
    qint64 maxRetryCount, QString policyName, QString serverId);
