#pragma once
#include "features/kubernetes/helm_install_dialog.h"
#include "models/json.h"
#include "widgets/load_slot.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <optional>

class ApiClient;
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
    // The install dialog's request: the dry run, its review over the dialog, and the install.
    static QCoro::Task<FormDialog::Reply> apply(
        QPointer<HelmReleasesScreen> page, QPointer<HelmInstallDialog> dialog, HelmInstallDialog::Inputs inputs);

    ApiClient* client_;
    QString clusterId_;
    QString clusterName_;
    QString namespace_;
    bool isAdmin_;
    LoadSlot slot_{LoadWinner::NewestStarted};
    QComboBox* namespaceChoice_;
    QStackedWidget* body_;
    QLabel* message_;
    QWidget* list_;
    QVBoxLayout* rowsLayout_;
    // The names of the releases of `namespace_` shown now; none while no list is shown (loading, failed).
    std::optional<QStringList> releaseNames_;
};
