#pragma once
#include "models/json.h"
#include "widgets/load_slot.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>

class ApiClient;
class QToolButton;
class QVBoxLayout;
class ProgressSpinner;

// The Kubernetes module page: the clusters the control plane knows. Every user opens a cluster's page;
// administrators connect an existing cluster, create a local one and disconnect or delete clusters.
// Its first load starts when it is built (the shell builds every module page when it opens), then it
// loads on its refresh button and after its own successful changes.
class KubernetesScreen : public QWidget {
    Q_OBJECT

public:
    KubernetesScreen(ApiClient* client, bool isAdmin, QWidget* parent = nullptr);

    void refresh();
    bool isCreating() const { return creating_; }

private:
    QCoro::Task<void> load();
    QCoro::Task<void> add();
    QCoro::Task<void> createLocal();
    QCoro::Task<void> remove(Json cluster);
    void openCluster(const Json& cluster);
    void setBody(QWidget* body);
    void showClusters(const QList<Json>& clusters);
    QWidget* clusterRow(int index, QWidget* parent);
    void setCreating(bool creating);

    ApiClient* client_;
    bool isAdmin_;
    bool creating_ = false;
    LoadSlot slot_{LoadWinner::NewestStarted};
    QList<Json> clusters_;
    QVBoxLayout* bodyLayout_;
    QWidget* body_ = nullptr;
    QToolButton* addButton_ = nullptr;
    ProgressSpinner* spinner_;
    QList<QPointer<QWidget>> addControls_;
};
