#pragma once
#include "models/json.h"
#include "widgets/load_slot.h"

#include <QComboBox>
#include <QCoroTask>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <optional>

class ApiClient;
class QVBoxLayout;

// One Kubernetes cluster: its nodes, Deployments, pods and events for all namespaces or one, the logs of
// a pod, the cluster's Helm releases, and for administrators deploying a workload or a model server and
// updating, rolling back or deleting the Deployments this system manages. It loads when first shown, on
// its refresh button, on a change of namespace and after its own successful changes; the newest load wins.
class KubernetesClusterScreen : public QWidget {
    Q_OBJECT

public:
    KubernetesClusterScreen(ApiClient* client, Json cluster, bool isAdmin, QWidget* parent = nullptr);

    void refresh();
    // Chooses a namespace (none: all namespaces) and loads it, as the namespace choice does.
    void chooseNamespace(std::optional<QString> ns);
    std::optional<QString> chosenNamespace() const { return chosen_; }
    // From the last overview shown.
    QStringList namespaces() const { return namespaces_; }
    QStringList gpuResources() const { return gpuResources_; }
    // The chosen namespace, else "default" when the cluster has it, else the first namespace.
    QString preferredNamespace() const;
    QComboBox* namespaceChoice() const { return namespaceChoice_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QCoro::Task<void> load();
    void setBody(QWidget* body);
    QWidget* overviewView(const Json& overview);
    QWidget* section(const QString& title, const QList<QWidget*>& rows, bool open, QWidget* parent);
    QWidget* nodeRow(const Json& node, QWidget* parent);
    QWidget* deploymentRow(const Json& deployment, QWidget* parent);
    QWidget* podRow(const Json& pod, QWidget* parent);
    QWidget* eventRow(const Json& event, QWidget* parent);
    QCoro::Task<void> deploy(std::optional<Json> existing);
    QCoro::Task<void> deployOllama();
    QCoro::Task<void> history(Json deployment);
    QCoro::Task<void> logs(QString ns, QString pod);
    QCoro::Task<void> deleteWorkload(Json deployment);
    void openHelm();

    ApiClient* client_;
    Json cluster_;
    bool isAdmin_;
    std::optional<QString> id_;
    QString idFailure_;
    QString name_;
    bool started_ = false;
    std::optional<QString> chosen_;
    QStringList namespaces_;
    QStringList gpuResources_;
    LoadSlot slot_{LoadWinner::NewestStarted};
    QVBoxLayout* bodyLayout_;
    QWidget* body_ = nullptr;
    QPointer<QComboBox> namespaceChoice_;
};
