#pragma once
#include "widgets/form_dialog.h"

#include <QCoroTask>
#include <optional>

class ApiClient;
class TextField;

// Asks for one new name for a container and sends it: a copy of the container's configuration under
// that name (clone), or the container's new name (rename). Spaces around the name are not sent; a
// blank name sends nothing.
class ContainerNameDialog : public FormDialog {
    Q_OBJECT

public:
    enum class Kind { Clone, Rename };

    ContainerNameDialog(Kind kind, ApiClient* client, QString containerId, QString currentName, QString serverId,
        QWidget* parent = nullptr);

    TextField* nameField() const { return name_; }
    // The clone's id from a successful answer, if it named one.
    std::optional<QString> newContainerId() const;

protected:
    bool validate() override;
    QCoro::Task<Reply> request() override;

private:
    Kind kind_;
    ApiClient* client_;
    QString containerId_;
    QString serverId_;
    TextField* name_;
};

// The clone's container id, or none when cancelled, dismissed, or the answer named no container.
QCoro::Task<std::optional<QString>> showCloneContainerDialog(
    QWidget* context, ApiClient* client, QString containerId, QString currentName, QString serverId);
// True after a rename, false after "Cancel", none when dismissed.
QCoro::Task<std::optional<bool>> showRenameContainerDialog(
    QWidget* context, ApiClient* client, QString containerId, QString currentName, QString serverId);
