// The Credentials card of the database detail page: its rows and their actions.
#include "api/api_exception.h"
#include "api/databases_api.h"
#include "api/run_detached.h"
#include "features/databases/credential_dialogs.h"
#include "features/databases/database_detail_screen.h"
#include "features/databases/database_widgets.h"
#include "features/databases/share_dialog.h"
#include "models/formatters.h"
#include "theme/app_icons.h"
#include "theme/app_text.h"
#include "theme/app_theme.h"
#include "widgets/progress_spinner.h"
#include "widgets/status_pill.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace database_credentials {
namespace {

// The reveal lifetime: the hide timer runs for 30 × 1000 = 30000 ms.
constexpr int revealSeconds = 30;

QToolButton* rowButton(const char* icon, const QString& tip, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setIcon(AppIcons::icon(AppIcons::Ref(icon), AppTheme::current().colors.onSurfaceVariant));
    button->setIconSize(QSize(20, 20));
    button->setToolTip(tip);
    // The tooltip doubles as the accessible name, so icon-only buttons are still named for screen
    // readers.
    button->setAccessibleName(tip);
    return button;
}

} // namespace
} // namespace database_credentials

CredentialRow::CredentialRow(DatabaseDetailScreen* page, QWidget* parent)
    : QFrame(parent)
    , page_(page)
{
    using namespace database_credentials;
    const ColorScheme& c = AppTheme::current().colors;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 10, 8, 8);
    layout->setSpacing(4);
    auto* top = new QHBoxLayout;
    top->setSpacing(8);
    name_ = AppText::label(QString(), AppText::titleSmall(), this);
    top->addWidget(name_);
    pill_ = new StatusPill(QString(), StatusTone::Warning, this);
    top->addWidget(pill_);
    top->addStretch(1);
    layout->addLayout(top);
    facts_ = AppText::label(QString(), AppText::bodySmall().withColor(c.onSurfaceVariant), this);
    facts_->setWordWrap(true);
    layout->addWidget(facts_);
    auto* valueRow = new QHBoxLayout;
    valueRow->setSpacing(4);
    value_ = AppText::label(QString(), AppText::mono(13).withColor(c.onSurface), this);
    value_->setObjectName(QStringLiteral("credentialValue"));
    value_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    value_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    valueRow->addWidget(value_, 1);
    spinner_ = new ProgressSpinner(16, this);
    spinner_->hide();
    valueRow->addWidget(spinner_);
    eye_ = rowButton("visibility", QStringLiteral("Reveal for 30 seconds"), this);
    eye_->setObjectName(QStringLiteral("reveal"));
    copy_ = rowButton("content_copy", QStringLiteral("Copy"), this);
    copy_->setObjectName(QStringLiteral("copy"));
    more_ = rowButton("more_vert", QStringLiteral("More"), this);
    more_->setObjectName(QStringLiteral("more"));
    more_->setPopupMode(QToolButton::InstantPopup);
    more_->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0; }"));
    menu_ = new QMenu(more_);
    more_->setMenu(menu_);
    // The items follow the credential as it is when the menu opens.
    connect(menu_, &QMenu::aboutToShow, this, &CredentialRow::fillMenu);
    // Dispatches on the action's data string; an unknown value does nothing. The task gets a copy
    // of the credential taken at click time, so a later setCredential does not change what it acts
    // on.
    connect(menu_, &QMenu::triggered, this, [this](QAction* action) {
        const QString value = action->data().toString();
        const DatabaseCredential cred = credential_;
        if (value == QLatin1String("download"))
            runDetached(page_->download(cred));
        else if (value == QLatin1String("rotate"))
            runDetached(page_->rotate(cred));
        else if (value == QLatin1String("share"))
            runDetached(page_->share(cred));
        else if (value == QLatin1String("revoke"))
            runDetached(page_->revoke(cred));
    });
    for (QToolButton* b : {eye_, copy_, more_})
        valueRow->addWidget(b);
    layout->addLayout(valueRow);

    // The eye toggles the value. A revealed value is hidden at once with no request. Otherwise the
    // reveal runs under that credential's busy key.
    connect(eye_, &QToolButton::clicked, this, [this] {
        const DatabaseCredential cred = credential_;
        if (page_->isRevealed(cred.id)) {
            page_->hideValue(cred.id);
            return;
        }
        runDetached(page_->revealUnderBusy(cred));
    });
    connect(copy_, &QToolButton::clicked, this, [this] { runDetached(page_->copy(credential_)); });
}

void CredentialRow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(AppTheme::current().colors.outlineVariant, 1));
    p.setBrush(Qt::NoBrush);
    // The half-pixel inset puts the 1 px pen on pixel centres, so the rounded outline is not
    // clipped at the widget's edge.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
}

QString CredentialRow::valueText() const
{
    return value_->text();
}

void CredentialRow::setCredential(const DatabaseInstance& instance, const DatabaseCredential& cred)
{
    const ColorScheme& c = AppTheme::current().colors;
    instance_ = instance;
    credential_ = cred;
    setObjectName(QStringLiteral("credential:") + cred.id);
    // Any inactive credential is treated as expired: its name is greyed, and a temporary one shows
    // an "Expired" pill with the neutral tone.
    const bool expired = !cred.active;
    if (name_->text() != cred.name)
        name_->setText(cred.name);
    AppText::apply(name_, AppText::titleSmall().withColor(expired ? c.onSurfaceVariant : c.onSurface));
    pill_->setVisible(cred.isTemporary());
    if (cred.isTemporary()) {
        const QString label = expired ? QStringLiteral("Expired") : QStringLiteral("Temporary");
        const StatusTone tone = expired ? StatusTone::Neutral : StatusTone::Warning;
        if (pill_->label() != label || pill_->tone() != tone)
            pill_->setStatus(label, tone);
    }
    QStringList facts;
    if (!cred.username.isEmpty())
        facts << cred.username;
    // The version is always listed. For example, a rotated credential reads "app · v3 · rotated
    // <time>", with expiry and revocation appended when present.
    facts << QStringLiteral("v") + QString::number(cred.version);
    if (cred.rotatedAt)
        facts << QStringLiteral("rotated ") + formatTimestamp(*cred.rotatedAt);
    if (cred.expiresAt)
        facts << (expired ? QStringLiteral("expired ") : QStringLiteral("expires ")) + formatTimestamp(*cred.expiresAt);
    if (cred.revokedAt)
        facts << QStringLiteral("revoked");
    const QString factText = facts.join(QStringLiteral(" · "));
    if (facts_->text() != factText)
        facts_->setText(factText);

    const bool revealed = page_->isRevealed(cred.id);
    // A revealed value replaces the mask. Masked text gets 2 px letter spacing and revealed text
    // none, and the font changes only when the shown text does.
    const QString shown = revealed ? page_->revealed_.value(cred.id) : cred.masked;
    if (value_->text() != shown) {
        QFont font = AppText::mono(13).font;
        font.setLetterSpacing(QFont::AbsoluteSpacing, revealed ? 0 : 2);
        value_->setFont(font);
        value_->setText(shown);
    }
    // The busy state comes from the page's keys. It shows the spinner and disables the eye, copy
    // and more buttons, but does not hide them.
    const bool busy = page_->rowBusy(cred.id);
    spinner_->setVisible(busy);
    eye_->setVisible(cred.canReveal);
    copy_->setVisible(cred.canReveal);
    const QString eyeTip = revealed ? QStringLiteral("Hide") : QStringLiteral("Reveal for 30 seconds");
    if (eye_->toolTip() != eyeTip) {
        eye_->setIcon(AppIcons::icon(
            AppIcons::Ref(revealed ? "visibility_off" : "visibility"), AppTheme::current().colors.onSurfaceVariant));
        eye_->setToolTip(eyeTip);
        eye_->setAccessibleName(eyeTip);
    }
    eye_->setEnabled(!busy);
    copy_->setEnabled(!busy);
    // The more button appears for administrators or for revealable credentials, matching who can
    // have any menu item.
    more_->setVisible(page_->isAdmin_ || cred.canReveal);
    more_->setEnabled(!busy);
}

QList<CredentialRow::MenuItem> CredentialRow::menuItems() const
{
    const DatabaseCredential& cred = credential_;
    const bool admin = page_->isAdmin_;
    QList<MenuItem> items;
    // Download is always listed, but it is enabled only for a revealable credential not yet
    // downloaded. Once downloaded, it stays disabled and shows when it was downloaded.
    items.append({QStringLiteral("download"), QStringLiteral("Download once"), cred.canReveal && !cred.downloadedAt,
        cred.downloadedAt ? QStringLiteral("Downloaded ") + formatTimestamp(*cred.downloadedAt) : QString()});
    // Rotation is offered only to an administrator managing the "admin" credential of an instance
    // whose rotation mode is not "none".
    const bool rotatable
        = admin && cred.canManage && cred.kind == QLatin1String("admin") && instance_.rotation != QLatin1String("none");
    if (rotatable)
        items.append({QStringLiteral("rotate"), QStringLiteral("Rotate"), true});
    if (admin && cred.canManage && cred.active)
        items.append({QStringLiteral("share"), QStringLiteral("Share…"), true});
    if (admin && cred.canManage && cred.isTemporary() && !cred.revokedAt)
        items.append({QStringLiteral("revoke"), QStringLiteral("Revoke now"), true});
    return items;
}

void CredentialRow::fillMenu()
{
    const ColorScheme& c = AppTheme::current().colors;
    // The menu is rebuilt on each opening. The detail goes after a tab, which QMenu draws in its
    // right-hand shortcut column.
    menu_->clear();
    for (const MenuItem& item : menuItems()) {
        const char* icon = item.value == QLatin1String("download") ? "download"
            : item.value == QLatin1String("rotate")                ? "autorenew"
            : item.value == QLatin1String("share")                 ? "group_add"
                                                                   : "block";
        QString text = item.label;
        if (!item.detail.isEmpty())
            text += QLatin1Char('\t') + item.detail;
        QAction* action = menu_->addAction(AppIcons::icon(AppIcons::Ref(icon), c.onSurfaceVariant), text);
        action->setData(item.value);
        action->setEnabled(item.enabled);
    }
}

// ---- the page's credential actions

QCoro::Task<std::optional<QString>> DatabaseDetailScreen::reveal(DatabaseCredential credential)
{
    using namespace database_credentials;
    QPointer<DatabaseDetailScreen> guard(this);
    const QString id = credential.id;
    // A value already revealed is returned without a request, and its hide timer is not restarted.
    if (revealed_.contains(id))
        co_return revealed_.value(id); // the running hide timer keeps its time
    const RevealedSecret secret = co_await client_->revealSecret(id);
    // If the screen went away during the request, nothing is stored and the caller gets no value.
    if (!guard)
        co_return std::nullopt;
    revealed_.insert(id, secret.value);
    if (QTimer* old = hideTimers_.take(id))
        old->deleteLater();
    auto* timer = new QTimer(this);
    timer->setObjectName(QStringLiteral("hide:") + id);
    timer->setSingleShot(true);
    timer->setInterval(revealSeconds * 1000);
    // The check ignores a timer that has since been replaced, so a stale timeout cannot hide a
    // newer reveal early.
    connect(timer, &QTimer::timeout, this, [this, id, timer] {
        if (hideTimers_.value(id) != timer)
            return;
        hideValue(id);
    });
    hideTimers_.insert(id, timer);
    timer->start();
    showCredentials();
    co_return secret.value;
}

void DatabaseDetailScreen::hideValue(const QString& credentialId)
{
    // Works for any id: an id that is not revealed just leads to a redraw.
    if (QTimer* timer = hideTimers_.take(credentialId)) {
        timer->stop();
        timer->deleteLater();
    }
    revealed_.remove(credentialId);
    showCredentials();
}

QCoro::Task<void> DatabaseDetailScreen::revealUnderBusy(DatabaseCredential credential)
{
    QPointer<DatabaseDetailScreen> guard(this);
    // The key is per credential, so revealing one credential does not mark the others busy.
    const QString key = QStringLiteral("reveal-") + credential.id;
    holdBusy(key);
    try {
        co_await reveal(credential);
    } catch (...) {
        if (guard)
            snack(errorMessage(std::current_exception()));
    }
    if (guard)
        releaseBusy(key);
}

QCoro::Task<void> DatabaseDetailScreen::copy(DatabaseCredential credential)
{
    QPointer<DatabaseDetailScreen> guard(this);
    const QString key = QStringLiteral("copy-") + credential.id;
    holdBusy(key);
    try {
        // Copying goes through reveal, so it also shows the value on the row and starts the 30 s
        // hide timer when the value was not already revealed.
        const std::optional<QString> value = co_await reveal(credential);
        if (guard && value) {
            QGuiApplication::clipboard()->setText(*value);
            snack(QStringLiteral("Copied. Clear your clipboard when you're done."));
        }
    } catch (...) {
        if (guard)
            snack(errorMessage(std::current_exception()));
    }
    if (guard)
        releaseBusy(key);
}

QCoro::Task<void> DatabaseDetailScreen::download(DatabaseCredential credential)
{
    QPointer<DatabaseDetailScreen> guard(this);
    // Busy is held only after the confirmation, so a cancelled dialog leaves the row untouched.
    const bool yes = co_await confirm(this, QStringLiteral("Download"),
        QStringLiteral("The credentials file can be downloaded once per credential version. Save it somewhere safe, "
                       "such as a password manager — you won't be able to download it again until the credential "
                       "is rotated."),
        QStringLiteral("Download credentials?"));
    if (!guard || !yes)
        co_return;
    const QString key = QStringLiteral("download-") + credential.id;
    holdBusy(key);
    std::optional<QString> file;
    try {
        file = co_await client_->downloadSecret(credential.id);
    } catch (...) {
        if (guard)
            snack(errorMessage(std::current_exception()));
    }
    if (guard && file) {
        // The file text is dropped right after its dialog closes. The screen is checked again
        // because the dialog awaited.
        co_await showCredentialsFileDialog(this, *file);
        file.reset();
        if (guard)
            refresh();
    }
    if (guard)
        releaseBusy(key);
}

QCoro::Task<void> DatabaseDetailScreen::rotate(DatabaseCredential credential)
{
    QPointer<DatabaseDetailScreen> guard(this);
    // Without loaded details, the rotation mode for the message is unknown, so nothing happens.
    if (!detail_)
        co_return;
    const DatabaseInstance instance = detail_->instance;
    const QString message = instance.rotation == QLatin1String("redeploy")
        ? instance.engineName
            + QStringLiteral(" reads its password when it starts, so a new one is generated and the database is "
                             "redeployed to apply it — a brief restart. Clients must switch to the new value.")
        : QStringLiteral("A new password is generated and set in the running database without a restart. Existing "
                         "connections stay open; new ones need the new password.");
    const bool yes = co_await confirm(this, QStringLiteral("Rotate"), message,
        QStringLiteral("Rotate ") + credential.name.toLower() + QLatin1Char('?'), true);
    if (!guard || !yes)
        co_return;
    const QString key = QStringLiteral("rotate-") + credential.id;
    holdBusy(key);
    std::optional<QString> unsaved;
    try {
        const RotationResult result = co_await client_->rotateSecret(credential.id);
        if (guard) {
            // The old revealed value no longer matches after rotation, so it is hidden before the
            // refresh.
            hideValue(credential.id);
            snack(result.message);
            refresh();
        }
    } catch (const UnsavedCredentialException& e) {
        // The database took the new password but the vault did not: this is its only copy.
        unsaved = e.newPassword;
    } catch (...) {
        if (guard)
            snack(errorMessage(std::current_exception()));
    }
    // The unsaved-password dialog runs after the try, because co_await is not allowed inside a
    // catch handler. The password is cleared whether or not the dialog could be shown.
    if (unsaved) {
        if (guard)
            co_await showUnsavedPasswordDialog(this, *unsaved);
        unsaved.reset();
        if (guard)
            refresh();
    }
    if (guard)
        releaseBusy(key);
}

QCoro::Task<void> DatabaseDetailScreen::revoke(DatabaseCredential credential)
{
    QPointer<DatabaseDetailScreen> guard(this);
    // The prompt names the credential's login, matching the snackbar shown after revocation.
    const bool yes = co_await confirm(this, QStringLiteral("Revoke"),
        QStringLiteral("The login is dropped from the database now and its open sessions are ended."),
        QStringLiteral("Revoke ") + credential.username + QLatin1Char('?'), true);
    if (!guard || !yes)
        co_return;
    const QString key = QStringLiteral("revoke-") + credential.id;
    holdBusy(key);
    try {
        co_await client_->revokeSecret(credential.id);
        if (guard) {
            snack(credential.username + QStringLiteral(" revoked."));
            refresh();
        }
    } catch (...) {
        if (guard)
            snack(errorMessage(std::current_exception()));
    }
    if (guard)
        releaseBusy(key);
}

QCoro::Task<void> DatabaseDetailScreen::share(DatabaseCredential credential)
{
    // Sharing holds no busy key and has no guard; it only awaits the dialog.
    co_await showShareDialog(this, client_, std::move(credential));
}

QCoro::Task<void> DatabaseDetailScreen::issueTemporary()
{
    QPointer<DatabaseDetailScreen> guard(this);
    // The dialog returns a lifetime in hours, or nothing when cancelled. The request takes it
    // converted to milliseconds; for example, 24 h becomes 86400000 ms.
    const std::optional<std::chrono::hours> lifetime = co_await showTemporaryCredentialDialog(this);
    if (!guard || !lifetime)
        co_return;
    const QString key = QStringLiteral("temporary");
    holdBusy(key);
    try {
        const DatabaseCredential created = co_await client_->createTemporaryCredential(
            databaseId_, std::chrono::duration_cast<std::chrono::milliseconds>(*lifetime));
        if (guard) {
            // A reply without an expiry still names the login.
            snack(created.expiresAt ? QStringLiteral("Issued ") + created.username
                        + QStringLiteral(", read-only, until ") + formatTimestamp(*created.expiresAt) + QLatin1Char('.')
                                    : QStringLiteral("Issued ") + created.username + QStringLiteral(", read-only."));
            refresh();
        }
    } catch (...) {
        if (guard)
            snack(errorMessage(std::current_exception()));
    }
    if (guard)
        releaseBusy(key);
}
