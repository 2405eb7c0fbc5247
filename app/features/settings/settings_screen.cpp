/*
 * Shows and changes the single access setting. The constructor builds a stack of three pages
 * (loading, failure text and the scrolling settings list) and starts one load; its result is kept
 * in settings_ and drives both the subtitle and the switch. A click on the switch only requests a
 * change: change() asks for a password when turning login on, sends the update, then either hands
 * off to the access-mode callback or shows the returned settings. busy_ keeps the switch disabled
 * and a second change out while one is running.
 */
#include "features/settings/settings_screen.h"

#include "api/api_client.h"
#include "api/run_detached.h"
#include "api/session_api.h"
#include "features/settings/require_login_dialog.h"
#include "models/session.h"
#include "theme/app_text.h"
#include "theme/app_theme.h"
#include "widgets/app_bar.h"
#include "widgets/flush_column.h"
#include "widgets/press_guard.h"
#include "widgets/show_dialog.h"
#include "widgets/snack_bar.h"
#include "widgets/toggle_switch.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// Used only when the server listens on localhost, the one case in which the switch is enabled.
const QString localSubtitle = QStringLiteral(
    "Off: anyone using this computer can manage every connected server without signing in, like Docker Desktop. "
    "Turn this on if other people use this computer. On: everyone must sign in.");
const QString networkSubtitle
    = QStringLiteral("This server listens on a network address, so login is always required. Local access can only be "
                     "configured when the server listens on localhost.");

QLabel* centred(const QString& text, QWidget* parent)
{
    auto* label = AppText::label(text, AppText::bodyMedium(), parent);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

} // namespace

SettingsScreen::SettingsScreen(
    ApiClient* client, std::function<void(bool loginRequired)> onAccessModeChanged, QWidget* parent)
    : QWidget(parent)
    , client_(client)
    , onAccessModeChanged_(std::move(onAccessModeChanged))
{
    auto* layout = flushColumn(this);

    layout->addWidget(new AppBar(this, QStringLiteral("Settings")));

    body_ = new QStackedWidget(this);
    loading_ = centred(QStringLiteral("Loading settings…"), body_);
    // Its text is filled in on failure; it is selectable so the error can be copied.
    failed_ = centred(QString(), body_);
    failed_->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* scroll = new QScrollArea(body_);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* list = new QWidget(scroll);
    auto* content = new QVBoxLayout(list);
    content->setContentsMargins(0, 16, 0, 16);
    content->setSpacing(8);
    auto* heading = AppText::label(QStringLiteral("Access"), AppText::titleLarge(), list);
    heading->setContentsMargins(16, 0, 16, 0);
    content->addWidget(heading);

    auto* row = new QWidget(list);
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(16, 8, 24, 8);
    rowLayout->setSpacing(16);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(AppText::label(QStringLiteral("Require login on this computer"), AppText::bodyLarge(), row));
    subtitle_ = AppText::label(QString(), AppText::bodyMedium(), row);
    subtitle_->setWordWrap(true);
    texts->addWidget(subtitle_);
    rowLayout->addLayout(texts, 1);
    switch_ = new ToggleSwitch(row);
    switch_->setObjectName(QStringLiteral("requireLocalLogin"));
    switch_->setAccessibleName(QStringLiteral("Require login on this computer"));
    rowLayout->addWidget(switch_, 0, Qt::AlignVCenter);
    content->addWidget(row);
    content->addStretch(1);
    scroll->setWidget(list);

    body_->addWidget(loading_);
    body_->addWidget(failed_);
    // The page order matters: showSettings selects the list by index 2.
    body_->addWidget(scroll);
    layout->addWidget(body_, 1);

    connect(switch_, &ToggleSwitch::toggleRequested, this, [this](bool on) { change(on); });
    updateSwitch();
    // The load runs on its own; the constructor returns while the loading page shows.
    runDetached(load());
}

QCoro::Task<void> SettingsScreen::load()
{
    body_->setCurrentWidget(loading_);
    // The request goes through load_; on success the settings are shown, on failure the error text
    // replaces the loading page.
    auto run = runLoad(
        load_, this, client_->getAccessSettings(), [this](Json settings) { showSettings(settings); },
        [this](std::exception_ptr failure) {
            failed_->setText(QStringLiteral("Could not load settings: ") + errorText(failure));
            body_->setCurrentWidget(failed_);
        });
    co_await std::move(run);
}

void SettingsScreen::showSettings(const Json& settings)
{
    settings_ = settings;
    // localListener picks the subtitle and, in updateSwitch, whether the switch can be used at
    // all.
    const bool local = accessFlag(settings_, "localListener");
    subtitle_->setText(local ? localSubtitle : networkSubtitle);
    body_->setCurrentIndex(2);
    updateSwitch();
}

void SettingsScreen::updateSwitch()
{
    // The switch shows only the stored value, never the click itself, so a cancelled or failed
    // change leaves it where it was.
    switch_->setOn(accessFlag(settings_, "requireLocalLogin"));
    switch_->setEnabled(accessFlag(settings_, "localListener") && !busy_);
}

QCoro::Task<void> SettingsScreen::change(bool requireLogin)
{
    // The control whose click started this takes no second press until it ends.
    const PressHold pressHold = PressGuard::holdPressed();
    // Only one change runs at a time; a request arriving while busy is dropped.
    if (busy_)
        co_return;
    // The screen may be destroyed while the dialog or the request is awaited; guard is null then,
    // and each later step checks it before touching members.
    QPointer<SettingsScreen> guard(this);
    std::optional<QString> password;
    // Only turning login on asks for a password; turning it off sends an empty optional.
    if (requireLogin) {
        QPointer<RequireLoginDialog> dialog = new RequireLoginDialog(this);
        const int result = co_await showDialog(dialog);
        // The dialog is checked as well, since it can go away with its parent while open.
        if (!guard || !dialog)
            co_return;
        // deleteLater defers the deletion, so the password can still be read below.
        dialog->deleteLater();
        if (result != QDialog::Accepted)
            co_return;
        password = dialog->password();
    }
    // busy_ is set only after the dialog, so cancelling it never disables the switch.
    busy_ = true;
    updateSwitch();
    try {
        const Json settings = co_await client_->updateAccessSettings(requireLogin, password);
        if (!guard)
            co_return;
        if (accessFlag(settings, "localListener")) {
            // The gate ends this session, which may dispose of this screen at once.
            const auto onChanged = onAccessModeChanged_;
            if (onChanged)
                onChanged(requireLogin);
        } else {
            // The switch and subtitle update from the server's answer, not from the request.
            showSettings(settings);
        }
    } catch (const std::exception& e) {
        // On failure settings_ is unchanged, so once busy_ clears the switch returns to the last
        // known value.
        if (guard)
            SnackBar::show(this, QStringLiteral("Could not change login setting: ") + errorText(e));
    }
    // Reached after both success and failure, unless the screen is already gone.
    if (!guard)
        co_return;
    busy_ = false;
    updateSwitch();
}
