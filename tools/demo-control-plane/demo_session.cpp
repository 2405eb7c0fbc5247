// Sessions, accounts and the access setting. Local sessions are granted unless
// login is required (VORNICK_DEMO_REQUIRE_LOGIN=1 or the Settings switch); the
// admin account's password is random per run and printed at start.
#include "demo_registry.h"

#include "demo_control_plane.h"

#include <QRandomGenerator>

namespace demo_session {
namespace {

// The password is kept and compared as plain text, as login and change-password read it.
struct Account {
    std::string id;
    std::string email;
    std::string password;
    std::string role;
    std::string createdAt;
};

QList<Account> accounts;
// Maps each token to an account id. In this file, entries leave only when a password changes, so a
// token stays valid until then.
QHash<QString, std::string> sessions; // token -> account id
// Set from the environment in setUp and later changed by PUT /api/settings/access.
bool requireLocalLogin = false;

std::string randomText(int length)
{
    // The alphabet leaves out 0, O, o, 1, l and I.
    static const char alphabet[] = "abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    std::string out;
    for (int i = 0; i < length; ++i)
        out += alphabet[QRandomGenerator::system()->bounded(int(sizeof(alphabet) - 1))];
    return out;
}

DJson accountJson(const Account& a)
{
    return {{"id", a.id}, {"email", a.email}, {"role", a.role}, {"createdAt", a.createdAt}};
}

Account* accountById(const std::string& id)
{
    for (Account& a : accounts)
        if (a.id == id)
            return &a;
    return nullptr;
}

std::string issueToken(const std::string& accountId)
{
    const std::string token = randomText(40);
    // A repeated token would replace the earlier entry's account; with 40 random characters, that
    // is left to chance.
    sessions.insert(QString::fromStdString(token), accountId);
    return token;
}

// The account behind the request's bearer token, if the token is known.
Account* caller(const DemoCall& call)
{
    const QByteArray header = call.request.header("Authorization");
    // The prefix is matched exactly and case-sensitively. mid(7) takes what follows "Bearer ".
    if (!header.startsWith("Bearer "))
        return nullptr;
    const auto it = sessions.constFind(QString::fromUtf8(header.mid(7)));
    // A token whose account has since been deleted resolves to no caller, so it is treated as
    // unauthorized.
    return it == sessions.constEnd() ? nullptr : accountById(*it);
}

std::string text(const DJson& body, const char* key)
{
    const auto it = body.find(key);
    return it != body.end() && it->is_string() ? it->get<std::string>() : std::string();
}

DJson settingsJson()
{
    // localListener is always reported as true.
    return {{"localListener", true}, {"requireLocalLogin", requireLocalLogin}};
}

HttpResponse unauthorized()
{
    return fail(401, "sign in to continue");
}

void setUp(DemoRouter& r)
{
    // Only the exact value "1" turns required login on.
    requireLocalLogin = qgetenv("VORNICK_DEMO_REQUIRE_LOGIN") == "1";
    // Both passwords are new on every run. The admin id must stay "user-admin", because local
    // sessions are issued to it.
    accounts = {{"user-admin", "admin@vornick.local", randomText(16), "admin", demoTime(-90 * 86400)},
        {"user-viewer", "viewer@vornick.local", randomText(16), "viewer", demoTime(-30 * 86400)}};

    // When allowed, a local session always signs in as the admin account, with no credentials.
    r.route("POST", "/api/auth/local-session", [](const DemoCall&) {
        if (requireLocalLogin)
            return fail(403, "Login is required on this computer. Sign in with your account.");
        return ok({{"token", issueToken("user-admin")}});
    });

    r.route("POST", "/api/auth/login", [](const DemoCall& call) {
        const DJson body = call.body();
        // Email and password must both match the same account. A wrong email and a wrong password
        // get the same 401.
        for (const Account& a : accounts)
            if (a.email == text(body, "email") && a.password == text(body, "password"))
                return ok({{"token", issueToken(a.id)}});
        return fail(401, "invalid email or password");
    });

    r.route("GET", "/api/auth/me", [](const DemoCall& call) {
        const Account* a = caller(call);
        return a ? ok(accountJson(*a)) : unauthorized();
    });

    r.route("POST", "/api/auth/change-password", [](const DemoCall& call) {
        Account* a = caller(call);
        if (!a)
            return unauthorized();
        const DJson body = call.body();
        if (text(body, "currentPassword") != a->password)
            return fail(400, "the current password is incorrect");
        // The size is counted in bytes of UTF-8, not in characters.
        if (text(body, "newPassword").size() < 8)
            return fail(400, "the new password must have at least 8 characters");
        a->password = text(body, "newPassword");
        // Other sessions of the account end; this one continues with a new token.
        for (auto it = sessions.begin(); it != sessions.end();)
            it = *it == a->id ? sessions.erase(it) : std::next(it);
        return ok({{"token", issueToken(a->id)}});
    });

    r.route("GET", "/api/users", [](const DemoCall& call) {
        if (!caller(call))
            return unauthorized();
        DJson list = DJson::array();
        for (const Account& a : accounts)
            list.push_back(accountJson(a));
        return ok(list);
    });

    r.route("POST", "/api/users", [](const DemoCall& call) {
        const Account* me = caller(call);
        if (!me)
            return unauthorized();
        if (me->role != "admin")
            return fail(403, "only administrators manage users");
        const DJson body = call.body();
        const std::string email = text(body, "email");
        // The only email check is that the text contains an '@'.
        if (email.find('@') == std::string::npos)
            return fail(400, "a valid email is required");
        for (const Account& a : accounts)
            if (a.email == email)
                return fail(409, "a user with this email exists");
        // Any role other than "admin", including a missing one, becomes "viewer".
        const std::string role = text(body, "role") == "admin" ? "admin" : "viewer";
        accounts.append({demoId("user"), email, text(body, "password"), role, demoTime()});
        return created(accountJson(accounts.last()));
    });

    r.route("DELETE", "/api/users/{id}", [](const DemoCall& call) {
        const Account* me = caller(call);
        if (!me)
            return unauthorized();
        const std::string id = call.param("id").toStdString();
        // Deleting oneself is refused. Any other account may be deleted by any signed-in caller,
        // and its tokens stop resolving.
        if (me->id == id)
            return fail(400, "you cannot delete yourself");
        for (qsizetype i = 0; i < accounts.size(); ++i)
            if (accounts[i].id == id) {
                accounts.removeAt(i);
                return noContent();
            }
        return notFound("user");
    });

    r.route("POST", "/api/users/{id}/reset-password", [](const DemoCall& call) {
        if (!caller(call))
            return unauthorized();
        Account* a = accountById(call.param("id").toStdString());
        if (!a)
            return notFound("user");
        // The password becomes the body's text as given, or empty when the key is missing.
        a->password = text(call.body(), "password");
        return noContent();
    });

    r.route("PATCH", "/api/users/{id}/role", [](const DemoCall& call) {
        if (!caller(call))
            return unauthorized();
        Account* a = accountById(call.param("id").toStdString());
        if (!a)
            return notFound("user");
        const std::string role = text(call.body(), "role");
        if (role != "admin" && role != "viewer")
            return fail(400, "role must be admin or viewer");
        a->role = role;
        return noContent();
    });

    r.route("GET", "/api/settings/access",
        [](const DemoCall& call) { return caller(call) ? ok(settingsJson()) : unauthorized(); });

    r.route("PUT", "/api/settings/access", [](const DemoCall& call) {
        const Account* me = caller(call);
        if (!me)
            return unauthorized();
        const DJson body = call.body();
        // The password is checked only when turning required login on; turning it off needs only a
        // signed-in caller.
        const bool require = body.value("requireLocalLogin", false);
        if (require && text(body, "password") != me->password)
            return fail(403, "the admin password is incorrect");
        requireLocalLogin = require;
        return ok(settingsJson());
    });
}

DemoArea area("session", setUp);

} // namespace
} // namespace demo_session

QString DemoControlPlane::accountsText()
{
    using namespace demo_session;
    // The text lists every account's current password, so it reflects changes made through the
    // API.
    QString text = QStringLiteral("demo accounts (passwords change every run):\n");
    for (const Account& a : accounts)
        text += QStringLiteral("  %1  %2  (%3)\n")
                    .arg(QString::fromStdString(a.email), QString::fromStdString(a.password),
                        QString::fromStdString(a.role));
    return text
        + QStringLiteral("local sessions are %1\n")
              .arg(requireLocalLogin ? QStringLiteral("refused (--require-login)") : QStringLiteral("granted"));
}
