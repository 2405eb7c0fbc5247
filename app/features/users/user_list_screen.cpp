/*
 * Shows all accounts in a stacked body that switches between a spinner, a scrolling list of
 * UserRow widgets and an error message. The constructor, the refresh button, the refresh shortcut,
 * the error page's retry and an accepted Add user dialog all start refresh(), which runs reload()
 * detached. Loads go through runLoad on slot_. Role changes and deletes from a row's menu go
 * through the page-change helpers and reload only when the change went through. The dialogs for
 * adding a user and resetting a password delete themselves on close.
 */
#include "features/users/user_list_screen.h"

#include "api/run_detached.h"
#include "api/session_api.h"
#include "features/users/add_user_dialog.h"
#include "features/users/reset_password_dialog.h"
#include "features/users/user_row.h"
#include "theme/app_icons.h"
#include "theme/app_text.h"
#include "theme/app_theme.h"
#include "widgets/app_bar.h"
#include "widgets/column_scroll_area.h"
#include "widgets/confirm_dialog.h"
#include "widgets/flush_column.h"
#include "widgets/page_action.h"
#include "widgets/page_intro.h"
#include "widgets/primary_action.h"
#include "widgets/progress_spinner.h"
#include "widgets/scroll_away_page.h"
#include "widgets/show_dialog.h"
#include "widgets/snack_bar.h"
#include "widgets/state_message.h"

#include <QFrame>
#include <QPointer>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

UserListScreen::UserListScreen(ApiClient* client, QString currentUserId, QWidget* parent)
    : QWidget(parent)
    , client_(client)
    , currentUserId_(std::move(currentUserId))
{
    auto* layout = flushColumn(this);

    const PrimaryAction add(QStringLiteral("Add user"), AppIcons::Ref("person_add"), [this] { addUser(); });
    auto* appBar = new AppBar(this, QStringLiteral("Users"));
    QToolButton* refreshButton = appBar->addIconAction(AppIcons::Ref("refresh"), QStringLiteral("Refresh"));
    connect(refreshButton, &QToolButton::clicked, this, &UserListScreen::refresh);
    appBar->addTrailing(add.appBarAction(appBar));
    layout->addWidget(appBar);
    // WidgetWithChildrenShortcut limits the platform refresh key to when focus is inside this
    // screen.
    auto* shortcut = new QShortcut(QKeySequence::Refresh, this);
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    connect(shortcut, &QShortcut::activated, this, &UserListScreen::refresh);

    // The intro scrolls away with the list.
    auto* page = new ScrollAwayPage(this);
    page->headerLayout()->addWidget(new PageIntro(
        QStringLiteral("People who can sign in, and their roles. Admins can manage users."), {}, nullptr, this));

    // Index 0 is the spinner and index 1 the scroll area, which showUsers picks by index. Error
    // pages are appended after them.
    body_ = new QStackedWidget(page);
    loading_ = new QWidget(body_);
    auto* loadingLayout = new QVBoxLayout(loading_);
    loadingLayout->addWidget(new ProgressSpinner(36, loading_), 0, Qt::AlignCenter);
    QScrollArea* scroll = columnScrollArea(body_);
    list_ = new QWidget(scroll);
    list_->setObjectName(QStringLiteral("userList"));
    rowsLayout_ = new QVBoxLayout(list_);
    rowsLayout_->setContentsMargins(0, 8, 0, 88);
    rowsLayout_->setSpacing(0);
    // The stretch stays last: showUsers inserts rows at 0, 1, 2… in front of it, so the rows pack
    // at the top.
    rowsLayout_->addStretch(1);
    scroll->setWidget(list_);
    body_->addWidget(loading_);
    body_->addWidget(scroll);
    page->setBody(body_);
    page->follow(scroll);
    layout->addWidget(page, 1);

    add.fab(this);
    refresh();
}

QList<UserRow*> UserListScreen::rows() const
{
    // Only direct children of list_ count, so the widgets inside each row are not returned.
    return list_->findChildren<UserRow*>(Qt::FindDirectChildrenOnly);
}

void UserListScreen::refresh()
{
    // The lambda captures nothing and takes the screen as a QPointer parameter, which lives in the
    // coroutine frame. Captures of a temporary coroutine lambda would dangle once the lambda is
    // destroyed, while the parameter outlives it.
    runDetached([](QPointer<UserListScreen> self) -> QCoro::Task<void> {
        if (self) {
            auto task = self->reload();
            co_await std::move(task);
        }
    }(this));
}

QCoro::Task<bool> UserListScreen::reload()
{
    // The spinner shows at once, even over a list that is already on screen.
    body_->setCurrentWidget(loading_);
    // runLoad on slot_ decides which answer gets applied. The success callback fills the list, and
    // the failure callback builds a fresh error page.
    auto run = runLoad(
        slot_, this, client_->listUsers(), [this](QList<AppUser> users) { showUsers(users); },
        [this](std::exception_ptr failure) {
            // The previous error page is deleted later, so only one stays in the stack.
            if (error_)
                error_->deleteLater();
            // Its retry calls refresh(), which starts a new detached reload.
            error_ = StateMessage::error(
                failure, [this] { refresh(); }, QStringLiteral("users"), body_);
            body_->addWidget(error_);
            body_->setCurrentWidget(error_);
        });
    const LoadOutcome outcome = co_await std::move(run);
    // Any outcome other than Failed counts as loaded.
    co_return outcome != LoadOutcome::Failed;
}

void UserListScreen::showUsers(const QList<AppUser>& users)
{
    // Deleting a row widget also takes it out of rowsLayout_.
    for (UserRow* row : rows())
        delete row;
    int at = 0;
    for (const AppUser& user : users) {
        // Each callback captures its own copy of the AppUser, so an action works on the user as
        // listed when the row was built.
        UserRow::Actions actions{
            [this, user](const QString& role) { changeRole(user, role); },
            [this, user] { resetPassword(user); },
            [this, user] { remove(user); },
        };
        // at keeps the rows in the order received, ahead of the stretch. The current user's row is
        // flagged so that its Delete is disabled.
        rowsLayout_->insertWidget(at++, new UserRow(user, user.id == currentUserId_, std::move(actions), list_));
    }
    body_->setCurrentIndex(1);
}

QCoro::Task<void> UserListScreen::changeRole(AppUser user, QString role)
{
    // The change lambda captures copies of the client and the id rather than this.
    ApiClient* client = client_;
    const QString id = user.id;
    auto change = runPageChange(
        this, [client, id, role] { return client->updateUserRole(id, role); },
        QStringLiteral("Failed to change role: "));
    // When the change reports false, nothing is reloaded.
    if (!co_await std::move(change))
        co_return;
    // The role was changed: a list that then fails to load shows its own error, and the snack bar
    // says that the change itself went through.
    auto reloaded = reloadAfterChange(QStringLiteral("Role changed. The list could not be reloaded."));
    co_await std::move(reloaded);
}

QCoro::Task<void> UserListScreen::remove(AppUser user)
{
    auto* confirm = new ConfirmDialog(QStringLiteral("Delete user"),
        QStringLiteral("Delete ") + user.email + QStringLiteral("? This cannot be undone."), QStringLiteral("Delete"),
        FootAction::Destroys, this);
    ApiClient* client = client_;
    const QString id = user.id;
    auto change = runConfirmedPageChange(
        this, confirm, [client, id] { return client->deleteUser(id); }, QStringLiteral("Failed to delete user: "));
    // A false answer leaves the list as it is.
    if (!co_await std::move(change))
        co_return;
    auto reloaded = reloadAfterChange(QStringLiteral("User deleted. The list could not be reloaded."));
    co_await std::move(reloaded);
}

QCoro::Task<void> UserListScreen::reloadAfterChange(QString notListed)
{
    // reload() suspends, so the screen may be gone when it returns, and the snack bar needs it as
    // its parent.
    QPointer<UserListScreen> guard(this);
    auto listed = reload();
    // The snack bar appears only when this reload failed, in addition to the list's own error
    // page.
    if (!co_await std::move(listed) && guard)
        SnackBar::show(this, notListed);
}

QCoro::Task<void> UserListScreen::resetPassword(AppUser user)
{
    // The reset's result is not used: a new password changes nothing the list shows.
    auto* dialog = new ResetPasswordDialog(client_, user, this);
    // WA_DeleteOnClose frees the dialog after it closes.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    co_await showDialog(dialog);
}

QCoro::Task<void> UserListScreen::addUser()
{
    // The guard is checked after the await, since the screen can be destroyed while the dialog is
    // open.
    QPointer<UserListScreen> guard(this);
    auto* dialog = new AddUserDialog(client_, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    const int result = co_await showDialog(dialog);
    // Only an accepted dialog reloads the list.
    if (guard && result == QDialog::Accepted)
        refresh();
}
