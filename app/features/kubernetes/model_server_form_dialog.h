#pragma once
#include "features/kubernetes/dry_run_form_dialog.h"
#include "models/json.h"
#include <QCoroTask>
#include <QDialog>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>

class ApiClient;
class QComboBox;
class QLineEdit;

// Deploys an Ollama model service in one step: a dry run, its review, then the real request after
// "Deploy".
class ModelServerFormDialog : public DryRunFormDialog {
    Q_OBJECT

public:
    // `onDeployed` runs after a successful deployment, even when the form has been closed meanwhile.
    ModelServerFormDialog(ApiClient* client, QString clusterId, const QStringList& namespaces,
        const QStringList& gpuResources, const QString& preferredNamespace, std::function<void()> onDeployed,
        QWidget* parent = nullptr);

    // The model-service request from the form's current values.
    Json modelServiceRequest() const;
    // The review's text (throws a type error for a "schedule" that is not an object).
    static QString reviewText(const Json& request, const Json& answer);

private:
    Change change() const override;

    ApiClient* client_;
    QString clusterId_;
    QComboBox* namespaceChoice_;
    QLineEdit* name_;
    QLineEdit* model_;
    QLineEdit* cpu_;
    QLineEdit* memory_;
    QLineEdit* storage_;
    QLineEdit* gpuCount_;
    QComboBox* gpuChoice_ = nullptr;
};
