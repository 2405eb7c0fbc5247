#pragma once
#include "features/kubernetes/dry_run_form_dialog.h"
#include "models/json.h"

#include <optional>

class ApiClient;
class QComboBox;
class QLineEdit;

// Deploys a new Kubernetes Deployment or updates a managed one: the form sends a dry run, shows the
// control plane's answer for review, and applies the change only after "Apply".
class WorkloadFormDialog : public DryRunFormDialog {
    Q_OBJECT

public:
    // `existing`: the Deployment to update; absent for a new one. Throws a type error when one of its
    // text values ("namespace", "name", "image", "cpu", "memory", "gpuResource") is of another type.
    // `onApplied` runs after a successful change, even when the form has been closed meanwhile.
    WorkloadFormDialog(ApiClient* client, QString clusterId, const QStringList& namespaces,
        const QStringList& gpuResources, const QString& preferredNamespace, std::optional<Json> existing,
        std::function<void()> onApplied, QWidget* parent = nullptr);

    // The workload request from the form's current values.
    Json workloadRequest() const;
    // The review's text for a request and the dry run's answer (throws a type error for a "schedule"
    // that is not an object).
    static QString reviewText(const Json& request, const std::optional<Json>& existing, const Json& answer);

private:
    Change change() const override;

    ApiClient* client_;
    QString clusterId_;
    std::optional<Json> existing_;
    QComboBox* namespaceChoice_;
    QLineEdit* name_;
    QLineEdit* image_;
    QLineEdit* replicas_;
    QLineEdit* cpu_;
    QLineEdit* memory_;
    QLineEdit* gpuCount_;
    QComboBox* gpuChoice_ = nullptr;
};
