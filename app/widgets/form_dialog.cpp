#include "widgets/form_dialog.h"
#include "widgets/selectable_text.h"

#include "api/api_exception.h"
#include "theme/app_text.h"
#include "theme/app_theme.h"
#include "widgets/busy_button.h"
#include "widgets/column_scroll_area.h"
#include "widgets/dialog_foot.h"
#include "widgets/message_room.h"
#include "widgets/show_dialog.h"
#include "widgets/status_tone.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

FormDialog::FormDialog(
    const QString& title, const QString& actionLabel, QString failurePrefix, int fieldWidth, QWidget* parent)
    : QDialog(parent)
    , failurePrefix_(std::move(failurePrefix))
{
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    // The gaps are set one by one: the one above the buttons is room for messages.
    layout->setSpacing(0);
    // The field column keeps its width, narrowed only by a window too small for it.
    const int columnWidth = dialogColumnWidth(parent, fieldWidth, 2 * 24);
    auto* heading = AppText::label(title, AppText::headlineSmall(), this);
    heading->setWordWrap(true);
    heading->setMaximumWidth(columnWidth);
    layout->addWidget(heading);
    layout->addSpacing(16);

    column_ = new QWidget;
    auto* column = new QVBoxLayout(column_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    fields_ = new QVBoxLayout;
    fields_->setContentsMargins(0, 0, 0, 0);
    fields_->setSpacing(12);
    column->addLayout(fields_);
    // A refusal can quote an id or a path: it wraps inside such a word instead of being cut.
    error_ = new SelectableText(QString(), AppText::bodyMedium().withColor(toneColor(StatusTone::Failed)), column_);
    error_->setObjectName(QStringLiteral("dialogError"));
    error_->hide();
    column->addWidget(error_);
    column->addStretch(1);
    // In a window too short for the fields (or with taller fonts) they scroll between the title and the
    // buttons, which stay in view. They take the column's width, less a scroll bar while one shows.
    scroll_ = columnScrollArea(this, column_);
    scroll_->setFixedWidth(columnWidth);
    layout->addWidget(scroll_, 1);
    // A one-line refusal or a field's message takes this room: the buttons stay where they were pressed.
    layout->addWidget(new MessageRoom(error_, column->spacing(), 16, this));

    action_ = new BusyButton(actionLabel, this);
    const DialogFoot foot = dialogFoot(this, QStringLiteral("Cancel"), action_);
    cancel_ = foot.dismiss;
    layout->addLayout(foot.row);

    connect(cancel_, &QPushButton::clicked, this, [this] { done(Cancelled); });
    connect(action_, &QPushButton::clicked, this, [this] { submit(); });
}

QPushButton* FormDialog::actionButton() const
{
    return action_;
}

void FormDialog::addField(QWidget* field)
{
    field->setParent(column_);
    fields_->addWidget(field);
    // A line of text wraps at the column's width, whatever the font draws it.
    if (auto* text = qobject_cast<QLabel*>(field); text && text->pixmap().isNull())
        text->setWordWrap(true);
    // Tab goes on to the next field from a multi-line one too, rather than typing a tab into it.
    QList<QPlainTextEdit*> texts = field->findChildren<QPlainTextEdit*>();
    if (auto* text = qobject_cast<QPlainTextEdit*>(field))
        texts.append(text);
    for (QPlainTextEdit* text : texts)
        text->setTabChangesFocus(true);
}

void FormDialog::showFailure(const QString& text)
{
    error_->setText(text);
    error_->show();
    growDialogToContent(this);
    // Laid out at once: a scroll area among the fields would otherwise show a scroll bar until the next pass.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // Under fields that scroll, the line is brought into view.
    scroll_->ensureWidgetVisible(error_, 0, 0);
}

void FormDialog::clearFailure()
{
    error_->hide();
}

void FormDialog::setBusy(bool busy)
{
    busy_ = busy;
    open_ = busy && !closableWhileBusy_ ? DialogHold(this) : DialogHold();
    cancel_->setEnabled(!busy);
    action_->setBusy(busy);
    emit busyChanged(busy);
}

void FormDialog::setBusyLabel(const QString& label)
{
    action_->setBusyLabel(label);
}

QCoro::Task<void> FormDialog::submit()
{
    if (busy_)
        co_return;
    const bool valid = validate();
    if (valid)
        error_->hide();
    // The fields' own messages came or went: the room kept for them gives or takes back what they need,
    // the dialog grows only if that is not enough, and it is laid out at once, as for a failure.
    growDialogToContent(this);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    if (!valid)
        co_return;
    setBusy(true);
    QPointer<FormDialog> guard(this);
    std::optional<QString> failure;
    try {
        auto task = request();
        Reply reply = co_await task;
        if (!guard)
            co_return;
        if (reply.keptOpen) {
            setBusy(false);
            co_return;
        }
        if (!reply.refusal) {
            answer_ = std::move(reply.value);
            setBusy(false);
            accept();
            co_return;
        }
        failure = std::move(reply.refusal);
    } catch (...) {
        if (!guard)
            co_return;
        failure = failurePrefix_ + errorText(std::current_exception());
    }
    setBusy(false);
    showFailure(*failure);
}

std::optional<bool> FormDialog::savedOrCancelled(int result)
{
    if (result == QDialog::Accepted)
        return true;
    if (result == Cancelled)
        return false;
    return std::nullopt;
}

QCoro::Task<std::optional<bool>> FormDialog::showForOutcome(FormDialog* dialog)
{
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto showing = showDialog(dialog);
    const int result = co_await std::move(showing);
    co_return savedOrCancelled(result);
}
