/*
 * Edits one database's backup schedule, consistent-snapshot flag and two retention limits, and
 * sends them in a single request. The constructor seeds `cron_` and the fields from the
 * DatabaseInstance; `fillSchedules` keeps the schedule box in step with `cron_`. Save runs
 * `save()` detached: it validates both retention texts, then sends `updateDatabaseBackupPolicy`.
 * While the request is pending, `setSaving` disables both buttons and keeps a DialogHold. On
 * success the dialog accepts; on failure it shows the error and keeps the entries.
 * `showBackupPolicyDialog` awaits the result, then deletes the dialog.
 */
#include "features/databases/backup_policy_dialog.h"

#include "api/databases_api.h"
#include "api/run_detached.h"
#include "features/databases/database_widgets.h"
#include "theme/app_text.h"
#include "theme/app_theme.h"
#include "widgets/dialog_foot.h"
#include "widgets/field_checks.h"
#include "widgets/message_room.h"
#include "widgets/show_dialog.h"
#include "widgets/switch_row.h"
#include "widgets/text_field.h"
#include "widgets/toggle_switch.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace backup_policy_dialog {
namespace {

// Builds a labelled digits-only field: the validator admits only the characters 0 to 9, so signs
// and decimals cannot be typed. The help note is added to the field's own layout, which must be a
// QVBoxLayout for the cast to hold.
TextField* retentionField(const QString& label, qint64 value, const QString& help, QWidget* parent)
{
    auto* f = new TextField(label, parent);
    f->setObjectName(label);
    f->edit()->setText(QString::number(value));
    f->edit()->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), f->edit()));
    f->edit()->setInputMethodHints(Qt::ImhDigitsOnly);
    auto* note = AppText::label(help, AppText::bodySmall().withColor(AppTheme::current().colors.onSurfaceVariant), f);
    static_cast<QVBoxLayout*>(f->layout())->addWidget(note);
    return f;
}

// Empty is 0 ("no limit"); anything that is not a whole number that fits is refused, never read as 0.
std::optional<qint64> retentionValue(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return 0;
    bool ok = false;
    // `toLongLong` sets `ok` to false for text that overflows a qint64, so a digit string too long
    // to fit is refused rather than truncated.
    const qint64 value = t.toLongLong(&ok);
    if (!ok || value < 0)
        return std::nullopt;
    return value;
}

} // namespace
} // namespace backup_policy_dialog

BackupPolicyDialog::BackupPolicyDialog(ApiClient* client, DatabaseInstance instance, QWidget* parent)
    : QDialog(parent)
    , client_(client)
    , instance_(std::move(instance))
    , cron_(instance_.backupCron.value_or(QString()))
{
    using namespace backup_policy_dialog;
    const ColorScheme& c = AppTheme::current().colors;
    setObjectName(QStringLiteral("backupPolicy"));
    setWindowTitle(QStringLiteral("Backup policy"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 20);
    layout->setSpacing(14);
    layout->addWidget(AppText::label(windowTitle(), AppText::headlineSmall(), this));

    auto* scheduleLabel = AppText::label(QStringLiteral("Schedule"), AppText::labelMedium(), this);
    schedule_ = new QComboBox(this);
    schedule_->setObjectName(QStringLiteral("Schedule"));
    schedule_->setAccessibleName(QStringLiteral("Schedule"));
    scheduleLabel->setBuddy(schedule_);
    layout->addWidget(scheduleLabel);
    layout->addWidget(schedule_);
    fillSchedules();
    // `activated` fires only on the user's choice. Refilling after storing the chosen expression
    // removes the extra entry once one of the presets is picked.
    connect(schedule_, &QComboBox::activated, this, [this](int index) {
        cron_ = schedule_->itemData(index).toString();
        fillSchedules();
    });

    auto* consistentRow = new SwitchRow(QStringLiteral("Consistent backups"),
        QStringLiteral("Pause the database during the snapshot"), instance_.backupConsistent, this);
    consistent_ = consistentRow->toggle();
    layout->addWidget(consistentRow);

    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    days_ = retentionField(
        QStringLiteral("Delete after (days)"), instance_.retentionDays, QStringLiteral("0 = never"), this);
    count_
        = retentionField(QStringLiteral("Keep newest"), instance_.retentionCount, QStringLiteral("0 = no limit"), this);
    row->addWidget(days_, 1, Qt::AlignTop);
    row->addWidget(count_, 1, Qt::AlignTop);
    layout->addLayout(row);

    error_ = AppText::label(QString(), AppText::bodySmall().withColor(c.error), this);
    error_->setObjectName(QStringLiteral("policyError"));
    error_->setTextFormat(Qt::PlainText);
    error_->setWordWrap(true);
    error_->hide();
    layout->addWidget(error_);
    // A refusal or a field's message takes this room: the buttons stay where "Save" was pressed.
    layout->addWidget(new MessageRoom(error_, layout->spacing(), 0, this));

    const DialogFoot foot = dialogFoot(this, QStringLiteral("Cancel"), QStringLiteral("Save"));
    cancel_ = foot.dismiss;
    save_ = foot.confirm;
    layout->addLayout(foot.row);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    // `runDetached` starts the save coroutine without the click handler waiting for it.
    connect(save_, &QPushButton::clicked, this, [this] { runDetached(save()); });
    setMinimumWidth(440);
}

QAbstractButton* BackupPolicyDialog::consistentBox() const
{
    return consistent_;
}

QString BackupPolicyDialog::errorText() const
{
    // While the label is hidden, the text from an earlier failure is not reported.
    return error_->isVisible() ? error_->text() : QString();
}

// The five schedules, and the current expression as a sixth entry only while it is none of them.
void BackupPolicyDialog::fillSchedules()
{
    schedule_->clear();
    for (const auto& [cron, label] : backupSchedulePresets())
        schedule_->addItem(label, cron);
    // After this, `findData` on the next line always finds `cron_`, so the current index is never
    // -1.
    if (schedule_->findData(cron_) < 0)
        schedule_->addItem(cron_ + QStringLiteral(" (UTC)"), cron_);
    schedule_->setCurrentIndex(schedule_->findData(cron_));
}

QCoro::Task<void> BackupPolicyDialog::save()
{
    using namespace backup_policy_dialog;
    // A second Save click while a request is in flight is ignored.
    if (saving_)
        co_return;
    const std::optional<qint64> days = retentionValue(days_->text());
    const std::optional<qint64> count = retentionValue(count_->text());
    const QString wanting = QStringLiteral("Enter whole numbers for retention.");
    FieldChecks checks;
    // A field gets a message only when its text was refused; the save goes on only when
    // `checks.done()` is true.
    checks.check(days_, days ? std::nullopt : std::optional(wanting));
    checks.check(count_, count ? std::nullopt : std::optional(wanting));
    if (!checks.done())
        co_return;
    // The dialog can be destroyed while the request is awaited. The guard lets the code after each
    // `co_await` skip touching members in that case.
    QPointer<BackupPolicyDialog> guard(this);
    setSaving(true);
    error_->hide();
    const UpdateDatabaseBackupPolicyRequest request{
        .cron = cron_, .consistent = consistent_->isChecked(), .retentionDays = *days, .retentionCount = *count};
    // The id is copied to a local so the request does not depend on the dialog after it starts.
    const QString id = instance_.id;
    try {
        auto task = client_->updateDatabaseBackupPolicy(id, request);
        co_await std::move(task);
        if (guard) {
            setSaving(false);
            // `setSaving(false)` releases the hold before `accept()`, so the dialog can actually
            // close.
            accept();
        }
        co_return;
    } catch (...) {
        if (!guard)
            co_return;
        error_->setText(errorMessage(std::current_exception()));
        error_->show();
    }
    // Reached only after a failure with the dialog still alive: the buttons come back and the
    // user's entries remain for another try.
    setSaving(false);
}

void BackupPolicyDialog::setSaving(bool saving)
{
    saving_ = saving;
    save_->setEnabled(!saving);
    // A "Cancel" that closed the dialog would not stop the save: the policy would change unseen.
    cancel_->setEnabled(!saving);
    // `open_` holds the dialog open only while saving. Assigning a default DialogHold releases it.
    open_ = saving ? DialogHold(this) : DialogHold();
}

QCoro::Task<bool> showBackupPolicyDialog(QWidget* context, ApiClient* client, DatabaseInstance instance)
{
    // The dialog is parented to `context` and may be destroyed during the await. The QPointer then
    // reads null, so `saved` is false and the delete does nothing.
    QPointer<BackupPolicyDialog> dialog = new BackupPolicyDialog(client, std::move(instance), context);
    auto shown = showDialog(dialog);
    const int result = co_await std::move(shown);
    const bool saved = dialog && result == QDialog::Accepted;
    delete dialog.data();
    co_return saved;
}
