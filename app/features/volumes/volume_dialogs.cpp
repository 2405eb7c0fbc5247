/*
 * Holds two volume dialogs and the coroutines that open them. CreateVolumeDialog is a FormDialog
 * that asks for a server, a name and an optional driver. It throws the API's error text when the
 * create result reports failure. VolumeDeleteDialog is a plain QDialog: Delete is enabled only
 * once the typed name matches, and submit() calls removeVolume. A refusal mentioning "in use"
 * turns the button into "Force delete" for a second, forced attempt. refresh() recomputes every
 * control from busy_, forceOffered_ and the typed text. Each show function resolves to true only
 * when its dialog ends with QDialog::Accepted.
 */
#include "features/volumes/volume_dialogs.h"
#include "widgets/selectable_text.h"

#include "api/networks_volumes_api.h"
#include "api/run_detached.h"
#include "theme/app_text.h"
#include "theme/app_theme.h"
#include "widgets/busy_button.h"
#include "widgets/message_room.h"
#include "widgets/server_picker.h"
#include "widgets/show_dialog.h"
#include "widgets/status_tone.h"
#include "widgets/text_field.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <stdexcept>

namespace volume_dialogs {
namespace {

constexpr int createFieldWidth = 312; // 360 less the margins

// The delete dialog's column: a confirmation's width, narrowed only by a small window.
int deleteWidth(const QWidget* parent)
{
    // 2 * 24 matches the 24-pixel left and right margins set on the delete dialog's layout.
    return dialogColumnWidth(parent, 420, 2 * 24);
}

QLabel* wrappedText(const QString& text, const TextStyle& style, QWidget* parent)
{
    auto* label = AppText::label(text, style, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    // The label's parent is the dialog, so the width comes from the dialog's own parent, the same
    // widget the constructor passes to deleteWidth. A fixed width makes each label wrap to the
    // column instead of widening the dialog.
    label->setFixedWidth(deleteWidth(parent->parentWidget()));
    return label;
}

} // namespace
} // namespace volume_dialogs

CreateVolumeDialog::CreateVolumeDialog(
    ApiClient* client, std::optional<QString> serverId, std::optional<QString> serverName, QWidget* parent)
    : FormDialog(
        QStringLiteral("Create volume"), QStringLiteral("Create"), QString(), volume_dialogs::createFieldWidth, parent)
    , client_(client)
{
    picker_ = new ServerPicker(client, std::move(serverId), std::move(serverName), this);
    addField(picker_);
    name_ = new TextField(QStringLiteral("Name"), this);
    addField(name_);
    driver_ = new TextField(QStringLiteral("Driver (blank = default)"), this);
    addField(driver_);
}

bool CreateVolumeDialog::validate()
{
    return checkServerAndName(picker_, name_, QStringLiteral("Server and name are required"));
}

QCoro::Task<FormDialog::Reply> CreateVolumeDialog::request()
{
    const QString serverId = picker_->serverId().value_or(QString());
    const QString name = name_->text().trimmed();
    // createVolume reports failure in its result instead of throwing, so it is turned into a
    // thrown runtime_error here. The error carries the server's message, or "Create failed" when
    // the message is missing or empty.
    const VolumeOpResult result = co_await client_->createVolume(serverId, driver_->text().trimmed(), name);
    if (!result.success) {
        const QString error
            = result.error && !result.error->isEmpty() ? *result.error : QStringLiteral("Create failed");
        throw std::runtime_error(error.toStdString());
    }
    co_return Reply{};
}

VolumeDeleteDialog::VolumeDeleteDialog(ApiClient* client, VolumeSummary volume, QWidget* parent)
    : QDialog(parent)
    , client_(client)
    , volume_(std::move(volume))
{
    const ColorScheme& c = AppTheme::current().colors;
    setWindowTitle(QStringLiteral("Delete volume?"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(12);
    // Every text gets the same fixed width, so the dialog's width comes from deleteWidth rather
    // than from its longest line.
    layout->addWidget(volume_dialogs::wrappedText(QStringLiteral("Delete volume?"), AppText::headlineSmall(), this));
    layout->addWidget(volume_dialogs::wrappedText(QStringLiteral("This permanently deletes \"") + volume_.name
            + QStringLiteral("\" from ") + volume_.serverName
            + QStringLiteral(" and all data it holds. This cannot be undone."),
        AppText::bodyMedium().withColor(c.onSurfaceVariant), this));
    layout->addWidget(volume_dialogs::wrappedText(
        QStringLiteral("Type \"") + volume_.name + QStringLiteral("\" to confirm."), AppText::bodySmall(), this));
    confirm_ = new QLineEdit(this);
    confirm_->setObjectName(QStringLiteral("confirmName"));
    confirm_->setAccessibleName(QStringLiteral("Volume name to confirm"));
    confirm_->setFixedWidth(volume_dialogs::deleteWidth(parent));
    layout->addWidget(confirm_);
    // The refusal names the containers by their whole ids: it wraps inside them instead of being cut.
    error_ = new SelectableText(QString(), AppText::bodyMedium().withColor(toneColor(StatusTone::Failed)), this);
    error_->setFixedWidth(volume_dialogs::deleteWidth(parent));
    error_->setObjectName(QStringLiteral("dialogError"));
    // The error and the force warning start hidden. submit() shows the error, and refresh() shows
    // the warning.
    error_->hide();
    layout->addWidget(error_);
    warning_ = volume_dialogs::wrappedText(
        QStringLiteral("This volume is still in use. Forcing removal may break the container(s) using it."),
        AppText::bodyMedium().withColor(toneColor(StatusTone::Warning)), this);
    warning_->setObjectName(QStringLiteral("forceWarning"));
    warning_->hide();
    layout->addWidget(warning_);
    // A one-line refusal takes this room: the buttons stay where "Delete" was pressed.
    layout->addWidget(new MessageRoom(error_, layout->spacing(), 0, this));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    AppTheme::setRole(cancel_, "text");
    // With autoDefault off, focus does not change the default button; refresh() chooses it
    // explicitly.
    cancel_->setAutoDefault(false);
    action_ = new BusyButton(QStringLiteral("Delete"), this);
    AppTheme::setRole(action_, "danger");
    action_->setAutoDefault(false);
    buttons->addWidget(cancel_);
    buttons->addWidget(action_);
    layout->addLayout(buttons);

    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    // submit() runs detached from the click, and its own busy_ check ignores clicks while a
    // removal runs.
    connect(action_, &QPushButton::clicked, this, [this] { runDetached(submit()); });
    // Each keystroke recomputes whether Delete is enabled.
    connect(confirm_, &QLineEdit::textChanged, this, &VolumeDeleteDialog::refresh);
    // Called once here to set the controls before any typing.
    refresh();
}

QPushButton* VolumeDeleteDialog::actionButton() const
{
    return action_;
}

QString VolumeDeleteDialog::errorText() const
{
    // Hidden text counts as no error, so a message that submit() hid reads as empty.
    return error_->isHidden() ? QString() : error_->text();
}

void VolumeDeleteDialog::refresh()
{
    // Esc and the window's close button wait for a running removal's answer, as "Cancel" does.
    if (busy_ != bool(open_))
        open_ = busy_ ? DialogHold(this) : DialogHold();
    cancel_->setEnabled(!busy_);
    // BusyButton shows its spinner in place of the label while busy; the label follows the offer.
    action_->setBusy(busy_);
    if (!busy_)
        action_->setText(forceOffered_ ? QStringLiteral("Force delete") : QStringLiteral("Delete"));
    // Once force is offered the typed name no longer matters. For example, after an in-use refusal
    // the button stays enabled even if the field is cleared.
    action_->setEnabled(!busy_ && (forceOffered_ || confirm_->text().trimmed() == volume_.name));
    // Typing the volume's name is the confirmation: Return then deletes (the button stays disabled until
    // the name matches, and a disabled default button takes no Return). Forcing takes a deliberate press
    // of "Force delete": while it is offered, Return declines.
    action_->setDefault(!forceOffered_);
    cancel_->setDefault(forceOffered_);
    // The warning shows only together with the refusal text, so it disappears during a forced
    // retry, because submit() hides error_ first.
    warning_->setVisible(forceOffered_ && !error_->isHidden());
}

QCoro::Task<void> VolumeDeleteDialog::submit()
{
    // A second press during a removal does nothing.
    if (busy_)
        co_return;
    // force is read before anything changes, so the attempt uses the offer that was on screen when
    // the button was pressed.
    const bool force = forceOffered_;
    busy_ = true;
    error_->hide();
    refresh();
    QPointer<VolumeDeleteDialog> guard(this);
    try {
        const VolumeOpResult result = co_await client_->removeVolume(volume_.serverId, volume_.name, force);
        if (!guard)
            co_return;
        if (result.success) {
            // The hold is dropped before accept() so that the dialog can close.
            open_.reset();
            accept();
            co_return;
        }
        const QString error = result.error.value_or(QString());
        error_->setText(error.isEmpty() ? QStringLiteral("Delete failed") : error);
        // Force is offered only after a non-forced attempt whose message contains "in use" in any
        // letter case; for example, "Volume is IN USE" offers it. A failed forced attempt sets the
        // button back to plain Delete.
        forceOffered_ = !force && error.toLower().contains(QStringLiteral("in use"));
    } catch (...) {
        if (!guard)
            co_return;
        // ::errorText names the free function, because the member errorText() hides it here. A
        // thrown error leaves forceOffered_ as it was.
        error_->setText(::errorText(std::current_exception()));
    }
    error_->show();
    busy_ = false;
    refresh();
    // A focused "Force delete" would take the next Return itself.
    if (forceOffered_ && action_->hasFocus())
        confirm_->setFocus(Qt::OtherFocusReason);
    // The dialog grows when a message needs more than the room already kept for it.
    growDialogToContent(this);
}

QCoro::Task<bool> showCreateVolumeDialog(
    QWidget* parent, ApiClient* client, std::optional<QString> serverId, std::optional<QString> serverName)
{
    auto* dialog = new CreateVolumeDialog(client, std::move(serverId), std::move(serverName), parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The dialog deletes itself on close, and only QDialog::Accepted resolves to true.
    co_return co_await showDialog(dialog) == QDialog::Accepted;
}

QCoro::Task<bool> showVolumeDeleteDialog(QWidget* parent, ApiClient* client, VolumeSummary volume)
{
    auto* dialog = new VolumeDeleteDialog(client, std::move(volume), parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    co_return co_await showDialog(dialog) == QDialog::Accepted;
}
