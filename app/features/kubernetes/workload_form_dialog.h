#pragma once
#include "models/json.h"

#include <QCoroTask>
#include <QDialog>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class ApiClient;
class QComboBox;
class QLineEdit;
class QPushButton;

// Deploys a new Kubernetes Deployment or updates a managed one: the form sends a dry run, shows the
// control plane's answer for review, and applies the change only after "Apply". Nothing is checked
// here: the dry run checks everything. Closing the form (also during the dry run) applies nothing.
class WorkloadFormDialog : public QDialog {
    Q_OBJECT

public:
    // `existing`: the Deployment to update; absent for a new one. Throws a type error when one of its
    // text values ("namespace", "name", "image", "cpu", "memory", "gpuResource") is of another type.
    // `onApplied` runs after a successful change, even when the form has been closed meanwhile.
    WorkloadFormDialog(ApiClient* client, QString clusterId, const QStringList& namespaces,
        const QStringList& gpuResources, const QString& preferredNamespace, std::optional<Json> existing,
        std::function<void()> onApplied, QWidget* parent = nullptr);

    // The workload request from the form's current values.
    Json request() const;
    bool isSaving() const { return saving_; }
    // The review's text for a request and the dry run's answer (throws a type error for a "schedule"
    // that is not an object).
    static QString reviewText(const Json& request, const std::optional<Json>& existing, const Json& answer);

public:
    ~WorkloadFormDialog() override;

private:
    void submit();
    void setSaving(bool saving);
    static QCoro::Task<void> run(QPointer<WorkloadFormDialog> self);

    // Cleared when the form is destroyed, before its children (the review) go: the running submit
    // resumes from the review's end during that destruction and must not touch the form then.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    ApiClient* client_;
    QString clusterId_;
    std::optional<Json> existing_;
    std::function<void()> onApplied_;
    bool saving_ = false;
    QComboBox* namespaceChoice_;
    QLineEdit* name_;
    QLineEdit* image_;
    QLineEdit* replicas_;
    QLineEdit* cpu_;
    QLineEdit* memory_;
    QLineEdit* gpuCount_;
    QComboBox* gpuChoice_ = nullptr;
    QPushButton* cancel_;
    QPushButton* action_;
};
