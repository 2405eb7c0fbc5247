/*
 * Edits a container's restart policy through a FormDialog. A combo box lists the policies with
 * their API names as item data, and setPolicy keeps the combo, policy_ and the retry field's
 * visibility in step. validate sets the retry count to send, and request sends the policy and the
 * count in one API call.
 */
#include "features/containers/restart_policy_dialog.h"

#include "api/containers_api.h"
#include "features/containers/container_config_form.h"
#include "theme/app_text.h"
#include "widgets/field_checks.h"
#include "widgets/show_dialog.h"
#include "widgets/text_field.h"

#include <QComboBox>
#include <QLabel>
#include <QVBoxLayout>

RestartPolicyDialog::RestartPolicyDialog(
    ApiClient* client, QString containerId, qint64 maxRetryCount, QString policyName, QString serverId, QWidget* parent)
    : FormDialog(QStringLiteral("Restart policy"), QStringLiteral("Save"),
        QStringLiteral("Failed to update restart policy: "), 400, parent)
    , client_(client)
    , containerId_(std::move(containerId))
    , serverId_(std::move(serverId))
{
    // The label and the combo share one container widget, so the form treats them as a single
    // field with tight spacing.
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    auto* label = AppText::label(QStringLiteral("Restart policy"), AppText::bodySmall(), box);
    selector_ = new QComboBox(box);
    selector_->setObjectName(QStringLiteral("restartPolicy"));
    selector_->setAccessibleName(QStringLiteral("Restart policy"));
    for (const auto& [name, text] : restartPolicyLabels())
        selector_->addItem(text, name);
    // Making the combo the label's buddy links the two for keyboard focus and accessibility.
    label->setBuddy(selector_);
    layout->addWidget(label);
    layout->addWidget(selector_);
    addField(box);
    maxRetry_ = new TextField(QStringLiteral("Max retry count (0 = unlimited)"));
    // The input wraps the retry field and shows the current retry value as a count.
    maxRetryInput_ = std::make_unique<ContainerLimitInput>(maxRetry_, ContainerLimitInput::Unit::Count, maxRetryCount);
    addField(maxRetry_);
    // activated fires only on a user's choice, so the setCurrentIndex call inside setPolicy does
    // not loop back here.
    connect(selector_, &QComboBox::activated, this,
        [this](int index) { setPolicy(index < 0 ? QStringLiteral("no") : selector_->itemData(index).toString()); });
    // This has to run after maxRetry_ exists, because setPolicy changes its visibility.
    setPolicy(policyName);
    selector_->setFocus();
}

RestartPolicyDialog::~RestartPolicyDialog() = default;

void RestartPolicyDialog::setPolicy(const QString& policy)
{
    int index = selector_->findData(policy);
    if (index < 0)
        index = 0; // a policy outside the four opens as "no"
    selector_->setCurrentIndex(index);
    policy_ = selector_->itemData(index).toString();
    // The retry field is shown only for on-failure; hiding or showing it changes the dialog's
    // height, so the dialog is refitted to its content.
    maxRetry_->setVisible(policy_ == QLatin1String("on-failure"));
    refitDialogToContent(this);
}

bool RestartPolicyDialog::validate()
{
    // The count is reset on every call, so any policy other than on-failure sends zero retries.
    retries_ = 0;
    if (policy_ != QLatin1String("on-failure")) {
        // Clears any error left on the now hidden field by an earlier on-failure attempt.
        maxRetry_->setError(std::nullopt);
        return true;
    }
    const std::optional<qint64> retries = maxRetryInput_->read();
    // A failed read still leaves 0 in retries_, and the check below then reports the field.
    retries_ = retries.value_or(0);
    FieldChecks checks;
    checks.note(retries.has_value(), maxRetry_, maxRetry_->edit());
    return checks.done();
}

QCoro::Task<FormDialog::Reply> RestartPolicyDialog::request()
{
    // Sends the policy name taken from the combo's item data together with the count set by
    // validate.
    const ContainerOpResult result = co_await client_->updateRestartPolicy(serverId_, containerId_, policy_, retries_);
    if (!result.success)
        co_return Reply::refused(result.error.value_or(QStringLiteral("Failed to update restart policy")));
    co_return Reply{};
}

QCoro::Task<std::optional<bool>> showRestartPolicyDialog(QWidget* context, ApiClient* client, QString containerId,
    qint64 maxRetryCount, QString policyName, QString serverId)
{
    auto* dialog = new RestartPolicyDialog(
        client, std::move(containerId), maxRetryCount, std::move(policyName), std::move(serverId), context);
    auto showing = FormDialog::showForOutcome(dialog);
    co_return co_await std::move(showing);
}
