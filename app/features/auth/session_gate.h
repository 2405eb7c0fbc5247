#pragma once
#include "widgets/load_slot.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>
#include <optional>

class ApiClient;
class AuthStorage;
class QTimer;
class QVBoxLayout;

// Decides whether the window shows the sign-in page or the shell: takes a local
// session when the control plane allows one, else a stored sign-in, renews local
// sessions, recovers once from a refused token and reacts to sign-out and to a
// change of the local-login setting.
class SessionGate : public QWidget {
    Q_OBJECT

public:
    static constexpr int renewalIntervalSeconds = 43200;
    // The progress page gives way to the sign-in page after this long at most; a session found
    // later still opens, unless the user signed in meanwhile.
    static constexpr int checkingDeadlineSeconds = 20;
    // How long the notice of a sign-in that could not be saved stays up.
    static constexpr int unsavedSignInNoticeMs = 12000;

    // Talks to the control plane at ApiClient::defaultBaseUrl().
    explicit SessionGate(QWidget* parent = nullptr);
    // Tests point the gate at their own control plane.
    explicit SessionGate(const QString& baseUrl, QWidget* parent = nullptr);
    ~SessionGate() override;

    ApiClient* client() const { return client_; }
    AuthStorage* storage() const { return storage_; }
    // The page now shown (progress page, LoginScreen or AppShell).
    QWidget* currentPage() const { return page_; }
    bool isChecking() const { return checking_; }
    std::optional<QString> sessionToken() const { return sessionToken_; }
    bool isLocal() const { return local_; }
    std::optional<QString> notice() const { return notice_; }
    // Running only during a local session.
    QTimer* renewalTimer() const { return renewalTimer_; }
    QTimer* checkingDeadline() const { return checkingDeadline_; }
    bool localAccessPossible() const { return localAccessPossible_; }
    bool isRecovering() const { return recovering_; }

    // The callbacks the pages and the client are given.
    void onLoggedIn(const QString& token);
    void onLogout();
    void onTokenRenewed(const QString& token);
    // A refusal of a token that the client no longer holds (a late answer to a request of an
    // ended session) is ignored.
    void onUnauthorized(const QString& refusedToken);
    void onAccessModeChanged(bool loginRequired);

signals:
    // Another page replaced the one shown.
    void pageChanged();

private:
    // What start-up found: a local session, else the stored sign-in (or none).
    struct FoundSession {
        std::optional<QString> token;
        bool local = false;
    };

    void start();
    QCoro::Task<void> runStart();
    QCoro::Task<FoundSession> findSession();
    QCoro::Task<std::optional<QString>> requestLocalSession();
    void showSession(std::optional<QString> token, bool local, std::optional<QString> notice = std::nullopt);
    QCoro::Task<void> renewLocalSession();
    QCoro::Task<void> recover();
    // Writes a signed-in token to the store; a refused write is told once per run.
    QCoro::Task<void> storeToken(QString token);
    enum class Shown { Nothing, Progress, Login, SignedInShell, LocalShell };
    void rebuild();
    void replacePage(QWidget* page, Shown kind);

    ApiClient* client_;
    AuthStorage* storage_;
    QVBoxLayout* layout_;
    QPointer<QWidget> page_;
    Shown shown_ = Shown::Nothing;
    std::optional<QString> shownNotice_;
    bool localAccessPossible_ = false;

    bool checking_ = true;
    std::optional<QString> sessionToken_;
    bool local_ = false;
    std::optional<QString> notice_;
    QTimer* renewalTimer_ = nullptr;
    QTimer* checkingDeadline_;
    bool recovering_ = false;
    // A start after a change of the local-login setting replaces the one before it.
    LoadSlot starts_{LoadWinner::NewestStarted};
    // The sign-in page shows because the start-up deadline passed, and nothing happened since.
    bool shownByDeadline_ = false;
    bool unsavedSignInReported_ = false;
};
