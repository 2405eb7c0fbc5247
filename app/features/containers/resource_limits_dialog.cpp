/*
 * Edits four resource limits of one container through a FormDialog. The constructor builds a text
 * field per limit and wraps it in a ContainerLimitInput with its unit and current value. validate
 * reads all four into limits_, and request sends them in one API call. showResourceLimitsDialog
 * creates the dialog on the heap under the given context and awaits its outcome.
 */
#include "features/containers/resource_limits_dialog.h"

#include "api/containers_api.h"
#include "theme/app_text.h"
#include "widgets/field_checks.h"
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
    // Fields are added in call order, so the form lists CPU, memory limit, reservation and
    // processes from top to bottom; a null hint leaves the field without a placeholder.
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
    // Focus starts on the first field.
    cpu_->field()->setFocus();
}

ResourceLimitsDialog::~ResourceLimitsDialog() = default;

bool ResourceLimitsDialog::validate()
{
    // Each field shows its own message as it is read.
    FieldChecks checks;
    // Each read records its result against the field and its edit line, whether it succeeded or
    // failed.
    const auto read = [&checks](const ContainerLimitInput& input) {
        const std::optional<qint64> value = input.read();
        checks.note(value.has_value(), input.field(), input.field()->edit());
        return value;
    };
    // All four fields are read before any check, so one bad field does not hide the messages of
    // the others.
    const std::optional<qint64> cpu = read(*cpu_);
    const std::optional<qint64> memory = read(*memLimit_);
    const std::optional<qint64> reservation = read(*memReservation_);
    const std::optional<qint64> pids = read(*pids_);
    // The optionals are tested along with the checks, so the dereferences below only ever see four
    // real values.
    if (!checks.done() || !cpu || !memory || !reservation || !pids)
        return false;
    // limits_ keeps the values for request(), which sends whatever validate stored last.
    limits_ = ResourceLimits{*cpu, *memory, *reservation, *pids};
    return true;
}

QCoro::Task<FormDialog::Reply> ResourceLimitsDialog::request()
{
    const ContainerOpResult result = co_await client_->updateResourceLimits(serverId_, containerId_, limits_);
    // The server's error text is shown when there is one, otherwise a fixed message.
    if (!result.success)
        co_return Reply::refused(result.error.value_or(QStringLiteral("Failed to update limits")));
    co_return Reply{};
}

QCoro::Task<std::optional<bool>> showResourceLimitsDialog(QWidget* context, ApiClient* client, QString containerId,
    qint64 memoryLimitBytes, qint64 memoryReservationBytes, qint64 nanoCpus, qint64 pidsLimit, QString serverId)
{
    auto* dialog = new ResourceLimitsDialog(client, std::move(containerId), memoryLimitBytes, memoryReservationBytes,
        nanoCpus, pidsLimit, std::move(serverId), context);
    // The outcome is passed through unchanged, so it carries the meanings documented on this
    // function.
    auto showing = FormDialog::showForOutcome(dialog);
    co_return co_await std::move(showing);
}
