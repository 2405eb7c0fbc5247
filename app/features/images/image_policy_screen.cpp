/*
 * Builds the administrators' image-policy page: a switch for the allow-list setting, a stacked
 * area that shows a spinner, a message or the approved patterns, and a floating Add button. The
 * setting loads once into enabled_, and showSwitch derives the switch from enabled_ and busy_.
 * Patterns load through loadPatterns, whose LoadSlot ticket decides whether a finished load may
 * still show its result; a successful add or delete calls refreshPatterns again. Every coroutine
 * holds a QPointer guard and touches the widget after an await only while it still exists.
 */
#include "features/images/image_policy_screen.h"

#include "api/api_exception.h"
#include "api/images_api.h"
#include "api/run_detached.h"
#include "features/images/image_admin_widgets.h"
#include "theme/app_text.h"
#include "theme/app_theme.h"
#include "widgets/press_guard.h"
#include "widgets/progress_spinner.h"
#include "widgets/show_dialog.h"
#include "widgets/snack_bar.h"
#include "widgets/text_field.h"
#include "widgets/toggle_switch.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace image_policy_screen {
namespace {

// Builds the padded message used both for an empty pattern list and for a load error; plain text
// keeps error text from being read as rich text.
QWidget* paddedText(const QString& text, QWidget* parent)
{
    auto* label = AppText::label(text, AppText::bodyMedium(), parent);
    label->setObjectName(QStringLiteral("patternsMessage"));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setContentsMargins(24, 24, 24, 24);
    return label;
}

} // namespace
} // namespace image_policy_screen

ImagePolicyScreen::ImagePolicyScreen(ApiClient* client, QWidget* parent)
    : QWidget(parent)
    , client_(client)
{
    const ColorScheme& c = AppTheme::current().colors;
    setObjectName(QStringLiteral("imagePolicyScreen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* page = new QWidget(scroll);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 8, 0, 88);
    column->setSpacing(0);

    auto* switchRow = new QWidget(page);
    auto* switchLine = new QHBoxLayout(switchRow);
    switchLine->setContentsMargins(16, 8, 16, 8);
    switchLine->setSpacing(16);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    const QString title = QStringLiteral("Restrict deployment to approved images");
    texts->addWidget(AppText::label(title, AppText::bodyLarge().withColor(c.onSurface), switchRow));
    auto* subtitle = AppText::label(
        QStringLiteral("When on, container create/recreate and stack deploy/redeploy are rejected unless the image "
                       "matches a pattern below."),
        AppText::bodyMedium().withColor(c.onSurfaceVariant), switchRow);
    subtitle->setWordWrap(true);
    texts->addWidget(subtitle);
    switchLine->addLayout(texts, 1);
    switch_ = new ToggleSwitch(switchRow);
    switch_->setObjectName(QStringLiteral("policySwitch"));
    switch_->setAccessibleName(title);
    // Disabled from the start, so no change can be sent before the setting is known.
    switch_->setEnabled(false);
    switchLine->addWidget(switch_, 0, Qt::AlignVCenter);
    column->addWidget(switchRow);
    // The switch moves only once the change is made.
    connect(switch_, &ToggleSwitch::toggleRequested, this, [this](bool on) { runDetached(toggle(on)); });

    auto* divider = new QFrame(page);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: %1;").arg(c.outlineVariant.name()));
    column->addWidget(divider);

    patterns_ = new QStackedWidget(page);
    patterns_->setObjectName(QStringLiteral("patterns"));
    // loading_ is the stack's permanent first page; showPatterns(nullptr) returns to it.
    loading_ = new QWidget(patterns_);
    auto* loadingLayout = new QVBoxLayout(loading_);
    loadingLayout->setContentsMargins(24, 24, 24, 24);
    loadingLayout->addWidget(new ProgressSpinner(36, loading_), 0, Qt::AlignCenter);
    patterns_->addWidget(loading_);
    column->addWidget(patterns_);
    column->addStretch(1);
    scroll->setWidget(page);
    layout->addWidget(scroll);

    add_ = new WideFloatingButton(AppIcons::Ref("add"), QStringLiteral("Add pattern"), this);
    connect(add_, &QPushButton::clicked, this, [this] { runDetached(addPattern()); });
    // The setting and the patterns load independently; either can fail without affecting the
    // other.
    runDetached(loadSetting());
    refreshPatterns();
}

// An unknown setting shows as off; the switch can be moved only when the setting is known and no
// change is in flight.
void ImagePolicyScreen::showSwitch()
{
    switch_->setOn(enabled_.value_or(false));
    switch_->setEnabled(enabled_.has_value() && !busy_);
}

// On failure enabled_ stays empty, which keeps the switch disabled for the life of the screen.
QCoro::Task<void> ImagePolicyScreen::loadSetting()
{
    QPointer<ImagePolicyScreen> guard(this);
    try {
        auto request = client_->getImagePolicyEnabled();
        const bool enabled = co_await std::move(request);
        if (!guard)
            co_return;
        enabled_ = enabled;
    } catch (...) {
        // The switch stays off and cannot be moved.
    }
    // Runs after both success and failure, so the switch always reflects enabled_ once the load
    // ends.
    if (guard)
        showSwitch();
}

QCoro::Task<void> ImagePolicyScreen::toggle(bool enabled)
{
    // The control whose click started this takes no second press until it ends.
    const PressHold pressHold = PressGuard::holdPressed();
    // A second toggle while one is in flight, or before the setting has loaded, is dropped.
    if (busy_ || !enabled_)
        co_return;
    QPointer<ImagePolicyScreen> guard(this);
    // busy_ disables the switch for the whole request.
    busy_ = true;
    showSwitch();
    try {
        auto request = client_->setImagePolicyEnabled(enabled);
        co_await std::move(request);
        // enabled_ changes only on success, so after a failure showSwitch puts the switch back to
        // the earlier setting.
        if (guard)
            enabled_ = enabled;
    } catch (...) {
        if (guard)
            SnackBar::show(this, QStringLiteral("Failed to update policy: ") + errorText(std::current_exception()));
    }
    if (guard) {
        busy_ = false;
        showSwitch();
    }
}

void ImagePolicyScreen::refreshPatterns()
{
    runDetached(loadPatterns());
}

// The previous content is hidden at once and deleted later; null content switches the stack back
// to the spinner.
void ImagePolicyScreen::showPatterns(QWidget* content)
{
    if (content_) {
        content_->hide();
        content_->deleteLater();
    }
    content_ = content;
    if (!content) {
        patterns_->setCurrentWidget(loading_);
        return;
    }
    patterns_->addWidget(content);
    patterns_->setCurrentWidget(content);
}

QCoro::Task<void> ImagePolicyScreen::loadPatterns()
{
    QPointer<ImagePolicyScreen> guard(this);
    // Every load takes a ticket; results, including errors, are shown only when slot_.finish
    // accepts this load's ticket.
    const LoadSlot::Ticket ticket = slot_.start();
    // The old rows go away and the spinner shows while the request is pending.
    showPatterns(nullptr);
    try {
        auto request = client_->listApprovedImages();
        const QList<ApprovedImage> list = co_await std::move(request);
        if (!guard || !slot_.finish(ticket))
            co_return;
        // An empty list shows a message instead of an empty column.
        if (list.isEmpty()) {
            showPatterns(image_policy_screen::paddedText(
                QStringLiteral("No approved image patterns configured yet."), patterns_));
            co_return;
        }
        auto* rows = new QWidget(patterns_);
        rows->setObjectName(QStringLiteral("patternList"));
        auto* column = new QVBoxLayout(rows);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        for (const ApprovedImage& p : list)
            column->addWidget(adminListRow(
                AppIcons::Ref("check_circle"), p.pattern, p.note, QStringLiteral("Remove ") + p.pattern,
                [this, p] { runDetached(deletePattern(p)); }, rows));
        showPatterns(rows);
    } catch (...) {
        if (!guard || !slot_.finish(ticket))
            co_return;
        showPatterns(image_policy_screen::paddedText(
            QStringLiteral("Failed to load patterns: ") + errorText(std::current_exception()), patterns_));
    }
}

QCoro::Task<void> ImagePolicyScreen::addPattern()
{
    QPointer<ImagePolicyScreen> guard(this);
    // Unlike the remove dialog elsewhere, this dialog has no delete-on-close; it is deleted below
    // once its fields are read.
    auto* dialog = new AddFormDialog(QStringLiteral("Add approved image pattern"), this);
    dialog->setObjectName(QStringLiteral("addPatternDialog"));
    TextField* pattern = dialog->addField(
        QStringLiteral("Pattern"), QStringLiteral("nginx, nginx:1.27, nginx:1.*, registry.example.com/team/*"));
    dialog->addNote(QStringLiteral("A repository allows all its tags; * matches anything."));
    TextField* note = dialog->addField(QStringLiteral("Note (optional)"));
    QPointer<AddFormDialog> alive(dialog);
    auto shown = showDialog(dialog);
    const int answer = co_await std::move(shown);
    // The dialog can be destroyed with the screen while shown; then its fields are gone and
    // nothing more runs.
    if (!alive)
        co_return;
    // The texts are read before deleteLater; a pattern that trims to empty is dropped silently,
    // with no request.
    const QString patternText = pattern->text().trimmed();
    const QString noteText = note->text().trimmed();
    dialog->deleteLater();
    if (!guard || answer != QDialog::Accepted || patternText.isEmpty())
        co_return;
    try {
        auto request = client_->createApprovedImage(patternText, noteText);
        co_await std::move(request);
        if (guard)
            refreshPatterns();
    } catch (...) {
        if (guard)
            SnackBar::show(this, QStringLiteral("Failed to add pattern: ") + errorText(std::current_exception()));
    }
}

// Deletes at once, with no confirmation; a failure leaves the list as it was and shows the error.
QCoro::Task<void> ImagePolicyScreen::deletePattern(ApprovedImage pattern)
{
    QPointer<ImagePolicyScreen> guard(this);
    try {
        auto request = client_->deleteApprovedImage(pattern.id);
        co_await std::move(request);
        if (guard)
            refreshPatterns();
    } catch (...) {
        if (guard)
            SnackBar::show(this, QStringLiteral("Failed to remove pattern: ") + errorText(std::current_exception()));
    }
}
