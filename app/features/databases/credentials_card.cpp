/*
 * Drives the Credentials card. load fetches the list through the page's client, and show rebuilds
 * the card's content only when its shape changes, then pushes each credential into its
 * CredentialRow. Revealed values live in revealed_, with one single-shot timer per id that hides
 * the value after 30 seconds. Reveal, copy, download, rotate, revoke and temporary login each run
 * through the page's runAction under a busy key such as "rotate-<id>", which is how rowBusy and
 * the temporary button find work in progress. Coroutines that use the card after awaiting check a
 * QPointer guard first.
 */
#include "features/databases/credentials_card.h"

#include "api/api_client.h"
#include "api/api_exception.h"
#include "api/run_detached.h"
#include "features/databases/credential_dialogs.h"
#include "features/databases/credential_row.h"
#include "features/databases/database_detail_screen.h"
#include "features/databases/share_dialog.h"
#include "models/formatters.h"
#include "theme/app_icons.h"
#include "theme/app_text.h"
#include "theme/app_theme.h"
#include "widgets/page_action.h"
#include "widgets/progress_spinner.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <chrono>
#include <memory>

namespace credentials_card {
namespace {

// How long a revealed value stays shown before its timer hides it; it is multiplied by 1000 for
// QTimer.
constexpr int revealSeconds = 30;

// Created without a parent and hidden. The card's header receives it as an action, and show makes
// it visible only for admins on instances with temporaryUsers.
QPushButton* temporaryButton()
{
    auto* button = new QPushButton(AppIcons::icon(AppIcons::Ref("timer"), AppTheme::current().colors.primary),
        QStringLiteral("Temporary login"), nullptr);
    AppTheme::setRole(button, "text");
    button->setAutoDefault(false);
    button->hide();
    return button;
}

} // namespace
} // namespace credentials_card

// Delegates so the button already exists when the base class is built with it, and temporary_
// keeps the same pointer.
CredentialsCard::CredentialsCard(DatabaseDetailScreen* page, QWidget* parent)
    : CredentialsCard(page, credentials_card::temporaryButton(), parent)
{
}

CredentialsCard::CredentialsCard(DatabaseDetailScreen* page, QPushButton* temporary, QWidget* parent)
    : SectionCard(QStringLiteral("Credentials"), AppIcons::Ref("key"), {temporary}, new QWidget, parent)
    , page_(page)
    , temporary_(temporary)
{
    connect(temporary_, &QPushButton::clicked, this, [this] { runDetached(issueTemporary()); });
}

CredentialsCard::~CredentialsCard()
{
    // Revealed values go with the page; so do their hide timers (children of the card).
    revealed_.clear();
}

bool CredentialsCard::isAdmin() const
{
    return page_->isAdmin();
}

void CredentialsCard::reload()
{
    runDetached(load());
}

// runLoad stores the result in credentials_ or the failure in error_, and each callback then
// redraws. A successful load clears any earlier error.
QCoro::Task<void> CredentialsCard::load()
{
    auto listing = page_->client()->listDatabaseCredentials(page_->databaseId());
    auto run = runLoad(
        slot_, this, std::move(listing),
        [this](QList<DatabaseCredential> list) {
            credentials_ = std::move(list);
            error_ = nullptr;
            show();
        },
        [this](std::exception_ptr error) {
            error_ = error;
            show();
        });
    co_await std::move(run);
}

void CredentialsCard::setInstance(const DatabaseInstance& instance)
{
    instance_ = instance;
    show();
}

void CredentialsCard::showBusy()
{
    show();
}

// Returns the rows in on-screen order, since rows_ is keyed by id rather than by position. Rows
// that have already been deleted are skipped.
QList<CredentialRow*> CredentialsCard::credentialRows() const
{
    QList<CredentialRow*> out;
    for (const QPointer<CredentialRow>& row : rows_)
        if (row)
            out.append(row);
    std::sort(out.begin(), out.end(), [](CredentialRow* a, CredentialRow* b) { return a->y() < b->y(); });
    return out;
}

// True while any page busy key ends with this id, for example "copy-<id>" or "rotate-<id>".
bool CredentialsCard::rowBusy(const QString& credentialId) const
{
    for (const QString& key : page_->busyKeys())
        if (key.endsWith(credentialId))
            return true;
    return false;
}

void CredentialsCard::show()
{
    if (!instance_)
        return;
    const DatabaseInstance& instance = *instance_;
    const ColorScheme& c = AppTheme::current().colors;
    temporary_->setVisible(isAdmin() && instance.temporaryUsers);
    temporary_->setEnabled(!page_->busyKeys().contains(QStringLiteral("temporary")));

    // The state string describes what the card should show, and the layout is rebuilt only when it
    // changes. Ids are separated by a NUL character, so ids a and b give "rows\0a\0b", and a
    // change in the list of ids means a rebuild.
    QString state;
    if (error_)
        state = QStringLiteral("error:") + errorMessage(error_);
    else if (!credentials_)
        state = QStringLiteral("loading");
    else if (credentials_->isEmpty())
        state = QStringLiteral("empty:") + instance.engineName;
    else {
        state = QStringLiteral("rows");
        for (const DatabaseCredential& cred : std::as_const(*credentials_))
            state += QChar(0) + cred.id;
    }
    if (state != shownState_) {
        shownState_ = state;
        // Cleared before refilling, so rows_ holds only rows of the box built here.
        rows_.clear();
        auto* box = new QWidget;
        QVBoxLayout* layout = flatColumn(box, 8);
        if (error_) {
            auto* text = AppText::label(
                QStringLiteral("Couldn't load credentials: ") + errorMessage(error_), AppText::bodyMedium(), box);
            text->setWordWrap(true);
            layout->addWidget(text);
        } else if (!credentials_) {
            layout->addWidget(new ProgressSpinner(20, box), 0, Qt::AlignLeft);
        } else if (credentials_->isEmpty()) {
            auto* text = AppText::label(instance.engineName
                    + QStringLiteral(" runs without authentication in this template, so there are no credentials. "
                                     "Keep its access local."),
                AppText::bodySmall().withColor(c.onSurfaceVariant), box);
            text->setWordWrap(true);
            layout->addWidget(text);
        } else {
            for (const DatabaseCredential& cred : std::as_const(*credentials_)) {
                auto* row = new CredentialRow(this, box);
                rows_.insert(cred.id, row);
                layout->addWidget(row);
            }
            auto* note = AppText::label(
                QStringLiteral("Values are encrypted in the vault, masked here, masked in container logs, and every "
                               "reveal, download, share and rotation is recorded in the audit log."),
                AppText::bodySmall().withColor(c.onSurfaceVariant), box);
            note->setWordWrap(true);
            layout->addWidget(note);
        }
        setChild(box);
    }
    // Runs on every call, whether the layout was rebuilt or not, so existing rows pick up new
    // reveal, busy and field values in place.
    if (credentials_ && !error_)
        for (const DatabaseCredential& cred : std::as_const(*credentials_))
            if (CredentialRow* row = rows_.value(cred.id))
                row->setCredential(instance, cred);
}

// Returns the plaintext: from revealed_ if it is already shown, otherwise from the API. A fetched
// value starts a fresh 30-second hide timer and redraws the card. The result is nullopt only when
// the card was destroyed during the request; a failed request throws out of the await.
QCoro::Task<std::optional<QString>> CredentialsCard::reveal(DatabaseCredential credential)
{
    using namespace credentials_card;
    QPointer<CredentialsCard> guard(this);
    const QString id = credential.id;
    if (revealed_.contains(id))
        co_return revealed_.value(id); // the running hide timer keeps its time
    auto revealing = page_->client()->revealSecret(id);
    const RevealedSecret secret = co_await std::move(revealing);
    if (!guard)
        co_return std::nullopt;
    revealed_.insert(id, secret.value);
    // A leftover timer for this id is dropped. The identity check in the timeout handler below
    // ignores it even if its timeout is already queued.
    if (QTimer* old = hideTimers_.take(id))
        old->deleteLater();
    auto* timer = new QTimer(this);
    timer->setObjectName(QStringLiteral("hide:") + id);
    timer->setSingleShot(true);
    timer->setInterval(revealSeconds * 1000);
    // A timer acts only if it is still the id's current timer, so a replaced or removed timer
    // changes nothing.
    connect(timer, &QTimer::timeout, this, [this, id, timer] {
        if (hideTimers_.value(id) != timer)
            return;
        hideValue(id);
    });
    hideTimers_.insert(id, timer);
    timer->start();
    show();
    co_return secret.value;
}

// Stops the id's timer, drops its value and redraws, so the row shows the mask again. Calling it
// for an id that isn't revealed only redraws.
void CredentialsCard::hideValue(const QString& credentialId)
{
    if (QTimer* timer = hideTimers_.take(credentialId)) {
        timer->stop();
        timer->deleteLater();
    }
    revealed_.remove(credentialId);
    show();
}

// Runs reveal under the "reveal-<id>" busy key with no confirmation step, so the row shows its
// spinner and disables its controls while the request runs.
QCoro::Task<void> CredentialsCard::revealUnderBusy(DatabaseCredential credential)
{
    auto task = page_->runAction(
        QStringLiteral("reveal-") + credential.id, {},
        [this, credential]() -> QCoro::Task<PageActionResult> {
            co_await reveal(credential);
            co_return PageActionResult{};
        },
        false);
    co_await std::move(task);
}

// Reuses reveal, so copying also shows the value and starts its hide timer. A value that is
// already shown is copied without a new request.
QCoro::Task<void> CredentialsCard::copy(DatabaseCredential credential)
{
    QPointer<CredentialsCard> guard(this);
    auto task = page_->runAction(
        QStringLiteral("copy-") + credential.id, {},
        [this, guard, credential]() -> QCoro::Task<PageActionResult> {
            const std::optional<QString> value = co_await reveal(credential);
            if (!guard || !value)
                co_return PageActionResult{};
            QGuiApplication::clipboard()->setText(*value);
            co_return PageActionResult{.message = QStringLiteral("Copied. Clear your clipboard when you're done.")};
        },
        false);
    co_await std::move(task);
}

// Asks first, then fetches the file and shows it in the held-open file dialog. The local copy is
// reset once that dialog returns.
QCoro::Task<void> CredentialsCard::download(DatabaseCredential credential)
{
    QPointer<CredentialsCard> guard(this);
    ApiClient* client = page_->client();
    auto task = page_->runAction(
        QStringLiteral("download-") + credential.id,
        [this] {
            return confirmDatabaseAction(this, QStringLiteral("Download"),
                QStringLiteral("The credentials file can be downloaded once per credential version. Save it "
                               "somewhere safe, such as a password manager — you won't be able to download "
                               "it again until the credential is rotated."),
                QStringLiteral("Download credentials?"));
        },
        [this, guard, client, credential]() -> QCoro::Task<PageActionResult> {
            auto downloading = client->downloadSecret(credential.id);
            std::optional<QString> file = co_await std::move(downloading);
            if (guard)
                co_await showCredentialsFileDialog(this, *file);
            file.reset();
            co_return PageActionResult{};
        });
    co_await std::move(task);
}

QCoro::Task<void> CredentialsCard::rotate(DatabaseCredential credential)
{
    QPointer<CredentialsCard> guard(this);
    if (!instance_)
        co_return;
    // Copied so the message and lambdas don't depend on instance_ while the action awaits.
    const DatabaseInstance instance = *instance_;
    // The warning depends on the rotation mode: "redeploy" means a restart; any other mode is
    // described as a live change.
    const QString message = instance.rotation == QLatin1String("redeploy")
        ? instance.engineName
            + QStringLiteral(" reads its password when it starts, so a new one is generated and the database is "
                             "redeployed to apply it — a brief restart. Clients must switch to the new value.")
        : QStringLiteral("A new password is generated and set in the running database without a restart. Existing "
                         "connections stay open; new ones need the new password.");
    ApiClient* client = page_->client();
    auto task = page_->runAction(
        QStringLiteral("rotate-") + credential.id,
        [this, message, credential] {
            return confirmDatabaseAction(this, QStringLiteral("Rotate"), message,
                QStringLiteral("Rotate ") + credential.name.toLower() + QLatin1Char('?'), FootAction::Destroys);
        },
        [this, guard, client, credential]() -> QCoro::Task<PageActionResult> {
            std::optional<QString> unsaved;
            try {
                auto rotating = client->rotateSecret(credential.id);
                const RotationResult result = co_await std::move(rotating);
                // Hides any revealed old value, since it is no longer the database's password.
                if (guard)
                    hideValue(credential.id);
                co_return PageActionResult{.message = result.message};
            } catch (const UnsavedCredentialException& e) {
                // The database took the new password but the vault did not: this is its only copy.
                unsaved = e.newPassword;
            }
            // Reached only through the catch, because success returns above, so unsaved holds the
            // new password here.
            if (guard)
                co_await showUnsavedPasswordDialog(this, *unsaved);
            unsaved.reset();
            co_return PageActionResult{};
        });
    co_await std::move(task);
}

// Confirms by username, then revokes; the success message names the login.
QCoro::Task<void> CredentialsCard::revoke(DatabaseCredential credential)
{
    ApiClient* client = page_->client();
    auto task = page_->runAction(
        QStringLiteral("revoke-") + credential.id,
        [this, credential] {
            return confirmDatabaseAction(this, QStringLiteral("Revoke"),
                QStringLiteral("The login is dropped from the database now and its open sessions are ended."),
                QStringLiteral("Revoke ") + credential.username + QLatin1Char('?'), FootAction::Destroys);
        },
        [client, credential]() -> QCoro::Task<PageActionResult> {
            auto revoking = client->revokeSecret(credential.id);
            co_await std::move(revoking);
            co_return PageActionResult{.message = credential.username + QStringLiteral(" revoked.")};
        });
    co_await std::move(task);
}

QCoro::Task<void> CredentialsCard::share(DatabaseCredential credential)
{
    // Sharing goes to the share dialog directly, without a busy key.
    co_await showShareDialog(this, page_->client(), std::move(credential));
}

// The lifetime dialog serves as the confirm step. It stores the choice in a shared optional and
// returns whether one was chosen. The action step then reads the same shared value.
QCoro::Task<void> CredentialsCard::issueTemporary()
{
    ApiClient* client = page_->client();
    const QString databaseId = page_->databaseId();
    auto lifetime = std::make_shared<std::optional<std::chrono::hours>>();
    auto task = page_->runAction(
        QStringLiteral("temporary"),
        [this, lifetime]() -> QCoro::Task<bool> {
            *lifetime = co_await showTemporaryCredentialDialog(this);
            co_return lifetime->has_value();
        },
        [client, databaseId, lifetime]() -> QCoro::Task<PageActionResult> {
            auto issuing = client->createTemporaryCredential(
                databaseId, std::chrono::duration_cast<std::chrono::milliseconds>(**lifetime));
            const DatabaseCredential created = co_await std::move(issuing);
            // A reply without an expiry still names the login.
            co_return PageActionResult{.message = created.expiresAt
                    ? QStringLiteral("Issued ") + created.username + QStringLiteral(", read-only, until ")
                        + formatTimestamp(*created.expiresAt) + QLatin1Char('.')
                    : QStringLiteral("Issued ") + created.username + QStringLiteral(", read-only.")};
        });
    co_await std::move(task);
}
