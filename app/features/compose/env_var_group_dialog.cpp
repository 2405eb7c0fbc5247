/*
 * Builds a form with a name field, an environment box and a variable editor, each filled from the
 * given group or from empty defaults when there is none. validate rejects a blank name. request
 * reads the form and calls either update, with the group's id, or create. Either branch awaits the
 * call before returning an empty Reply.
 */
#include "features/compose/env_var_group_dialog.h"

#include "api/compose_api.h"
#include "features/compose/deploy_environments.h"
#include "features/compose/env_variable_editor.h"
#include "widgets/column_scroll_area.h"
#include "widgets/field_checks.h"
#include "widgets/text_field.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

EnvVarGroupDialog::EnvVarGroupDialog(ApiClient* client, std::optional<EnvVarGroup> group, QWidget* parent)
    : FormDialog(group ? QStringLiteral("Edit variable group") : QStringLiteral("New variable group"),
        QStringLiteral("Save"), QStringLiteral("Failed to save: "), 460, parent)
    , client_(client)
    , group_(std::move(group))
{
    name_ = new TextField(QStringLiteral("Name"));
    name_->edit()->setPlaceholderText(QStringLiteral("e.g. Production database"));
    // A new group starts with an empty name.
    name_->edit()->setText(group_ ? group_->name : QString());
    addField(name_);

    auto* envBox = new QWidget;
    auto* envLayout = new QVBoxLayout(envBox);
    envLayout->setContentsMargins(0, 0, 0, 0);
    envLayout->setSpacing(4);
    auto* envLabel = new QLabel(QStringLiteral("Environment"), envBox);
    environment_ = new QComboBox(envBox);
    environment_->setAccessibleName(QStringLiteral("Environment"));
    envLabel->setBuddy(environment_);
    for (const auto& [value, label] : deployEnvironments())
        environment_->addItem(label, value);
    // A new group defaults to development. An edited group keeps its stored value, which is
    // matched against the item data, not the label.
    const QString current = group_ ? group_->environment : QStringLiteral("development");
    int at = environment_->findData(current);
    if (at < 0) {
        // Another environment stays as it is unless one of the four is chosen.
        environment_->addItem(current, current);
        // Example: a stored "qa" that is not among the listed environments is appended with "qa"
        // as both label and data and then selected, so saving without touching the box sends "qa"
        // unchanged.
        at = environment_->count() - 1;
    }
    environment_->setCurrentIndex(at);
    envLayout->addWidget(envLabel);
    envLayout->addWidget(environment_);
    addField(envBox);

    editor_ = new EnvVariableEditor(group_ ? group_->variables : QList<EnvVariable>{});
    QScrollArea* scroll = columnScrollArea(nullptr, editor_);
    // The height stays between 160 and 360 px, so a long variable list scrolls inside the dialog
    // and does not keep growing it.
    scroll->setMinimumHeight(160);
    scroll->setMaximumHeight(360);
    addField(scroll);
}

bool EnvVarGroupDialog::validate()
{
    FieldChecks checks;
    checks.check(
        name_, name_->text().trimmed().isEmpty() ? std::optional(QStringLiteral("Name is required.")) : std::nullopt);
    return checks.done();
}

QCoro::Task<FormDialog::Reply> EnvVarGroupDialog::request()
{
    // All values are read before the first co_await, so the call sends what the form held when it
    // was submitted.
    const QString name = name_->text().trimmed();
    QList<EnvVariable> variables = editor_ ? editor_->currentVariables() : QList<EnvVariable>{};
    QString environment = environment_->currentData().toString();
    // Having a group means editing it, so its id picks the update call; without a group a new one
    // is created.
    if (group_) {
        QString id = group_->id;
        auto task = client_->updateEnvVarGroup(id, name, environment, variables);
        co_await std::move(task);
    } else {
        auto task = client_->createEnvVarGroup(name, environment, variables);
        co_await std::move(task);
    }
    // This line is reached only after the awaited call has completed.
    co_return Reply{};
}
