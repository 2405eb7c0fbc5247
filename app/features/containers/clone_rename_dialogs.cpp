/*
 * One name dialog serves two container operations, plus the two functions that open it. The
 * constructor picks the title, button text and error prefix by Kind and pre-fills the name.
 * validate blocks a blank name. request sends the trimmed name through the ApiClient and turns the
 * result into a Reply whose answer carries any container id; newContainerId reads that id back.
 * Each show function creates the dialog, waits on it through run, and reduces the outcome to what
 * its caller needs.
 */
#include "features/containers/clone_rename_dialogs.h"

#include "api/containers_api.h"
#include "theme/app_text.h"
#include "theme/app_theme.h"
#include "widgets/field_checks.h"
#include "widgets/show_dialog.h"
#include "widgets/text_field.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>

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
    // A clone starts from the current name with a suffix, so "web" is offered as "web-clone"; a
    // rename starts from the name unchanged.
    name_->edit()->setText(kind_ == Kind::Clone ? currentName + QStringLiteral("-clone") : currentName);
    addField(name_);
    name_->setFocus();
}

bool ContainerNameDialog::validate()
{
    // Nothing is said of a blank name; the field takes the focus.
    FieldChecks checks;
    checks.note(!name_->text().trimmed().isEmpty(), name_, name_->edit());
    return checks.done();
}

QCoro::Task<FormDialog::Reply> ContainerNameDialog::request()
{
    // Trimmed the same way validate tests it, so the name sent never has spaces at either end.
    const QString name = name_->text().trimmed();
    const bool clone = kind_ == Kind::Clone;
    const QString fallback
        = clone ? QStringLiteral("Failed to clone container") : QStringLiteral("Failed to rename container");
    // GCC 12 miscompiles co_await inside a conditional expression.
    ContainerOpResult result;
    if (clone)
        result = co_await client_->cloneContainer(serverId_, containerId_, name);
    else
        result = co_await client_->renameContainer(serverId_, containerId_, name);
    // A refusal shows the server's error when one was given, otherwise the fixed fallback text.
    if (!result.success)
        co_return Reply::refused(result.error.value_or(fallback));
    // The clone's id travels back as the answer; none when the answer named no container.
    co_return Reply{result.containerId ? QVariant(*result.containerId) : QVariant(), std::nullopt};
}

std::optional<QString> ContainerNameDialog::newContainerId() const
{
    // An invalid answer, which request produces when the result carries no container id, yields
    // none.
    return answer().isValid() ? std::optional(answer().toString()) : std::nullopt;
}

namespace clone_rename_dialogs {
namespace {

// Shows the dialog and gives its outcome with what it made.
QCoro::Task<std::pair<int, std::optional<QString>>> run(ContainerNameDialog* dialog)
{
    // The dialog deletes itself once closed, so the QPointer is checked before the id is read; a
    // dialog already gone gives none.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<ContainerNameDialog> alive(dialog);
    const int result = co_await showDialog(dialog);
    co_return std::pair{result, alive ? alive->newContainerId() : std::nullopt};
}

} // namespace
} // namespace clone_rename_dialogs

QCoro::Task<std::optional<QString>> showCloneContainerDialog(
    QWidget* context, ApiClient* client, QString containerId, QString currentName, QString serverId)
{
    auto* dialog = new ContainerNameDialog(ContainerNameDialog::Kind::Clone, client, std::move(containerId),
        std::move(currentName), std::move(serverId), context);
    const auto [result, made] = co_await clone_rename_dialogs::run(dialog);
    // Only an accepted dialog passes its id on; any other outcome gives none, even if an id was
    // read.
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
    // The id read by run is not used for a rename; the outcome code alone decides the answer.
    co_return FormDialog::savedOrCancelled(result);
}
