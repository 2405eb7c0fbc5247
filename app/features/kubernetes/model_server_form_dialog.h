#pragma once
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
class QPushButton;

// Deploys an Ollama model service in one step: a dry run, its review, then the real request after
// "Deploy". Nothing is checked here: the dry run checks everything. Closing the form (also during the
// dry run) deploys nothing.
class ModelServerFormDialog : public QDialog {
    Q_OBJECT

public:
    // `onDeployed` runs after a successful deployment, even when the form has been closed meanwhile.
    ModelServerFormDialog(ApiClient* client, QString clusterId, const QStringList& namespaces,
        const QStringList& gpuResources, const QString& preferredNamespace, std::function<void()> onDeployed,
        QWidget* parent = nullptr);

    // The model-service request from the form's current values.
    Json request() const;
    bool isChecking() const { return checking_; }
    // The review's text (throws a type error for a "schedule" that is not an object).
    static QString reviewText(const Json& request, const Json& answer);

public:
    ~ModelServerFormDialog() override;

private:
    void submit();
    void setChecking(bool checking);
    static QCoro::Task<void> run(QPointer<ModelServerFormDialog> self);

    // Cleared when the form is destroyed, before its children (the review) go: the running submit
    // resumes from the review's end during that destruction and must not touch the form then.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    ApiClient* client_;
    QString clusterId_;
    std::function<void()> onDeployed_;
    bool checking_ = false;
    QComboBox* namespaceChoice_;
    QLineEdit* name_;
    QLineEdit* model_;
    QLineEdit* cpu_;
    QLineEdit* memory_;
    QLineEdit* storage_;
    QLineEdit* gpuCount_;
    QComboBox* gpuChoice_ = nullptr;
    QPushButton* cancel_;
    QPushButton* action_;
};
