#include "features/containers/resource_limits_dialog.h"

#include "api/containers_api.h"
#include "theme/app_text.h"
#include "widgets/show_dialog.h"
#include "widgets/text_field.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

ResourceLimitsDialog::ResourceLimitsDialog(ApiClient* client, QString containerId, qint64 memoryLimitBytes,
    qint64 memoryReservationBytes, qint64 nanoCpus, qint64 pidsLimit, QString serverId, QWidget* parent)
    : FormDialog(QStringLiteral("Resource limits"), QStringLiteral("Save"), QStringLiteral("Failed to update limits: "),
        400, parent)
    , client_(client)
    , containerId_(std::move(containerId))
    , serverId_(std::move(serverId))
{
    using Unit = ContainerLimitInput::Unit;
    auto field = [this](const char* label, const char* hint) {
        auto* f = new TextField(QString::fromLatin1(label));
        if (hint)
            f->edit()->setPlaceholderText(QString::fromLatin1(hint));
        addField(f);
        return f;
    };
    cpu_ = std::make_unique<ContainerLimitInput>(
        field("CPU limit, in cores (blank = unlimited)", "e.g. 1.5"), Unit::Cores, nanoCpus);
    memLimit_ = std::make_unique<ContainerLimitInput>(
        field("Memory limit, in MB (blank = unlimited)", nullptr), Unit::Megabytes, memoryLimitBytes);
    memReservation_ = std::make_unique<ContainerLimitInput>(
        field("Memory reservation, in MB (blank = none)", "Soft limit, only enforced under host pressure"),
        Unit::Megabytes, memoryReservationBytes);
    pids_ = std::make_unique<ContainerLimitInput>(
        field("Process limit (blank = unlimited)", nullptr), Unit::Count, pidsLimit);
    cpu_->field()->setFocus();
}

ResourceLimitsDialog::~ResourceLimitsDialog() = default;

bool ResourceLimitsDialog::validate()
{
    const std::optional<qint64> cpu = cpu_->read();
    const std::optional<qint64> memory = memLimit_->read();
    const std::optional<qint64> reservation = memReservation_->read();
    const std::optional<qint64> pids = pids_->read();
    if (!cpu || !memory || !reservation || !pids) {
        for (const auto* input : {cpu_.get(), memLimit_.get(), memReservation_.get(), pids_.get()})
            if (input->field()->error()) {
                input->field()->setFocus();
                break;
            }
        return false;
    }
    limits_ = ResourceLimits{*cpu, *memory, *reservation, *pids};
    return true;
}

QCoro::Task<FormDialog::Reply> ResourceLimitsDialog::request()
{
    const ContainerOpResult result = co_await client_->updateResourceLimits(serverId_, containerId_, limits_);
    if (!result.success)
        co_return Reply::refused(result.error.value_or(QStringLiteral("Failed to update limits")));
    co_return Reply{};
}

QCoro::Task<std::optional<bool>> showResourceLimitsDialog(QWidget* context, ApiClient* client, QString containerId,
    qint64 memoryLimitBytes, qint64 memoryReservationBytes, qint64 nanoCpus, qint64 pidsLimit, QString serverId)
{
    auto* dialog = new ResourceLimitsDialog(client, std::move(containerId), memoryLimitBytes, memoryReservationBytes,
        nanoCpus, pidsLimit, std::move(serverId), context);
    auto showing = FormDialog::showForOutcome(dialog);
    co_return co_await std::move(showing);
}
