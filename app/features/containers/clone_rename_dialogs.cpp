#include "features/containers/clone_rename_dialogs.h"

#include "api/api_client.h"
#include "theme/app_text.h"
#include "theme/app_theme.h"
#include "widgets/show_dialog.h"
#include "widgets/text_field.h"

#include <QLabel>
#include <QLineEdit>
#include <memory>

ContainerNameDialog::ContainerNameDialog(
    Kind kind, ApiClient* client, QString containerId, QString currentName, QString serverId, QWidget* parent)
    : FormDialog(kind == Kind::Clone ? QStringLiteral("Clone container") : QStringLiteral("Rename container"),
        kind == Kind::Clone ? QStringLiteral("Clone") : QStringLiteral("Rename"),
        kind == Kind::Clone ? QStringLiteral("Failed to clone container: ")
                            : QStringLiteral("Failed to rename container: "),
        400, parent)
    , kind_(kind)
    , client_(client)
    , containerId_(std::move(containerId))
    , serverId_(std::move(serverId))
{
    if (kind_ == Kind::Clone) {
        auto* note = AppText::label(QStringLiteral("Duplicates this container's configuration into a new, not-started "
                                                   "container. Data in volumes is not copied."),
            AppText::bodySmall().withColor(AppTheme::current().colors.onSurfaceVariant));
        note->setWordWrap(true);
        addField(note);
    }
    name_ = new TextField(kind_ == Kind::Clone ? QStringLiteral("New container name") : QStringLiteral("New name"));
    name_->edit()->setText(kind_ == Kind::Clone ? currentName + QStringLiteral("-clone") : currentName);
    addField(name_);
    submitOnEnter(name_->edit());
    name_->setFocus();
}

bool ContainerNameDialog::validate()
{
    return !name_->text().trimmed().isEmpty();
}

QCoro::Task<void> ContainerNameDialog::request()
{
    const QString name = name_->text().trimmed();
    // GCC 12 miscompiles co_await inside a conditional expression.
    ContainerOpResult result;
    if (kind_ == Kind::Clone)
        result = co_await client_->cloneContainer(serverId_, containerId_, name);
    else
        result = co_await client_->renameContainer(serverId_, containerId_, name);
    if (result.success)
        newContainerId_ = result.containerId;
    else
        refuse(result.error.value_or(kind_ == Kind::Clone ? QStringLiteral("Failed to clone container")
                                                          : QStringLiteral("Failed to rename container")));
}

namespace clone_rename_dialogs {
namespace {

// Shows the dialog and gives its outcome with what it made, read as it is accepted.
QCoro::Task<std::pair<int, std::optional<QString>>> run(ContainerNameDialog* dialog)
{
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto made = std::make_shared<std::optional<QString>>();
    // Connected before the wait's own connection, so it runs first.
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, made] { *made = dialog->newContainerId(); });
    const int result = co_await showDialog(dialog);
    co_return std::pair{result, *made};
}

} // namespace
} // namespace clone_rename_dialogs

QCoro::Task<std::optional<QString>> showCloneContainerDialog(
    QWidget* context, ApiClient* client, QString containerId, QString currentName, QString serverId)
{
    auto* dialog = new ContainerNameDialog(ContainerNameDialog::Kind::Clone, client, std::move(containerId),
        std::move(currentName), std::move(serverId), context);
    const auto [result, made] = co_await clone_rename_dialogs::run(dialog);
    if (result != QDialog::Accepted)
        co_return std::nullopt;
    co_return made;
}

QCoro::Task<std::optional<bool>> showRenameContainerDialog(
    QWidget* context, ApiClient* client, QString containerId, QString currentName, QString serverId)
{
    auto* dialog = new ContainerNameDialog(ContainerNameDialog::Kind::Rename, client, std::move(containerId),
        std::move(currentName), std::move(serverId), context);
    const auto [result, made] = co_await clone_rename_dialogs::run(dialog);
    if (result == QDialog::Accepted)
        co_return true;
    if (result == FormDialog::Cancelled)
        co_return false;
    co_return std::nullopt;
}
