/*
 * Builds a scrolling form for a container's settings: image, name, command, environment, port and
 * volume rows, restart policy and resource limits, filled in from an optional initial
 * ContainerConfig. Rows can be added and removed at run time and are tracked in env_, ports_ and
 * volumes_. configuration() reads everything back through FieldChecks, marks bad fields, and
 * returns nothing until every check passes. When focus leaves a port row's host port field, an
 * asynchronous conflict check runs against the server; it uses alive_ and per-row tickets to drop
 * answers for a deleted form, a removed row or an older check. The owner supplies the onSubmit,
 * onCancel and checkHeader callbacks and calls setBusy and setError.
 */
#include "features/containers/container_config_form.h"
#include "widgets/selectable_text.h"

#include "api/containers_api.h"
#include "api/run_detached.h"
#include "theme/app_icons.h"
#include "theme/app_text.h"
#include "theme/app_theme.h"
#include "widgets/busy_button.h"
#include "widgets/field_checks.h"
#include "widgets/message_room.h"
#include "widgets/reveal.h"
#include "widgets/text_field.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace container_config_form {
namespace {

const QColor warningColor = QColor::fromRgba(0xFFE0A93B);
const QColor errorColor = QColor::fromRgba(0xFFF0625A);

// Makes a flat icon button whose tooltip also serves as its accessible name.
QToolButton* iconButton(const char* icon, const QString& tip, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setIcon(AppIcons::icon(AppIcons::Ref(icon), AppTheme::current().colors.onSurfaceVariant));
    button->setIconSize(QSize(20, 20));
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setAutoRaise(true);
    return button;
}

QLineEdit* lineEdit(const QString& hint, const QString& text, QWidget* parent)
{
    // The placeholder text also serves as the accessible name, since these edits have no label of
    // their own.
    auto* edit = new QLineEdit(text, parent);
    edit->setPlaceholderText(hint);
    edit->setAccessibleName(hint);
    return edit;
}

QLabel* heading(const QString& text, QWidget* parent)
{
    return AppText::label(text, AppText::titleMedium(), parent);
}

// A port number between `lowest` and 65535; none for anything else.
std::optional<qint64> portNumber(const QString& text, qint64 lowest)
{
    bool ok = false;
    // The text is trimmed and read in base 10. Example with lowest 1: "8080" gives 8080, while
    // "0", "70000", "abc" and "" give none. The host port check passes lowest 0, so "0" is
    // accepted there.
    const qint64 value = text.trimmed().toLongLong(&ok, 10);
    if (!ok || value < lowest || value > 65535)
        return std::nullopt;
    return value;
}

} // namespace
} // namespace container_config_form

const QList<std::pair<QString, QString>>& restartPolicyLabels()
{
    // Each pair is (value sent, label shown). The list order is the combo box order, and setPolicy
    // falls back to index 0, "no".
    static const QList<std::pair<QString, QString>> labels{{QStringLiteral("no"), QStringLiteral("No")},
        {QStringLiteral("on-failure"), QStringLiteral("On failure")},
        {QStringLiteral("always"), QStringLiteral("Always")},
        {QStringLiteral("unless-stopped"), QStringLiteral("Unless stopped")}};
    return labels;
}

// ---- one port row

ContainerPortRow::ContainerPortRow(const ContainerPortSpec& opening, QWidget* parent)
    : QWidget(parent)
{
    using namespace container_config_form;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    auto* fields = new QHBoxLayout;
    fields->setSpacing(8);
    containerPort_ = lineEdit(QStringLiteral("Container port"),
        opening.containerPort ? QString::number(opening.containerPort) : QString(), this);
    containerPort_->setInputMethodHints(Qt::ImhDigitsOnly);
    hostPort_ = lineEdit(
        QStringLiteral("Host port (optional)"), opening.hostPort ? QString::number(opening.hostPort) : QString(), this);
    hostPort_->setInputMethodHints(Qt::ImhDigitsOnly);
    protocol_ = new QComboBox(this);
    protocol_->setAccessibleName(QStringLiteral("Protocol"));
    protocol_->addItem(QStringLiteral("TCP"), QStringLiteral("tcp"));
    protocol_->addItem(QStringLiteral("UDP"), QStringLiteral("udp"));
    // A port spec without a protocol reads as TCP.
    const QString protocol = opening.protocol.isEmpty() ? QStringLiteral("tcp") : opening.protocol;
    int index = protocol_->findData(protocol);
    if (index < 0) {
        // Sent back unchanged: the control plane judges it.
        protocol_->addItem(protocol, protocol);
        index = protocol_->count() - 1;
    }
    protocol_->setCurrentIndex(index);
    remove_ = iconButton("close", QStringLiteral("Remove"), this);
    fields->addWidget(containerPort_, 2);
    fields->addWidget(hostPort_, 2);
    fields->addWidget(protocol_, 1);
    fields->addWidget(remove_);
    layout->addLayout(fields);

    // The warning icon and text share one row; warning() takes that row's visibility, not the
    // label's, as the sign that a warning is set.
    auto* warningRow = new QWidget(this);
    warningRow->setObjectName(QStringLiteral("portWarning"));
    auto* warningLayout = new QHBoxLayout(warningRow);
    warningLayout->setContentsMargins(4, 0, 0, 0);
    warningLayout->setSpacing(6);
    auto* sign = new QLabel(warningRow);
    sign->setPixmap(AppIcons::pixmap(AppIcons::Ref("warning"), warningColor, 16, devicePixelRatioF()));
    warning_ = AppText::label(QString(), AppText::bodySmall().withColor(warningColor), warningRow);
    warning_->setWordWrap(true);
    warningLayout->addWidget(sign);
    warningLayout->addWidget(warning_, 1);
    warningRow->hide();
    layout->addWidget(warningRow);

    error_ = AppText::label(QString(), AppText::bodySmall().withColor(errorColor), this);
    error_->setObjectName(QStringLiteral("portError"));
    error_->setWordWrap(true);
    error_->hide();
    layout->addWidget(error_);
}

QString ContainerPortRow::protocol() const
{
    return protocol_->currentData().toString();
}

std::optional<QString> ContainerPortRow::warning() const
{
    // isHidden reflects an explicit hide rather than being on screen, so this holds even before
    // the form is shown.
    if (warning_->parentWidget()->isHidden())
        return std::nullopt;
    return warning_->text();
}

void ContainerPortRow::setWarning(const std::optional<QString>& text)
{
    warning_->setText(text.value_or(QString()));
    warning_->parentWidget()->setVisible(text.has_value());
}

void ContainerPortRow::setError(const std::optional<QString>& text)
{
    error_->setText(text.value_or(QString()));
    error_->setVisible(text.has_value());
}

std::optional<QString> ContainerPortRow::error() const
{
    // As with the warning, a hidden error label means no error is set, whatever text it still
    // holds.
    if (error_->isHidden())
        return std::nullopt;
    return error_->text();
}

// ---- the form

ContainerConfigForm::ContainerConfigForm(ApiClient* client, Options options, QWidget* parent)
    : QWidget(parent)
    , client_(client)
    , serverId_(std::move(options.serverId))
    , currentContainerId_(std::move(options.currentContainerId))
{
    using namespace container_config_form;
    using Unit = ContainerLimitInput::Unit;
    // With no initial configuration, every field starts from a default ContainerConfig.
    const ContainerConfig initial = options.initial.value_or(ContainerConfig{});

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The page has no horizontal scrolling. The content column is capped at 760 pixels and wraps
    // or shrinks to the viewport width.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(scroll);

    auto* page = new QWidget;
    page_ = page;
    page->setObjectName(QStringLiteral("configFormPage"));
    auto* pageLayout = new QHBoxLayout(page);
    pageLayout->setContentsMargins(24, 20, 24, 20);
    auto* column = new QWidget(page);
    column->setMaximumWidth(760);
    pageLayout->addWidget(column);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);

    layout->addWidget(AppText::label(options.title, AppText::headlineSmall(), column));
    if (options.header) {
        // The caller's header widget is reparented into the column, which then owns it, and placed
        // just under the title.
        options.header->setParent(column);
        layout->addWidget(options.header);
    }

    image_ = new TextField(QStringLiteral("Image"), column);
    image_->edit()->setPlaceholderText(QStringLiteral("e.g. nginx:1.25"));
    image_->edit()->setText(initial.image);
    layout->addWidget(image_);
    name_ = new TextField(QStringLiteral("Container name"), column);
    name_->edit()->setText(initial.name);
    layout->addWidget(name_);
    command_ = new TextField(QStringLiteral("Command (optional)"), column);
    command_->edit()->setPlaceholderText(QStringLiteral("Space-separated, e.g. python app.py"));
    // The command shows as one space-joined line; configuration() splits it again on runs of
    // whitespace.
    command_->edit()->setText(initial.command.join(QLatin1Char(' ')));
    layout->addWidget(command_);

    layout->addWidget(section(QStringLiteral("Environment variables"), &envRows_, [this] { addEnvRow(); }));
    // Each entry is split at its first '=': "A=b=c" gives key A and value "b=c", and an entry with
    // no '=' becomes a key with an empty value.
    for (const QString& entry : initial.env) {
        const qsizetype eq = entry.indexOf(QLatin1Char('='));
        addEnvRow(eq < 0 ? entry : entry.left(eq), eq < 0 ? QString() : entry.mid(eq + 1));
    }
    layout->addWidget(section(QStringLiteral("Ports"), &portRows_, [this] { addPortRow(); }));
    for (const ContainerPortSpec& port : initial.ports)
        addPortRow(port);
    layout->addWidget(section(QStringLiteral("Named volumes"), &volumeRows_, [this] { addVolumeRow(); }));
    for (const ContainerVolumeSpec& volume : initial.volumes)
        addVolumeRow(volume);

    layout->addWidget(heading(QStringLiteral("Restart policy"), column));
    policy_ = new QComboBox(column);
    policy_->setObjectName(QStringLiteral("restartPolicy"));
    policy_->setAccessibleName(QStringLiteral("Restart policy"));
    // Item data holds the policy value and the text holds its label; setPolicy and the activated
    // handler both read the data.
    for (const auto& [name, label] : restartPolicyLabels())
        policy_->addItem(label, name);
    layout->addWidget(policy_);
    maxRetry_ = new TextField(QStringLiteral("Max retry count (0 = unlimited)"), column);
    // The max retry field is read as a count with ContainerLimitInput and starts from the initial
    // configuration's value.
    maxRetryInput_ = std::make_unique<ContainerLimitInput>(maxRetry_, Unit::Count, initial.restartPolicyMaxRetryCount);
    layout->addWidget(maxRetry_);
    // activated fires only on a user's choice. A negative index falls back to "no".
    connect(policy_, &QComboBox::activated, this,
        [this](int index) { setPolicy(index < 0 ? QStringLiteral("no") : policy_->itemData(index).toString()); });
    // Setting the policy here also shows or hides the max retry field for the initial policy.
    setPolicy(initial.restartPolicyName);

    layout->addWidget(heading(QStringLiteral("Resource limits"), column));
    // Adds a titled limit field to the column and returns it; a null hint leaves the field without
    // a placeholder.
    auto limitField = [&](const char* label, const char* hint) {
        auto* field = new TextField(QString::fromLatin1(label), column);
        if (hint)
            field->edit()->setPlaceholderText(QString::fromLatin1(hint));
        layout->addWidget(field);
        return field;
    };
    cpu_ = std::make_unique<ContainerLimitInput>(
        limitField("CPU limit, in cores (blank = unlimited)", "e.g. 1.5"), Unit::Cores, initial.nanoCpus);
    memLimit_ = std::make_unique<ContainerLimitInput>(
        limitField("Memory limit, in MB (blank = unlimited)", nullptr), Unit::Megabytes, initial.memoryLimitBytes);
    memReservation_
        = std::make_unique<ContainerLimitInput>(limitField("Memory reservation, in MB (blank = none)", nullptr),
            Unit::Megabytes, initial.memoryReservationBytes);
    pids_ = std::make_unique<ContainerLimitInput>(
        limitField("Process limit (blank = unlimited)", nullptr), Unit::Count, initial.pidsLimit);

    // A refusal can quote an id: it wraps inside such a word instead of being cut.
    error_ = new SelectableText(QString(), AppText::bodyMedium().withColor(errorColor), column);
    error_->setObjectName(QStringLiteral("formError"));
    // A one-line refusal moves neither button.
    keepLineForMessage(error_);
    error_->hide();
    layout->addWidget(error_);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), column);
    AppTheme::setRole(cancel_, "outlined");
    cancel_->setAutoDefault(false);
    submit_ = new BusyButton(options.submitLabel, column);
    submit_->setAutoDefault(false);
    buttons->addWidget(cancel_, 1);
    buttons->addWidget(submit_, 1);
    layout->addSpacing(4);
    layout->addLayout(buttons);
    layout->addStretch(1);
    // Set once the page is complete: the scroll area measures it then.
    scroll->setWidget(page);

    // Cancel does nothing unless the owner set onCancel.
    connect(cancel_, &QPushButton::clicked, this, [this] {
        if (onCancel)
            onCancel();
    });
    connect(submit_, &QPushButton::clicked, this, &ContainerConfigForm::submit);
    // The image field gets focus first, since it is the first required field.
    image_->setFocus();
}

// Clears the shared alive flag, so a checkConflict still awaiting the server returns without
// touching this form or its rows.
ContainerConfigForm::~ContainerConfigForm()
{
    *alive_ = false;
}

// Builds a section with a heading and an Add button, and stores its row layout through `rows`. The
// add*Row methods append there, so this must run before any rows are added. The Add button's
// object name is the section title.
QWidget* ContainerConfigForm::section(const QString& title, QVBoxLayout** rows, std::function<void()> add)
{
    auto* box = new QWidget(this);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 4, 0, 0);
    layout->setSpacing(6);
    auto* head = new QHBoxLayout;
    head->addWidget(container_config_form::heading(title, box));
    head->addStretch(1);
    auto* addButton = container_config_form::iconButton("add", QStringLiteral("Add"), box);
    addButton->setObjectName(title);
    // The add callback is moved into the click handler, which then runs it on each press.
    connect(addButton, &QToolButton::clicked, this, [add = std::move(add)] { add(); });
    head->addWidget(addButton);
    layout->addLayout(head);
    *rows = new QVBoxLayout;
    (*rows)->setSpacing(8);
    layout->addLayout(*rows);
    return box;
}

void ContainerConfigForm::addEnvRow(const QString& key, const QString& value)
{
    using namespace container_config_form;
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    // An EnvRow keeps the row widget and its key and value edits, which configuration() reads
    // later.
    EnvRow entry{row, lineEdit(QStringLiteral("KEY"), key, row), lineEdit(QStringLiteral("value"), value, row)};
    auto* remove = iconButton("close", QStringLiteral("Remove"), row);
    layout->addWidget(entry.key, 2);
    layout->addWidget(entry.value, 3);
    layout->addWidget(remove);
    envRows_->addWidget(row);
    row->show();
    env_.append(entry);
    // The row leaves env_ first so configuration() no longer reads it. It hides at once, but
    // deleteLater waits because the click is still being delivered inside the row.
    connect(remove, &QToolButton::clicked, this, [this, row] {
        env_.removeIf([row](const EnvRow& r) { return r.row == row; });
        row->deleteLater();
        row->hide();
    });
}

void ContainerConfigForm::addPortRow(const ContainerPortSpec& spec)
{
    auto* row = new ContainerPortRow(spec, this);
    portRows_->addWidget(row);
    row->show();
    ports_.append(row);
    // The form filters the host port edit so that focus leaving it starts a conflict check for
    // this row.
    row->hostPort()->installEventFilter(this);
    connect(row->removeButton(), &QToolButton::clicked, this, [this, row] {
        // Removing the row from ports_ also makes any check in flight for it ignore its answer.
        ports_.removeOne(row);
        row->hide();
        row->deleteLater();
    });
}

void ContainerConfigForm::addVolumeRow(const ContainerVolumeSpec& spec)
{
    using namespace container_config_form;
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    VolumeRow entry{row, lineEdit(QStringLiteral("Volume name"), spec.volumeName, row),
        lineEdit(QStringLiteral("Mount path"), spec.target, row), new QCheckBox(QStringLiteral("RO"), row)};
    entry.readOnly->setChecked(spec.readOnly);
    entry.readOnly->setToolTip(QStringLiteral("Read-only"));
    auto* remove = iconButton("close", QStringLiteral("Remove"), row);
    layout->addWidget(entry.name, 2);
    layout->addWidget(entry.target, 3);
    layout->addWidget(entry.readOnly);
    layout->addWidget(remove);
    volumeRows_->addWidget(row);
    row->show();
    volumes_.append(entry);
    connect(remove, &QToolButton::clicked, this, [this, row] {
        // Volume rows are removed the same way as environment rows: dropped from the list, hidden,
        // then deleted later.
        volumes_.removeIf([row](const VolumeRow& r) { return r.row == row; });
        row->hide();
        row->deleteLater();
    });
}

QSize ContainerConfigForm::sizeHint() const
{
    // Before the first show the fonts of the style are not applied yet: polish first.
    page_->ensurePolished();
    for (QWidget* child : page_->findChildren<QWidget*>())
        child->ensurePolished();
    // The form asks for at least 640 pixels of width, whatever its content measures.
    return page_->sizeHint().expandedTo(QSize(640, 0));
}

QList<ContainerPortRow*> ContainerConfigForm::portRows() const
{
    return ports_;
}

void ContainerConfigForm::setPolicy(const QString& policy)
{
    // findData matches the policy value, not the label; an unknown or empty value falls back to
    // index 0.
    int index = policy_->findData(policy);
    if (index < 0)
        index = 0; // a policy outside the four reads as "no"
    policy_->setCurrentIndex(index);
    // restartPolicy_ is taken from the item data, so a policy outside the four is stored and sent
    // as "no".
    restartPolicy_ = policy_->itemData(index).toString();
    // The retry count applies only to "on-failure", so the field shows only for that policy.
    maxRetry_->setVisible(restartPolicy_ == QLatin1String("on-failure"));
}

void ContainerConfigForm::setBusy(bool busy)
{
    // While busy, Cancel is disabled, and submit() ignores presses through submit_->isBusy().
    cancel_->setEnabled(!busy);
    submit_->setBusy(busy);
}

void ContainerConfigForm::setError(const std::optional<QString>& error)
{
    // nullopt hides the message; any value, even an empty one, shows it.
    error_->setText(error.value_or(QString()));
    error_->setVisible(error.has_value());
    if (error) {
        // The message sits right above the buttons: both show, so that the next press is in view.
        revealInScrollArea(submit_);
        revealInScrollArea(error_);
    }
}

QString ContainerConfigForm::errorText() const
{
    return error_->isHidden() ? QString() : error_->text();
}

void ContainerConfigForm::setServerId(const std::optional<QString>& serverId)
{
    serverId_ = serverId;
}

bool ContainerConfigForm::eventFilter(QObject* watched, QEvent* event)
{
    // When focus leaves a host port edit, a check starts for its row. runDetached starts the task
    // without waiting for it, and the event still passes on.
    if (event->type() == QEvent::FocusOut)
        for (ContainerPortRow* row : ports_)
            if (row->hostPort() == watched)
                runDetached(checkConflict(row));
    return QWidget::eventFilter(watched, event);
}

QCoro::Task<void> ContainerConfigForm::checkConflict(QPointer<ContainerPortRow> row)
{
    // Blank or invalid text gives no port, and the warning is then cleared instead of checked.
    const std::optional<qint64> port = container_config_form::portNumber(row->hostPort()->text(), 0);
    // The ticket is taken before any early return, so this call counts as the row's newest check
    // even when it only clears the warning. Its answer is applied only while isLatestCheck holds
    // for the ticket.
    const quint64 ticket = row->nextCheck();
    if (!serverId_ || !port) {
        row->setWarning(std::nullopt);
        co_return;
    }
    // Protocol, own id and the alive flag are copied before suspending, so the values used belong
    // to the moment focus left.
    const QString protocol = row->protocol();
    const std::optional<QString> own = currentContainerId_;
    const auto alive = alive_;
    try {
        const PortConflictResult result = co_await client_->checkPortConflict(*serverId_, int(*port), protocol);
        // After resuming, the answer is dropped if the form was destroyed, the row was deleted or
        // removed from ports_, or a newer check has started for the row.
        if (!*alive || !row || !ports_.contains(row.data()) || !row->isLatestCheck(ticket))
            co_return;
        // A port held by the container being edited is not a conflict. Example: port 8080 over tcp
        // held by another container gives "Port 8080/tcp is already in use".
        if (result.conflict && result.containerId != own)
            row->setWarning(QStringLiteral("Port %1/%2 is already in use").arg(*port).arg(protocol));
        else
            row->setWarning(std::nullopt);
    } catch (...) {
        // A failed check changes nothing.
    }
}

std::optional<ContainerConfig> ContainerConfigForm::configuration()
{
    using container_config_form::portNumber;
    FieldChecks checks;
    // The owner's header fields are checked first, through the same FieldChecks.
    if (checkHeader)
        checkHeader(checks);
    // Image and name are required, and a field with only spaces counts as empty.
    for (TextField* field : {image_, name_})
        checks.check(
            field, field->text().trimmed().isEmpty() ? std::optional(QStringLiteral("Required")) : std::nullopt);

    ContainerConfig config;
    config.image = image_->text().trimmed();
    config.name = name_->text().trimmed();
    // Runs of whitespace split the command: "python  app.py" gives ["python", "app.py"], and a
    // blank field gives an empty list.
    config.command = command_->text().trimmed().split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    // Rows with a blank key are skipped. The key is trimmed but the value is kept as typed, so
    // spaces in values survive.
    for (const EnvRow& row : env_) {
        const QString key = row.key->text().trimmed();
        if (!key.isEmpty())
            config.env.append(key + QLatin1Char('=') + row.value->text());
    }
    for (ContainerPortRow* row : ports_) {
        const QString containerText = row->containerPort()->text().trimmed();
        const QString hostText = row->hostPort()->text().trimmed();
        // Each row's old error is cleared first, so only rows still wrong show a message after
        // this pass.
        row->setError(std::nullopt);
        // A row with no container port is skipped entirely, even if it has a host port.
        if (containerText.isEmpty())
            continue;
        const std::optional<qint64> containerPort = portNumber(containerText, 1);
        // A blank host port becomes 0, meaning none. Example: container "80" with host "" gives
        // {80, 0, tcp}, while container "0" fails because container ports start at 1.
        const std::optional<qint64> hostPort = hostText.isEmpty() ? std::optional<qint64>(0) : portNumber(hostText, 0);
        if (!containerPort || !hostPort) {
            row->setError(!containerPort
                    ? QStringLiteral("Container port: enter a port from 1 to 65535")
                    : QStringLiteral("Host port: enter a port from 1 to 65535, or leave it blank"));
            // The failure is recorded against the row, with the edit that holds the bad value.
            checks.note(false, row, containerPort ? row->hostPort() : row->containerPort());
            continue;
        }
        config.ports.append(ContainerPortSpec{*containerPort, *hostPort, row->protocol()});
    }
    for (const VolumeRow& row : volumes_) {
        const QString name = row.name->text().trimmed();
        const QString target = row.target->text().trimmed();
        // A volume needs both a name and a mount path; a row with only one of them is dropped
        // without an error.
        if (!name.isEmpty() && !target.isEmpty())
            config.volumes.append(ContainerVolumeSpec{name, target, row.readOnly->isChecked()});
    }
    config.restartPolicyName = restartPolicy_;
    // Each limit field shows its own message as it is read.
    const auto read = [&checks](const ContainerLimitInput& input) {
        const std::optional<qint64> value = input.read();
        checks.note(value.has_value(), input.field(), input.field()->edit());
        return value;
    };
    // The retry count is read only for "on-failure". Otherwise a stale error is cleared from the
    // hidden field so it does not show when the policy changes back.
    if (restartPolicy_ == QLatin1String("on-failure")) {
        config.restartPolicyMaxRetryCount = read(*maxRetryInput_).value_or(0);
    } else {
        maxRetry_->setError(std::nullopt);
    }
    // All four limits are read even after an earlier failure, so every bad field shows its message
    // in the same pass.
    const std::optional<qint64> cpu = read(*cpu_);
    const std::optional<qint64> memory = read(*memLimit_);
    const std::optional<qint64> reservation = read(*memReservation_);
    const std::optional<qint64> pids = read(*pids_);
    // Nothing is returned while any check has failed, including the header's and the port rows'.
    if (!checks.done())
        return std::nullopt;
    // An unset limit is sent as 0.
    config.nanoCpus = cpu.value_or(0);
    config.memoryLimitBytes = memory.value_or(0);
    config.memoryReservationBytes = reservation.value_or(0);
    config.pidsLimit = pids.value_or(0);
    return config;
}

void ContainerConfigForm::submit()
{
    // Presses are ignored while a submission is running.
    if (submit_->isBusy())
        return;
    // onSubmit is called only with a valid configuration, and only when the owner has set it.
    if (const std::optional<ContainerConfig> config = configuration(); config && onSubmit)
        onSubmit(*config);
}
