#pragma once
// The dialogs of the deployment status page that ask for more than yes or no: the deployment's
// settings, the promotion target, and the simple pick lists of the rollback.
#include "models/deployment.h"
#include "models/server.h"
#include "widgets/form_dialog.h"

#include <QCoroTask>
#include <QDialog>
#include <QList>
#include <optional>

class ApiClient;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// The four environments, always offered in this order.
const QStringList& deploymentEnvironments();
// The environment a promotion moves to: the next in the order; none after "production", for an
// unknown one or for none.
std::optional<QString> nextEnvironment(const std::optional<QString>& environment);

// One entry of a pick list: an optional icon, a title and a subtitle.
struct PickOption {
    QString title;
    QString subtitle;
    QString icon;
    bool monospaceLead = false; // the title's first word in a monospace font (commit hashes)
};

// A simple dialog listing `options`; completes with the chosen index, or nothing when dismissed.
QCoro::Task<std::optional<int>> pickOption(QWidget* context, QString title, QList<PickOption> options);

// "Deployment settings": edits a deployment's governance and rollout settings and saves them itself.
// Closes accepted once saved; savedDeployment() then holds the edited copy.
class MetadataDialog : public FormDialog {
    Q_OBJECT

public:
    MetadataDialog(ApiClient* client, Deployment deployment, bool gitFields, QWidget* parent = nullptr);

    std::optional<Deployment> savedDeployment() const;
    // What Save sends.
    DeploymentMetadata metadata() const;

protected:
    bool validate() override { return true; }
    QCoro::Task<Reply> request() override;

private:
    ApiClient* client_;
    Deployment deployment_;
    QComboBox* environment_;
    QLineEdit* changeRequest_;
    QPlainTextEdit* notes_;
    QPlainTextEdit* rollbackPlan_;
    QComboBox* strategy_;
    QCheckBox* autoRollback_;
    QLineEdit* gitRef_ = nullptr;
    QCheckBox* autoDeploy_ = nullptr;
};

// Where and how a promotion deploys what the current revision runs.
struct PromoteRequest {
    QString serverId;
    QString environment;
    DeploymentMetadata metadata;
};

class PromoteDialog : public QDialog {
    Q_OBJECT

public:
    PromoteDialog(const QList<Server>& servers, const QString& sourceServerId,
        const std::optional<QString>& sourceEnvironment, qint64 sourceRevision, QWidget* parent = nullptr);

    PromoteRequest result() const;
    std::optional<QString> serverId() const;
    std::optional<QString> environment() const;

private:
    void updateButton();

    QComboBox* environment_;
    QComboBox* server_;
    QLineEdit* changeRequest_;
    QPlainTextEdit* rollbackPlan_;
    QPlainTextEdit* notes_;
    QCheckBox* autoRollback_;
    QPushButton* promote_;
};
