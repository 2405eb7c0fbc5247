/*
 * Builds the Credentials card's dialogs as coroutines. Each one builds its dialog, co_awaits
 * showDialog, and then checks a QPointer before touching the dialog again, because the dialog may
 * have been destroyed while the coroutine was suspended. The temporary-login dialog turns the
 * checked chip's button-group id directly into a lifetime in hours. The credentials-file dialog is
 * held open until its filled button is pressed. The unsaved-password dialog sends every way of
 * closing through reject, which asks for confirmation until the password has been copied.
 */
#include "features/databases/credential_dialogs.h"

#include "theme/app_icons.h"
#include "theme/app_text.h"
#include "theme/app_theme.h"
#include "widgets/confirm_dialog.h"
#include "widgets/dialog_foot.h"
#include "widgets/flow_layout.h"
#include "widgets/notice_banner.h"
#include "widgets/show_dialog.h"
#include "widgets/wrapped_label.h"

#include <QButtonGroup>
#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace credential_dialogs {
namespace {

// Makes a text-role "Copy" button with auto-default off, so focusing it doesn't take Enter away
// from the filled button. Callers connect its click themselves.
QPushButton* copyButton(QWidget* parent)
{
    auto* copy = new QPushButton(AppIcons::icon(AppIcons::Ref("content_copy"), AppTheme::current().colors.primary),
        QStringLiteral("Copy"), parent);
    AppTheme::setRole(copy, "text");
    copy->setAutoDefault(false);
    return copy;
}

// The dialog's filled button, its default action.
QPushButton* filledButton(const QString& label, QWidget* parent)
{
    auto* button = new QPushButton(label, parent);
    AppTheme::setRole(button, "filled");
    // Auto-default is turned off on every helper button, so this stays the one default button even
    // while another button has focus.
    button->setAutoDefault(false);
    button->setDefault(true);
    return button;
}

// Selectable monospaced text on a darker rounded panel.
QPlainTextEdit* secretPanel(const QString& text, int lines, QWidget* parent)
{
    const ColorScheme& c = AppTheme::current().colors;
    auto* panel = new QPlainTextEdit(text, parent);
    panel->setObjectName(QStringLiteral("secretText"));
    panel->setReadOnly(true);
    // The panel is read-only but still selectable, so the user can take part of the secret by
    // mouse or keyboard without being able to edit it.
    panel->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    panel->setFont(AppText::mono(12).font);
    panel->setStyleSheet(
        QStringLiteral("QPlainTextEdit { background: %1; color: %2; border: none; border-radius: 8px; }")
            .arg(c.surfaceContainerLowest.name(), c.onSurface.name()));
    panel->setUndoRedoEnabled(false);
    // Sizes the panel for exactly `lines` rows plus 24 px of padding. For example, at a 16 px line
    // spacing, 3 lines give 48 + 24 = 72 px. Longer text scrolls inside this fixed height.
    const int height = panel->fontMetrics().lineSpacing() * lines + 24;
    panel->setFixedHeight(height);
    return panel;
}

} // namespace
} // namespace credential_dialogs

// Returns a new dialog parented to `parent` and hands back its content column and its button row
// through the two out-pointers, which must not be null. The caller shows the dialog and deletes
// it.
QDialog* databaseDialog(QWidget* parent, const QString& title, int width, QVBoxLayout** content, QHBoxLayout** buttons)
{
    auto* dialog = new QDialog(parent);
    dialog->setWindowTitle(title);
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(24, 24, 24, 20);
    layout->setSpacing(16);
    // SetMinimumSize keeps the dialog from shrinking below what the fixed-width title and column
    // need.
    layout->setSizeConstraint(QLayout::SetMinimumSize);
    // `width` wide, narrowed only by a small window. The column is fixed so that wrapped text takes its
    // width rather than a narrow shape of its own; showDialog then gives the dialog the height it needs.
    const int columnWidth = dialogColumnWidth(parent, width - 48, 48);
    auto* heading = new WrappedLabel(dialog);
    heading->setObjectName(QStringLiteral("dialogTitle"));
    heading->setTextFormat(Qt::PlainText);
    heading->setText(title);
    AppText::apply(heading, AppText::headlineSmall());
    heading->setFixedWidth(columnWidth);
    layout->addWidget(heading);
    auto* body = new QWidget(dialog);
    body->setFixedWidth(columnWidth);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    layout->addWidget(body);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    // The stretch comes first, so buttons that callers append later line up at the right end of
    // the row.
    row->addStretch(1);
    layout->addLayout(row);
    *content = column;
    *buttons = row;
    return dialog;
}

// Resolves to the chosen lifetime. It resolves to nullopt when the dialog is cancelled, when it is
// destroyed while open, or when no chip is checked.
QCoro::Task<std::optional<std::chrono::hours>> showTemporaryCredentialDialog(QWidget* context)
{
    using namespace credential_dialogs;
    QVBoxLayout* content = nullptr;
    QHBoxLayout* buttons = nullptr;
    // Held in a QPointer because the dialog may be deleted, for example together with its parent,
    // while this coroutine waits in showDialog.
    QPointer<QDialog> dialog
        = databaseDialog(context, QStringLiteral("Issue a temporary login"), 480, &content, &buttons);
    dialog->setObjectName(QStringLiteral("temporaryCredentialDialog"));
    auto* text = AppText::label(QStringLiteral("Creates a new read-only database user with a generated password. "
                                               "It's dropped from the database automatically when it expires, or "
                                               "when you revoke it."),
        AppText::bodyMedium().withColor(AppTheme::current().colors.onSurfaceVariant), dialog);
    text->setWordWrap(true);
    content->addWidget(text);
    // Each chip's button-group id is its lifetime in hours, so the checked id is the answer
    // itself: "7 days" is 168.
    const QList<std::pair<QString, int>> choices = {{QStringLiteral("1 hour"), 1}, {QStringLiteral("8 hours"), 8},
        {QStringLiteral("1 day"), 24}, {QStringLiteral("7 days"), 168}, {QStringLiteral("30 days"), 720}};
    auto* chipBox = new QWidget(dialog);
    auto* flow = new FlowLayout(chipBox, 8, 8);
    auto* group = new QButtonGroup(dialog);
    group->setExclusive(true);
    for (const auto& [label, hours] : choices) {
        auto* chip = new QPushButton(label, chipBox);
        AppTheme::setRole(chip, "chip");
        chip->setCheckable(true);
        // "8 hours" starts checked, and the exclusive group keeps at most one chip checked after
        // the user picks another.
        chip->setChecked(hours == 8);
        chip->setAutoDefault(false);
        group->addButton(chip, hours);
        flow->addWidget(chip);
    }
    content->addWidget(chipBox);
    const DialogFoot foot = dialogFoot(dialog, QStringLiteral("Cancel"), QStringLiteral("Issue"));
    buttons->addLayout(foot.row);
    QObject::connect(foot.dismiss, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(foot.confirm, &QPushButton::clicked, dialog, &QDialog::accept);
    const int result = co_await showDialog(dialog);
    // The dialog is null here if it was destroyed during the wait. The button group was its child,
    // so it must not be read in that case.
    if (!dialog)
        co_return std::nullopt;
    // Read before deleteLater. checkedId gives -1 when nothing is checked, which the test below
    // treats like a cancel.
    const int hours = group->checkedId();
    dialog->deleteLater();
    if (result != QDialog::Accepted || hours <= 0)
        co_return std::nullopt;
    co_return std::chrono::hours(hours);
}

// Shows the text of a credentials file and returns after the user confirms saving it. `text` is
// taken by value so it stays alive across the suspension.
QCoro::Task<void> showCredentialsFileDialog(QWidget* context, QString text)
{
    using namespace credential_dialogs;
    QVBoxLayout* content = nullptr;
    QHBoxLayout* buttons = nullptr;
    QPointer<QDialog> dialog = databaseDialog(context, QStringLiteral("Credentials file"), 560, &content, &buttons);
    dialog->setObjectName(QStringLiteral("credentialsFileDialog"));
    content->addWidget(new NoticeBanner(StatusTone::Warning, AppIcons::Ref("save"), QStringLiteral("Shown once"),
        QStringLiteral("Copy this into a password manager or a .env file now. It can't be downloaded again until the "
                       "credential is rotated."),
        {}, {}, dialog));
    // Sizes the panel to the file's line count, clamped to 3–12 rows. A 5-line file gets 5 rows; a
    // 20-line file gets 12 rows and scrolls.
    const int lines = std::clamp(int(text.count(QLatin1Char('\n'))) + 1, 3, 12);
    content->addWidget(secretPanel(text, lines, dialog));
    auto* copy = copyButton(dialog);
    auto* saved = filledButton(QStringLiteral("I've saved it"), dialog);
    buttons->addWidget(copy);
    buttons->addWidget(saved);
    // The lambda captures its own copy of the text, so Copy keeps working for as long as the
    // dialog lives.
    QObject::connect(copy, &QPushButton::clicked, dialog, [text] { QGuiApplication::clipboard()->setText(text); });
    QObject::connect(saved, &QPushButton::clicked, dialog, &QDialog::accept);
    // The download is spent: only "I've saved it" closes the one view of the file, never Esc or the window's
    // close button.
    const DialogHold shownOnce(dialog);
    auto shown = showDialog(dialog);
    co_await std::move(shown);
    // Scheduled with deleteLater only if the dialog still exists, since it may have been destroyed
    // while this coroutine was suspended.
    if (dialog)
        dialog->deleteLater();
}

// Shows the warning, a one-row panel holding the password, and Copy/Done buttons. Copy sets
// copied_, which reject reads to decide whether closing needs a confirmation.
UnsavedPasswordDialog::UnsavedPasswordDialog(const QString& password, QWidget* parent)
    : QDialog(parent)
{
    using namespace credential_dialogs;
    setObjectName(QStringLiteral("unsavedPasswordDialog"));
    setWindowTitle(QStringLiteral("Save this password now"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 20);
    layout->setSpacing(16);
    layout->addWidget(AppText::label(QStringLiteral("Save this password now"), AppText::headlineSmall(), this));
    auto* text = AppText::label(QStringLiteral("The database now uses a new password, but storing it in the vault "
                                               "failed. This is the only copy — save it, then contact an "
                                               "administrator to update the stored credential."),
        AppText::bodyMedium().withColor(AppTheme::current().colors.onSurfaceVariant), this);
    text->setWordWrap(true);
    text->setMaximumWidth(480);
    layout->addWidget(text);
    layout->addWidget(secretPanel(password, 1, this));
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    auto* copy = copyButton(this);
    auto* done = filledButton(QStringLiteral("Done"), this);
    row->addWidget(copy);
    row->addWidget(done);
    layout->addLayout(row);
    connect(copy, &QPushButton::clicked, this, [this, password] {
        QGuiApplication::clipboard()->setText(password);
        copied_ = true;
    });
    // Done calls reject rather than accept, so it gets the same confirmation as Esc and the
    // window's close button.
    connect(done, &QPushButton::clicked, this, &UnsavedPasswordDialog::reject);
}

// Handles Done, Esc and the close button alike. After a copy, the dialog closes at once. Otherwise
// it starts one confirmation, and further close requests are ignored while that confirmation is
// open.
void UnsavedPasswordDialog::reject()
{
    if (copied_) {
        QDialog::reject();
        return;
    }
    if (!asking_)
        closeAfterAsking();
}

// Asks over this dialog. On "Close", it calls the base QDialog::reject, which skips the override
// and so doesn't ask again. On "Back", it only clears asking_, so a later close asks again.
QCoro::Task<void> UnsavedPasswordDialog::closeAfterAsking()
{
    // This dialog may be destroyed while the question is open. The guard stops the coroutine from
    // touching members after that.
    QPointer<UnsavedPasswordDialog> guard(this);
    asking_ = true;
    auto* question = new ConfirmDialog(QStringLiteral("Close without saving the password?"),
        QStringLiteral("The database already uses this password and the vault has no copy of it. Once this dialog "
                       "closes it can't be shown again."),
        QStringLiteral("Close"), FootAction::Destroys, this);
    question->setObjectName(QStringLiteral("closeWithoutSaving"));
    question->setCancelLabel(QStringLiteral("Back"));
    // WA_DeleteOnClose frees the question when it closes, which is why nothing here deletes it.
    question->setAttribute(Qt::WA_DeleteOnClose);
    const int answer = co_await showDialog(question);
    if (!guard)
        co_return;
    asking_ = false;
    if (answer == QDialog::Accepted)
        QDialog::reject();
}

// Shows one UnsavedPasswordDialog and schedules its deletion afterwards, unless it was already
// destroyed.
QCoro::Task<void> showUnsavedPasswordDialog(QWidget* context, QString password)
{
    QPointer<UnsavedPasswordDialog> dialog = new UnsavedPasswordDialog(password, context);
    co_await showDialog(dialog);
    if (dialog)
        dialog->deleteLater();
}
