#pragma once
#include <QString>
#include <QStringList>
#include <QWidget>

class ApiClient;

// The Helm releases of one cluster, one namespace at a time.
class HelmReleasesScreen : public QWidget {
    Q_OBJECT

public:
    HelmReleasesScreen(ApiClient* client, QString clusterId, QString clusterName, QStringList namespaces,
                       QString startingNamespace, bool isAdmin, QWidget* parent = nullptr);

private:
    ApiClient* client_;
    QString clusterId_;
    QString clusterName_;
    QStringList namespaces_;
    QString namespace_;
    bool isAdmin_;
};
