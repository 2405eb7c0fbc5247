#pragma once
#include "models/json.h"
#include "widgets/load_slot.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

class ApiClient;
class HelmInstallDialog;
class QComboBox;
class QLabel;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

// The Helm releases of one cluster, one namespace at a time. Administrators also see a release's
// history with rollback, uninstall it, and install or upgrade a release from a chart archive after
// a dry run they review.
class HelmReleasesScreen : public QWidget {
    Q_OBJECT

public:
    // Charts above this many bytes (8 MiB) are refused before anything is sent.
    static constexpr qint64 maxChartBytes = 8 * 1024 * 1024;

    HelmReleasesScreen(ApiClient* client, QString clusterId, QString clusterName, QStringList namespaces,
        QString startingNamespace, bool isAdmin, QWidget* parent = nullptr);

    QString currentNamespace() const { return namespace_; }
    // One row per release shown, in reply order.
    QList<QWidget*> rows() const;
    // The loading, empty or failure text in place of the list; empty while rows are shown.
    QString message() const;

private:
    // Starts a new load of `namespace_`; only the newest load's answer is shown.
    void refresh();
    QCoro::Task<void> load();
    void showReleases(const QList<Json>& releases);
    void showMessage(const QString& text);
    void chooseNamespace(int index);
    QCoro::Task<void> uninstall(Json release);
    QCoro::Task<void> history(Json release);
    QCoro::Task<void> install();
    QCoro::Task<void> chooseChart(QPointer<HelmInstallDialog> dialog);
    QCoro::Task<void> review(QPointer<HelmInstallDialog> dialog);

    ApiClient* client_;
    QString clusterId_;
    QString clusterName_;
    QString namespace_;
    bool isAdmin_;
    LoadSlot slot_;
    QComboBox* namespaceChoice_;
    QStackedWidget* body_;
    QLabel* message_;
    QWidget* list_;
    QVBoxLayout* rowsLayout_;
};
