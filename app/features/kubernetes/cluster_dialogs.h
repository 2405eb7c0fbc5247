#pragma once
#include "widgets/form_dialog.h"

class ApiClient;
class QLineEdit;
class QPlainTextEdit;

// The form for connecting an existing cluster: its name and its kubeconfig. Nothing is checked here:
// "Connect" sends what was typed, and the form stays open until the control plane took it; a refusal
// shows in the form with everything typed kept.
class ConnectClusterDialog : public FormDialog {
    Q_OBJECT

public:
    explicit ConnectClusterDialog(ApiClient* client, QWidget* parent = nullptr);

    // The name, trimmed.
    QString clusterName() const;
    // The kubeconfig exactly as typed.
    QString kubeconfig() const;

private:
    bool validate() override { return true; }
    QCoro::Task<Reply> request() override;

    ApiClient* client_;
    QLineEdit* name_;
    QPlainTextEdit* kubeconfig_;
};

// The form for creating a local kind cluster: what that takes, and the cluster's name. The page
// creates it once the form closes with "Create".
class CreateLocalClusterDialog : public FormDialog {
    Q_OBJECT

public:
    explicit CreateLocalClusterDialog(QWidget* parent = nullptr);

    // The name, trimmed.
    QString clusterName() const;

private:
    bool validate() override { return true; }
    QCoro::Task<Reply> request() override;

    QLineEdit* name_;
};
