/*
 * Sign-in, the current account, user administration and access settings. Both login and
 * localSession return the "token" text of an object reply. changePassword may replace the client's
 * token and tell its onTokenRenewed listener. Failures use the BodyText form, except localSession
 * and the access settings, which use Structured.
 */
#include "api/session_api.h"
#include "models/json_read.h"

QCoro::Task<QString> ApiClient::login(QString email, QString password)
{
    const Json body{{"email", jw::str(email)}, {"password", jw::str(password)}};
    // The body is serialized here and sent with Headers::ContentTypeOnly, rather than through
    // sendJson like the other calls.
    const HttpReply r = co_await send(
        "POST", "/api/auth/login", {}, QByteArray::fromStdString(body.dump()), Headers::ContentTypeOnly);
    expectStatus(r, {200}, Failure::BodyText);
    co_return jr::reqText(jr::object(r.json()), "token");
}

QCoro::Task<QString> ApiClient::localSession()
{
    // No query, no body and Headers::None.
    const HttpReply r = co_await send("POST", "/api/auth/local-session", {}, {}, Headers::None);
    expectStatus(r, {200}, Failure::Structured);
    co_return jr::reqText(jr::object(r.json()), "token");
}

QCoro::Task<AppUser> ApiClient::getMe()
{
    const HttpReply r = co_await get("/api/auth/me");
    expectStatus(r, {200}, Failure::BodyText);
    co_return AppUser::fromJson(jr::object(r.json()));
}

QCoro::Task<void> ApiClient::changePassword(QString currentPassword, QString newPassword)
{
    // The guard is taken before the await: the client may be destroyed while the request is out,
    // and `self` is checked before the token is touched.
    QPointer<ApiClient> self(this);
    Json body{{"currentPassword", jw::str(currentPassword)}, {"newPassword", jw::str(newPassword)}};
    const HttpReply r = co_await sendJson("POST", "/api/auth/change-password", std::move(body));
    // Both 200 and 204 succeed, but only a 200 body is read; on a 204 the current token stays as
    // it is.
    expectStatus(r, {200, 204}, Failure::BodyText);
    // 200 may carry a replacement token: the client holds it before anyone hears of it.
    const std::optional<QString> renewed
        = r.status == 200 ? jr::optText(jr::object(r.json()), "token") : std::optional<QString>();
    if (renewed && self) {
        self->token = renewed;
        // The callback is optional, so it is called only when one is set.
        if (self->onTokenRenewed)
            self->onTokenRenewed(*renewed);
    }
}

QCoro::Task<QList<AppUser>> ApiClient::listUsers()
{
    const HttpReply r = co_await get("/api/users");
    expectStatus(r, {200}, Failure::BodyText);
    co_return jr::listOf<AppUser>(r.json());
}

QCoro::Task<void> ApiClient::createUser(QString email, QString password, QString role)
{
    Json body{{"email", jw::str(email)}, {"password", jw::str(password)}, {"role", jw::str(role)}};
    const HttpReply r = co_await sendJson("POST", "/api/users", std::move(body));
    expectStatus(r, {201}, Failure::BodyText);
}

QCoro::Task<void> ApiClient::deleteUser(QString userId)
{
    const HttpReply r = co_await del("/api/users/" + api::seg(userId));
    expectStatus(r, {204}, Failure::BodyText);
}

QCoro::Task<void> ApiClient::resetUserPassword(QString userId, QString password)
{
    Json body{{"password", jw::str(password)}};
    const HttpReply r
        = co_await sendJson("POST", "/api/users/" + api::seg(userId) + "/reset-password", std::move(body));
    expectStatus(r, {204}, Failure::BodyText);
}

QCoro::Task<void> ApiClient::updateUserRole(QString userId, QString role)
{
    Json body{{"role", jw::str(role)}};
    const HttpReply r = co_await sendJson("PATCH", "/api/users/" + api::seg(userId) + "/role", std::move(body));
    expectStatus(r, {204}, Failure::BodyText);
}

QCoro::Task<Json> ApiClient::getAccessSettings()
{
    const HttpReply r = co_await get("/api/settings/access");
    // The object check is made only for its error; the settings are returned as read.
    expectStatus(r, {200}, Failure::Structured);
    Json settings = r.json();
    jr::object(settings);
    co_return settings;
}

QCoro::Task<Json> ApiClient::updateAccessSettings(bool requireLocalLogin, std::optional<QString> password)
{
    Json body{{"requireLocalLogin", requireLocalLogin}};
    // The "password" key is sent only when a password is given; without one the body holds just
    // the flag.
    if (password)
        body["password"] = jw::str(*password);
    const HttpReply r = co_await sendJson("PUT", "/api/settings/access", std::move(body));
    expectStatus(r, {200}, Failure::Structured);
    Json settings = r.json();
    jr::object(settings);
    co_return settings;
}
