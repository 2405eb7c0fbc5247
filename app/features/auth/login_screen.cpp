/*
 * Builds the sign-in page and runs its two ways in: e-mail and password through the client's
 * login, or a local session when a local-access callback was given. The constructor lays out a
 * centred column of fields, an error line and the buttons. Both submit and useLocalAccess share
 * busy_, which blocks a second request while one runs, and clear the error before asking. Each
 * holds a QPointer to the page across its await, because a successful sign-in hands the token to a
 * callback that may replace and delete this page.
 */
#include "features/auth/login_screen.h"

#include "api/session_api.h"
#include "theme/app_text.h"
#include "theme/app_theme.h"
#include "widgets/app_logo.h"
#include "widgets/busy_button.h"
#include "widgets/column_scroll_area.h"
#include "widgets/field_checks.h"
#include "widgets/flush_column.h"
#include "widgets/status_tone.h"
#include "widgets/text_field.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

// The notice label appears only when a notice is given, and the local-access button only when
// onLocalAccess is non-empty.
LoginScreen::LoginScreen(ApiClient* client, std::function<void(const QString&)> onLoggedIn,
    std::function<void(const QString&)> onLocalAccess, std::optional<QString> notice, QWidget* parent)
    : QWidget(parent)
    , client_(client)
    , onLoggedIn_(std::move(onLoggedIn))
    , onLocalAccess_(std::move(onLocalAccess))
{
    const ColorScheme& c = AppTheme::current().colors;

    // Centred, at most 360 wide, and scrollable when the window is too short for it.
    auto* scroll = columnScrollArea(this);
    auto* content = new QWidget;
    auto* outer = new QVBoxLayout(content);
    outer->setContentsMargins(24, 24, 24, 24);
    // Equal stretches above and below the column centre it vertically; when the window is shorter
    // than the content, the scroll area takes over.
    outer->addStretch(1);

    auto* column = new QWidget(content);
    column->setObjectName(QStringLiteral("loginColumn"));
    column->setMaximumWidth(360);
    // Expanding with a 360 maximum lets the column grow with the window up to 360 and no further.
    column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* layout = flushColumn(column);

    layout->addWidget(new AppLogo(112, column), 0, Qt::AlignHCenter);
    layout->addSpacing(16);
    auto* title = AppText::label(QStringLiteral("Vornick"), AppText::headlineSmall(), column);
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
    if (notice) {
        layout->addSpacing(12);
        auto* label = AppText::label(*notice, AppText::bodyMedium().withColor(c.onSurfaceVariant), column);
        label->setObjectName(QStringLiteral("loginNotice"));
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        layout->addWidget(label);
    }
    layout->addSpacing(24);

    email_ = new TextField(QStringLiteral("Email"), column);
    email_->edit()->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    layout->addWidget(email_);
    layout->addSpacing(12);
    password_ = new TextField(QStringLiteral("Password"), column);
    password_->edit()->setEchoMode(QLineEdit::Password);
    layout->addWidget(password_);

    // The error line stays hidden until setError gives it text, and it is selectable so a failure
    // message can be copied.
    error_ = AppText::label(QString(), AppText::bodyMedium().withColor(toneColor(StatusTone::Failed)), column);
    error_->setObjectName(QStringLiteral("loginError"));
    error_->setWordWrap(true);
    error_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    error_->hide();
    layout->addSpacing(12);
    layout->addWidget(error_);
    layout->addSpacing(12);

    login_ = new BusyButton(QStringLiteral("Log in"), 20, column);
    layout->addWidget(login_);
    if (onLocalAccess_) {
        layout->addSpacing(8);
        local_ = new QPushButton(QStringLiteral("Use this computer without signing in"), column);
        AppTheme::setRole(local_, "text");
        local_->setAutoDefault(false);
        layout->addWidget(local_);
        connect(local_, &QPushButton::clicked, this, [this] { useLocalAccess(); });
    }
    connect(login_, &QPushButton::clicked, this, [this] { submit(); });
    // Return in either field signs in, as the filled button would.
    connect(email_->edit(), &QLineEdit::returnPressed, this, [this] { submit(); });
    connect(password_->edit(), &QLineEdit::returnPressed, this, [this] { submit(); });

    auto* row = new QHBoxLayout;
    row->addStretch(1);
    // With stretch factors 1, 1000 and 1, the column takes nearly all spare width until it reaches
    // 360, and the two side stretches then share the rest, which keeps it centred.
    row->addWidget(column, 1000);
    row->addStretch(1);
    outer->addLayout(row);
    outer->addStretch(1);
    scroll->setWidget(content);

    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->addWidget(scroll);
}

void LoginScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The page opens ready for typing: the first empty field takes the keyboard focus, unless the
    // focus already is somewhere on the page.
    const QWidget* focused = window()->focusWidget();
    // If the user already put the focus on one of the page's widgets, it is left where it is.
    if (focused && isAncestorOf(focused))
        return;
    // Email filled and password empty moves the focus to the password; in every other case, both
    // empty or both filled, the focus goes to the email field.
    TextField* first = !email_->text().isEmpty() && password_->text().isEmpty() ? password_ : email_;
    first->setFocus(Qt::OtherFocusReason);
}

void LoginScreen::setBusy(bool busy)
{
    // busy_ is what submit and useLocalAccess read to refuse overlapping requests.
    busy_ = busy;
    login_->setBusy(busy);
    if (local_)
        local_->setEnabled(!busy);
}

void LoginScreen::setError(const std::optional<QString>& error)
{
    error_->setText(error.value_or(QString()));
    // nullopt clears and hides the label; any value, even an empty one, leaves it visible.
    error_->setVisible(error.has_value());
}

bool LoginScreen::validate()
{
    // White space alone counts as filled: only an empty field is refused.
    const auto required = [](const TextField* field) {
        return field->text().isEmpty() ? std::optional(QStringLiteral("Required")) : std::nullopt;
    };
    FieldChecks checks;
    checks.check(email_, required(email_));
    checks.check(password_, required(password_));
    return checks.done();
}

QCoro::Task<void> LoginScreen::submit()
{
    // Enter in the password field must not start a second request while one runs.
    if (busy_ || !validate())
        co_return;
    // Marked busy before the first await, so a Return pressed during the request hits the busy_
    // check.
    setBusy(true);
    setError(std::nullopt);
    const QString email = email_->text().trimmed();
    // The email is trimmed, but the password is sent exactly as typed.
    const QString password = password_->text();
    // Once the page is deleted during the await, any member access after resuming would be
    // invalid, so every path checks the guard first.
    QPointer<LoginScreen> guard(this);
    try {
        const QString token = co_await client_->login(email, password);
        if (!guard)
            co_return;
        // The gate replaces this page; it is deleted once control returns to the event loop.
        if (onLoggedIn_)
            onLoggedIn_(token);
    } catch (...) {
        if (!guard)
            co_return;
        // The message stays until the next attempt clears it.
        setError(QStringLiteral("Login failed: ") + errorText(std::current_exception()));
    }
    // After a successful sign-in the page usually still exists until the event loop deletes it, so
    // busy is cleared here too.
    if (guard)
        setBusy(false);
}

QCoro::Task<void> LoginScreen::useLocalAccess()
{
    if (busy_)
        co_return;
    setBusy(true);
    setError(std::nullopt);
    QPointer<LoginScreen> guard(this);
    try {
        const QString token = co_await client_->localSession();
        if (!guard)
            co_return;
        if (onLocalAccess_)
            onLocalAccess_(token);
    } catch (const ApiException& e) {
        if (!guard)
            co_return;
        // The control plane's own explanation, e.g. that login is required.
        setError(e.error);
    } catch (...) {
        if (!guard)
            co_return;
        setError(QStringLiteral("Could not reach the control plane: ") + errorText(std::current_exception()));
    }
    if (guard)
        setBusy(false);
}
