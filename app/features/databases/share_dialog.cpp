/*
 * Builds and runs the dialog that shares one credential. It shows the credential's current grants,
 * offers the user directory without the owner, and offers expiry chips for the next share. The
 * constructor lays out the widgets and starts two detached loads, one for grants and one for
 * users; their answers fill grants_ and the picker in whatever order they arrive. share() and
 * unshare() bracket their request with beginChange() and endChange(), a counter that keeps a
 * DialogHold and disables Close while any change runs. Every successful change ends in
 * showGrants(), which rebuilds the grant list from grants_ and grows the window to fit.
 */
#include "features/databases/share_dialog.h"

#include "api/databases_api.h"
#include "api/run_detached.h"
#include "features/databases/credential_dialogs.h"
#include "features/databases/database_widgets.h"
#include "models/formatters.h"
#include "theme/app_icons.h"
#include "theme/app_text.h"
#include "theme/app_theme.h"
#include "widgets/busy_strip.h"
#include "widgets/dialog_foot.h"
#include "widgets/flow_layout.h"
#include "widgets/load_slot.h"
#include "widgets/message_room.h"
#include "widgets/show_dialog.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

ShareDialog::ShareDialog(ApiClient* client, DatabaseCredential credential, QWidget* parent)
    : QDialog(parent)
    , client_(client)
    , credential_(std::move(credential))
    , clock_([] { return QDateTime::currentDateTime(); })
{
    const ColorScheme& c = AppTheme::current().colors;
    setObjectName(QStringLiteral("shareDialog"));
    // The credential's name is lowercased in the title, so a credential named "Prod DB" gives
    // "Share prod db".
    const QString title = QStringLiteral("Share ") + credential_.name.toLower();
    setWindowTitle(title);
    // A fixed width lets the wrapped texts take their height before the window is sized.
    setFixedWidth(480);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 20);
    layout->setSpacing(12);
    // The dialog grows with the grants as they arrive.
    layout->setSizeConstraint(QLayout::SetMinimumSize);
    layout->addWidget(AppText::label(title, AppText::headlineSmall(), this));
    auto* intro = AppText::label(QStringLiteral("People you share with can reveal, copy and download this credential. "
                                                "Only you and admins can rotate it or change who it's shared with."),
        AppText::bodySmall().withColor(c.onSurfaceVariant), this);
    intro->setWordWrap(true);
    // 480 - 48 is the fixed width less the 24-pixel left and right margins; reserving that height
    // up front keeps the wrapped intro from being squeezed when the window is first sized.
    intro->setMinimumHeight(intro->heightForWidth(480 - 48));
    layout->addWidget(intro);
    // The strip stays visible while grants_ holds no list; showGrants() hides it once a list
    // arrives.
    grantsProgress_ = busyStrip(this);
    grantsProgress_->show();
    layout->addWidget(grantsProgress_);
    grantRows_ = new QVBoxLayout;
    grantRows_->setSpacing(0);
    layout->addLayout(grantRows_);
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    layout->addWidget(line);

    layout->addWidget(AppText::label(QStringLiteral("Share with"), AppText::labelLarge(), this));
    users_ = new QComboBox(this);
    users_->setObjectName(QStringLiteral("Share with"));
    users_->setPlaceholderText(QStringLiteral("Choose a user"));
    // No user is chosen at the start, so updateShareButton() below leaves Share disabled.
    users_->setCurrentIndex(-1);
    layout->addWidget(users_);
    auto* chipBox = new QWidget(this);
    auto* flow = new FlowLayout(chipBox, 8, 8);
    expiries_ = new QButtonGroup(this);
    expiries_->setExclusive(true);
    // Each chip's button id is its expiry in hours, and 0 marks "No expiry", which expiry() turns
    // into none.
    const QList<std::pair<QString, int>> table = {{QStringLiteral("1 day"), 24}, {QStringLiteral("7 days"), 168},
        {QStringLiteral("30 days"), 720}, {QStringLiteral("No expiry"), 0}};
    for (const auto& [label, hours] : table) {
        auto* chip = new QPushButton(label, chipBox);
        AppTheme::setRole(chip, "chip");
        chip->setCheckable(true);
        // Only the 7-day chip (168 hours) starts checked.
        chip->setChecked(hours == 168);
        // Without this, a push button in a dialog can become the default and be pressed by Enter.
        chip->setAutoDefault(false);
        expiries_->addButton(chip, hours);
        flow->addWidget(chip);
    }
    layout->addWidget(chipBox);
    error_ = AppText::label(QString(), AppText::bodyMedium().withColor(c.error), this);
    error_->setObjectName(QStringLiteral("shareError"));
    error_->setWordWrap(true);
    error_->hide();
    layout->addWidget(error_);
    // A refusal takes this room: "Share" stays where it was pressed.
    layout->addWidget(new MessageRoom(error_, layout->spacing(), 0, this));

    const DialogFoot foot = dialogFoot(this, QStringLiteral("Close"), QStringLiteral("Share"));
    close_ = foot.dismiss;
    share_ = foot.confirm;
    layout->addLayout(foot.row);
    connect(close_, &QPushButton::clicked, this, &QDialog::reject);
    // The click does not wait for the share; runDetached lets the coroutine finish on its own.
    connect(share_, &QPushButton::clicked, this, [this] { runDetached(share()); });
    connect(users_, &QComboBox::currentIndexChanged, this, [this] { updateShareButton(); });
    updateShareButton();
    // With grants_ still empty this draws only the progress strip.
    showGrants();

    // Both loads run at once, and neither depends on the other's answer.
    runDetached(loadGrants());
    runDetached(loadUsers());
}

std::optional<std::chrono::hours> ShareDialog::expiry() const
{
    // checkedId() is -1 when no chip is checked; that and the "No expiry" id 0 both give none. The
    // 30-day chip gives 720 hours.
    const int hours = expiries_->checkedId();
    if (hours <= 0)
        return std::nullopt;
    return std::chrono::hours(hours);
}

void ShareDialog::updateShareButton()
{
    // Share needs a chosen user and no share already running.
    share_->setEnabled(users_->currentIndex() >= 0 && !sharing_);
}

void ShareDialog::beginChange()
{
    // changing_ counts changes that overlap. Only the first takes the hold: a share starting at 0
    // moves it to 1 and takes the hold, and an unshare starting meanwhile moves it to 2 and
    // returns here.
    if (changing_++ > 0)
        return;
    // Closing now would hide the change's answer: "Close" waits with Esc and the window's close button.
    open_ = DialogHold(this);
    close_->setEnabled(false);
}

void ShareDialog::endChange()
{
    // Only the last change to finish releases the hold and re-enables Close.
    if (--changing_ > 0)
        return;
    open_.reset();
    close_->setEnabled(true);
}

void ShareDialog::setError(const std::optional<QString>& error)
{
    // An empty optional clears the text and hides the label.
    error_->setText(error.value_or(QString()));
    error_->setVisible(error.has_value());
}

QCoro::Task<void> ShareDialog::loadGrants()
{
    auto listing = client_->listSecretGrants(credential_.id);
    auto run = runLoad(
        grantsSlot_, this, std::move(listing),
        [this](QList<SecretGrant> grants) {
            grants_ = std::move(grants);
            showGrants();
        },
        // The progress bar stays; a later share or removal replaces the list.
        [](std::exception_ptr) {});
    co_await std::move(run);
}

QCoro::Task<void> ShareDialog::loadUsers()
{
    auto listing = client_->listUserDirectory();
    auto run = runLoad(
        usersSlot_, this, std::move(listing),
        [this](QList<DirectoryUser> users) {
            // The owner is left out because the owner needs no grant. With no ownerId every user
            // is listed. Each item's data is the user id that share() sends.
            for (const DirectoryUser& u : users)
                if (!credential_.ownerId || u.id != *credential_.ownerId)
                    users_->addItem(u.email, u.id);
            // Adding the first item can make it current, so the choice is reset and the user must
            // pick before Share enables.
            users_->setCurrentIndex(-1);
            updateShareButton();
        },
        // Without the directory nobody can be chosen, and "Share" stays disabled.
        [](std::exception_ptr) {});
    co_await std::move(run);
}

void ShareDialog::showGrants()
{
    const ColorScheme& c = AppTheme::current().colors;
    // grants_ is empty before the first list arrives and again after a withdrawal, until the
    // reload answers.
    grantsProgress_->setVisible(!grants_);
    // The old box is dropped whole and rebuilt from grants_; deleteLater leaves its destruction to
    // the event loop.
    if (grantBox_) {
        grantRows_->removeWidget(grantBox_);
        grantBox_->deleteLater();
        grantBox_ = nullptr;
    }
    if (!grants_)
        return;
    grantBox_ = new QWidget(this);
    auto* rows = new QVBoxLayout(grantBox_);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(2);
    // An empty list shows only this note, and the loop below adds no rows.
    if (grants_->isEmpty())
        rows->addWidget(AppText::label(
            QStringLiteral("Not shared with anyone."), AppText::bodyMedium().withColor(c.onSurfaceVariant), grantBox_));
    // One reading of the clock serves every row, so all expiries are judged against the same
    // moment.
    const QDateTime now = clock_();
    for (const SecretGrant& grant : std::as_const(*grants_)) {
        auto* row = new QWidget(grantBox_);
        row->setObjectName(QStringLiteral("grant:") + grant.userId);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 4, 0, 4);
        line->setSpacing(12);
        auto* icon = new QLabel(row);
        icon->setPixmap(AppIcons::pixmap(AppIcons::Ref("person"), c.onSurfaceVariant, 24, devicePixelRatioF()));
        line->addWidget(icon);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(0);
        texts->addWidget(AppText::label(grant.email, AppText::bodyMedium(), row));
        QString until = QStringLiteral("No expiry");
        // A grant whose expiry is at or before now reads "Expired …", a later one reads "Until …",
        // and one with no expiry keeps "No expiry".
        if (grant.expiresAt)
            until = (now >= *grant.expiresAt ? QStringLiteral("Expired ") : QStringLiteral("Until "))
                + formatTimestamp(*grant.expiresAt);
        texts->addWidget(AppText::label(until, AppText::bodySmall().withColor(c.onSurfaceVariant), row));
        line->addLayout(texts, 1);
        auto* remove = new QToolButton(row);
        remove->setObjectName(QStringLiteral("stopSharing"));
        remove->setIcon(AppIcons::icon(AppIcons::Ref("close"), c.onSurfaceVariant));
        remove->setToolTip(QStringLiteral("Stop sharing"));
        // The grant is captured by value, so the withdrawal keeps its user id after grants_ is
        // replaced and this row is deleted.
        connect(remove, &QToolButton::clicked, this, [this, grant] { runDetached(unshare(grant)); });
        line->addWidget(remove);
        rows->addWidget(row);
    }
    grantRows_->addWidget(grantBox_);
    grantBox_->show();
    // Taller for the list, downwards, with the room for a refusal kept.
    layout()->activate();
    const int need = std::max(layout()->totalHeightForWidth(width()), minimumSizeHint().height());
    if (height() < need)
        resize(width(), need);
}

QCoro::Task<void> ShareDialog::share()
{
    // The dialog can be deleted while a request is awaited; guard turns that into an early return
    // that touches no member.
    QPointer<ShareDialog> guard(this);
    // This stops a second share while one runs, even if the call arrives with the button already
    // disabled.
    if (users_->currentIndex() < 0 || sharing_)
        co_return;
    sharing_ = true;
    beginChange();
    setError(std::nullopt);
    updateShareButton();
    const QString userId = users_->currentData().toString();
    std::optional<QDateTime> until;
    if (const auto hours = expiry())
        until = clock_().addSecs(qint64(hours->count()) * 3600);
    try {
        auto sharing = client_->shareSecret(credential_.id, userId, until);
        QList<SecretGrant> grants = co_await std::move(sharing);
        if (!guard)
            co_return;
        // A list still on its way is older than this answer.
        grantsSlot_.invalidate();
        grants_ = std::move(grants);
        // The picker is cleared so Share stays disabled until the next user is chosen.
        users_->setCurrentIndex(-1);
        showGrants();
    } catch (...) {
        if (!guard)
            co_return;
        // On a refusal the grants shown and the chosen user stay as they were, so the user can
        // retry.
        setError(errorMessage(std::current_exception()));
    }
    // These run after both success and refusal, but not when the dialog is gone.
    sharing_ = false;
    endChange();
    updateShareButton();
}

QCoro::Task<void> ShareDialog::unshare(SecretGrant grant)
{
    QPointer<ShareDialog> guard(this);
    beginChange();
    try {
        auto unsharing = client_->unshareSecret(credential_.id, grant.userId);
        co_await std::move(unsharing);
        if (!guard)
            co_return;
        // Emptying grants_ brings back the progress strip until the reload below answers with a
        // fresh list.
        grants_.reset();
        showGrants();
        // The reload is not awaited, so endChange() runs as soon as the withdrawal itself has
        // answered.
        runDetached(loadGrants());
    } catch (...) {
        if (!guard)
            co_return;
        setError(errorMessage(std::current_exception()));
    }
    endChange();
}

QCoro::Task<void> showShareDialog(QWidget* context, ApiClient* client, DatabaseCredential credential)
{
    // The dialog is held through a QPointer because it may be deleted while shown; it is only
    // deleted here if it still exists.
    QPointer<ShareDialog> dialog = new ShareDialog(client, std::move(credential), context);
    auto shown = showDialog(dialog);
    co_await std::move(shown);
    if (dialog)
        dialog->deleteLater();
}
