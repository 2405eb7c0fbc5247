#pragma once
#include "models/container.h"
#include "widgets/show_dialog.h"

#include <QCoroTask>
#include <QDialog>
#include <QStringList>
#include <optional>

class ApiClient;
class ContainerConfigForm;
class QComboBox;

// Settings of an existing container that a ContainerConfig cannot carry, so that recreating the
// container drops them. The recreate sheet names them above its form.
struct RecreateLosses {
    QStringList labels;     // "key=value"
    QStringList bindMounts; // "host path → container path", " (read-only)" when so

    bool isEmpty() const { return labels.isEmpty() && bindMounts.isEmpty(); }
    // The labels of an inspection and the mounts without a volume name (bind mounts) of a container.
    static RecreateLosses of(const ContainerDetail& detail, const QList<ContainerMountInfo>& mounts);
};

// The bottom sheet that creates a container on a server (chosen in the sheet unless the caller names
// one) or recreates an existing one from an edited configuration. It closes only on success, with the
// id the control plane names, if any; failures stay in the form as red text. While the request runs,
// "Cancel", Esc and the window's close button wait for its answer.
class ContainerSheet : public QDialog {
    Q_OBJECT

public:
    struct Create {
        std::optional<QString> serverId;
        std::optional<QString> serverName;
        std::optional<QString> initialImage;
    };
    struct Recreate {
        QString serverId;
        QString containerId;
        ContainerConfig initial;
        RecreateLosses losses;
    };

    ContainerSheet(ApiClient* client, Create create, QWidget* parent = nullptr);
    ContainerSheet(ApiClient* client, Recreate recreate, QWidget* parent = nullptr);

    ContainerConfigForm* form() const { return form_; }
    QComboBox* serverSelector() const { return servers_; }
    // The id of the container that a successful request made, if the answer named one.
    std::optional<QString> containerId() const { return containerId_; }

private:
    void build(std::optional<ContainerConfig> initial, QWidget* header, const QString& title,
        const QString& submitLabel, std::optional<QString> serverId, std::optional<QString> currentContainerId);
    QCoro::Task<void> loadServers();
    QCoro::Task<void> submit(ContainerConfig config);
    void setBusy(bool busy);

    ApiClient* client_;
    bool recreating_;
    std::optional<QString> serverId_;
    QString recreateId_;
    bool busy_ = false;
    DialogHold open_;
    std::optional<QString> containerId_;
    ContainerConfigForm* form_ = nullptr;
    QComboBox* servers_ = nullptr;
};

// Opens the create sheet over `context`; completes with the new container's id after a successful create
// (empty when the answer named none: the container exists all the same, and the caller reloads), or none
// when the sheet was cancelled or dismissed.
QCoro::Task<std::optional<QString>> showCreateContainerDialog(QWidget* context, ApiClient* client,
    std::optional<QString> serverId = {}, std::optional<QString> serverName = {},
    std::optional<QString> initialImage = {});

// Opens the recreate sheet for a container with `initial` as the form's values; `losses` are the
// settings the configuration cannot carry, stated above the form. Completes as showCreateContainerDialog.
QCoro::Task<std::optional<QString>> showRecreateContainerDialog(QWidget* context, ApiClient* client,
    QString containerId, ContainerConfig initial, QString serverId, RecreateLosses losses = {});
