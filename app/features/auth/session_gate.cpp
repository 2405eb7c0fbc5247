#include "features/auth/session_gate.h"

#include "api/api_exception.h"
#include "api/auth_storage.h"
#include "api/run_detached.h"
#include "api/session_api.h"
#include "features/auth/login_screen.h"
#include "features/shell/app_shell.h"
#include "widgets/snack_bar.h"

#include <QProgressBar>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace {

const QString sessionEndedNotice = QStringLiteral("Your session ended. Sign in to continue.");
const QString loginRequiredNotice = QStringLiteral("Login is now required on this computer.");

QWidget* progressPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* indicator = new QProgressBar(page);
    indicator->setRange(0, 0);
    indicator->setTextVisible(false);
    indicator->setMaximumWidth(160);
    layout->addStretch();
    layout->addWidget(indicator, 0, Qt::AlignCenter);
    layout->addStretch();
    return page;
}

} // namespace

SessionGate::SessionGate(QWidget* parent)
    : SessionGate(ApiClient::defaultBaseUrl(), parent)
{
}

SessionGate::SessionGate(const QString& baseUrl, QWidget* parent)
    : QWidget(parent)
    , client_(new ApiClient(baseUrl, this))
    , storage_(new AuthStorage(this))
    , layout_(new QVBoxLayout(this))
    , checkingDeadline_(new QTimer(this))
{
    layout_->setContentsMargins(0, 0, 0, 0);
    const QString host = QUrl(baseUrl).host();
    localAccessPossible_
        = host == QLatin1String("localhost") || host == QLatin1String("127.0.0.1") || host == QLatin1String("::1");

    QPointer<SessionGate> self(this);
    client_->onUnauthorized = [self](const QString& refusedToken) {
        if (self)
            self->onUnauthorized(refusedToken);
    };
    client_->onTokenRenewed = [self](const QString& token) {
        if (self)
            self->onTokenRenewed(token);
    };

    // A start-up that hangs (no answer from the control plane or the key store)
    // ends on the sign-in page rather than on the progress page.
    checkingDeadline_->setSingleShot(true);
    checkingDeadline_->setInterval(checkingDeadlineSeconds * 1000);
    connect(checkingDeadline_, &QTimer::timeout, this, [this] {
        if (checking_) {
            showSession(std::nullopt, false);
            shownByDeadline_ = true;
        }
    });

    start();
}

SessionGate::~SessionGate()
{
    // Pages (also replaced ones not yet deleted) hold the client: they go first.
    qDeleteAll(findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
}

void SessionGate::start()
{
    checking_ = true;
    rebuild();
    checkingDeadline_->start();
    runDetached(runStart());
}

QCoro::Task<void> SessionGate::runStart()
{
    auto run = runLoad(
        starts_, this, findSession(),
        [this](FoundSession found) {
            // After the deadline a session that was found late still replaces the sign-in page,
            // unless the user signed in (or chose local access) meanwhile.
            if (checking_ || (shownByDeadline_ && found.token))
                showSession(found.token, found.local);
        },
        [](std::exception_ptr) {});
    co_await std::move(run);
}

QCoro::Task<SessionGate::FoundSession> SessionGate::findSession()
{
    QPointer<SessionGate> self(this);
    std::optional<QString> token = co_await requestLocalSession();
    if (!self)
        co_return FoundSession{};
    const bool local = token.has_value();
    if (!token) {
        try {
            token = co_await self->storage_->readToken();
        } catch (...) {
            // An unreadable store counts as no stored sign-in.
            token.reset();
        }
    }
    co_return FoundSession{token, local};
}

QCoro::Task<std::optional<QString>> SessionGate::requestLocalSession()
{
    if (!localAccessPossible_)
        co_return std::nullopt;
    try {
        co_return co_await client_->localSession();
    } catch (...) {
        co_return std::nullopt;
    }
}

void SessionGate::showSession(std::optional<QString> token, bool local, std::optional<QString> notice)
{
    shownByDeadline_ = false;
    client_->token = token;
    delete renewalTimer_;
    renewalTimer_ = nullptr;
    const bool isLocal = token.has_value() && local;
    if (isLocal) {
        renewalTimer_ = new QTimer(this);
        renewalTimer_->setInterval(renewalIntervalSeconds * 1000);
        connect(renewalTimer_, &QTimer::timeout, this, [this] { renewLocalSession(); });
        renewalTimer_->start();
    }
    checkingDeadline_->stop();
    checking_ = false;
    sessionToken_ = token;
    local_ = isLocal;
    notice_ = notice;
    rebuild();
}

QCoro::Task<void> SessionGate::renewLocalSession()
{
    QPointer<SessionGate> self(this);
    const std::optional<QString> token = co_await requestLocalSession();
    // Only the client's token changes; the session itself and the store stay.
    if (token && self && self->local_)
        self->client_->token = token;
}

void SessionGate::onLoggedIn(const QString& token)
{
    storeToken(token);
    showSession(token, false);
}

QCoro::Task<void> SessionGate::storeToken(QString token)
{
    QPointer<SessionGate> self(this);
    QString reason;
    try {
        auto task = storage_->writeToken(token);
        co_await std::move(task);
        co_return;
    } catch (const std::exception& e) {
        reason = errorText(e);
    } catch (...) {
        reason = errorText(std::current_exception());
    }
    // The session goes on; only the next start will not find it. Said once per run, and the token
    // itself never shows, also when the store's own message quotes it.
    if (!self || self->unsavedSignInReported_)
        co_return;
    self->unsavedSignInReported_ = true;
    if (!token.isEmpty())
        reason.replace(token, QStringLiteral("…"));
    SnackBar::show(
        self, QStringLiteral("Your sign-in could not be saved, so you will need to sign in again next time: ") + reason,
        QStringLiteral("Dismiss"), [] {}, unsavedSignInNoticeMs);
}

void SessionGate::onLogout()
{
    storage_->clearToken();
    showSession(std::nullopt, false);
}

void SessionGate::onTokenRenewed(const QString& token)
{
    if (!local_)
        storeToken(token);
    sessionToken_ = token;
    rebuild();
}

void SessionGate::onUnauthorized(const QString& refusedToken)
{
    if (!sessionToken_ || recovering_ || client_->token != refusedToken)
        return;
    recovering_ = true;
    recover();
}

QCoro::Task<void> SessionGate::recover()
{
    QPointer<SessionGate> self(this);
    const std::optional<QString> refused = client_->token;
    const std::optional<QString> local = co_await requestLocalSession();
    if (!self)
        co_return;
    self->recovering_ = false;
    // A sign-in, sign-out or renewal meanwhile: that newer session stands.
    if (self->client_->token != refused)
        co_return;
    if (local) {
        self->showSession(local, true);
    } else {
        self->storage_->clearToken();
        self->showSession(std::nullopt, false, sessionEndedNotice);
    }
}

void SessionGate::onAccessModeChanged(bool loginRequired)
{
    storage_->clearToken();
    if (loginRequired) {
        showSession(std::nullopt, false, loginRequiredNotice);
        return;
    }
    client_->token.reset();
    delete renewalTimer_;
    renewalTimer_ = nullptr;
    start();
}

void SessionGate::rebuild()
{
    if (checking_) {
        if (shown_ != Shown::Progress)
            replacePage(progressPage(), Shown::Progress);
        return;
    }
    QPointer<SessionGate> self(this);
    if (!sessionToken_) {
        if (shown_ == Shown::Login && shownNotice_ == notice_)
            return;
        std::function<void(const QString&)> localAccess;
        if (localAccessPossible_)
            localAccess = [self](const QString& token) {
                if (self)
                    self->showSession(token, true);
            };
        auto onLoggedIn = [self](const QString& token) {
            if (self)
                self->onLoggedIn(token);
        };
        shownNotice_ = notice_;
        replacePage(new LoginScreen(client_, onLoggedIn, localAccess, notice_), Shown::Login);
        return;
    }
    // A shell keeps its state while sessions of the same kind follow each other;
    // a session of the other kind gets a fresh one.
    const Shown kind = local_ ? Shown::LocalShell : Shown::SignedInShell;
    if (shown_ == kind)
        return;
    auto onLogout = [self] {
        if (self)
            self->onLogout();
    };
    auto onAccessModeChanged = [self](bool loginRequired) {
        if (self)
            self->onAccessModeChanged(loginRequired);
    };
    replacePage(new AppShell(client_, onLogout, local_, onAccessModeChanged), kind);
}

void SessionGate::replacePage(QWidget* page, Shown kind)
{
    shown_ = kind;
    if (QWidget* old = page_.data()) {
        layout_->removeWidget(old);
        old->hide();
        // The old page may be the caller (a sign-in callback); it goes once control returns.
        old->deleteLater();
    }
    page_ = page;
    page->setParent(this);
    layout_->addWidget(page);
    page->show();
    emit pageChanged();
}
