#pragma once
// A table of wire checks for endpoint operations: each row calls one operation
// against the fake control plane, compares the raw request (method, target with
// query, body, headers), answers it once with an accepted reply and once with a
// refusal, and checks that the refusal fails in the operation's style.
#include "api/api_client.h"
#include "fake_control_plane.h"
#include "test_support.h"

#include <QtTest>
#include <functional>
#include <optional>

namespace wire {

// The operations that API test tables take as a column, declared here once with their metatypes: a
// second spelling of the same std::function used as a column before this header, in the same unity
// unit, would instantiate its metatype early, and GCC at -O2 then rejects the declaration below.
using Call = std::function<QCoro::Task<void>(ApiClient&)>;
// An operation that yields a text.
using TextCall = std::function<QCoro::Task<QString>(ApiClient&)>;

} // namespace wire

Q_DECLARE_METATYPE(wire::Call)
Q_DECLARE_METATYPE(wire::TextCall)

namespace wire {

enum class Style {
    BodyText,   // ApiException with the whole reply text
    ErrorField, // ApiException with the reply's "error"
    Structured, // the same through throwApiError
    OpResult,   // any status is a result while "success" is there; a 200 without it fails
};

template <typename T> QCoro::Task<void> drop(QCoro::Task<T> task)
{
    co_await std::move(task);
}

// Wraps a lambda that starts one operation.
template <typename F> Call call(F start)
{
    return [start](ApiClient& client) { return drop(start(client)); };
}

// A JSON answer; none when `body` is null.
inline HttpResponse answer(int status, const FakeJson& body)
{
    return body.is_null() ? HttpResponse::empty(status) : HttpResponse::json(status, body);
}

// Raw JSON bytes; no body when they are empty.
inline HttpResponse answer(int status, const QByteArray& body)
{
    return body.isEmpty() ? HttpResponse::empty(status) : HttpResponse::text(status, body, "application/json");
}

// Runs the operation once against `reply` and checks the one request it sent: the
// method, the raw target (path and query), the body bytes, and the token while one is held.
inline void expectSent(FakeControlPlane& fake, ApiClient& client, const Call& call, const HttpResponse& reply,
    const QByteArray& method, const QByteArray& target, const QByteArray& body)
{
    fake.on("*", "/*", reply);
    const qsizetype before = fake.requests.size();
    test::await(call(client));
    QCOMPARE(fake.requests.size(), before + 1);
    const HttpRequest& request = fake.last();
    QCOMPARE(request.method, method);
    QCOMPARE(request.target, target);
    QCOMPARE(request.body, body);
    if (client.token)
        QCOMPARE(request.header("Authorization"), "Bearer " + client.token->toUtf8());
}

// Runs the operation against `reply` and checks that it fails with an ApiException
// of `status` and, when given, exactly the error text `error`.
inline void expectRefused(FakeControlPlane& fake, ApiClient& client, const Call& call, const HttpResponse& reply,
    int status, const std::optional<QString>& error = std::nullopt)
{
    fake.on("*", "/*", reply);
    const auto failure = test::apiFailureOf(call(client));
    QVERIFY2(failure, "the refusal was accepted");
    QCOMPARE(failure->statusCode, status);
    if (error)
        QCOMPARE(failure->error, *error);
}

} // namespace wire

Q_DECLARE_METATYPE(wire::Style)

namespace wire {

inline void addColumns()
{
    QTest::addColumn<Call>("call");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("okStatus");
    QTest::addColumn<QByteArray>("okBody");
    QTest::addColumn<Style>("style");
    QTest::addColumn<int>("refusedStatus");
}

// An operation-result row is answered 409 with "success" false (a result, not a
// failure) and refused with a 200 that lacks "success".
inline void opResultRow(const char* name, Call c, QByteArray method, QByteArray target, QByteArray body)
{
    QTest::newRow(name) << c << method << target << body << 409 << QByteArray(R"({"success":false,"error":"refused"})")
                        << Style::OpResult << 200;
}

inline void row(const char* name, Call c, QByteArray method, QByteArray target, QByteArray body, int okStatus,
    QByteArray okBody, Style style, int refusedStatus)
{
    QTest::newRow(name) << c << method << target << body << okStatus << okBody << style << refusedStatus;
}

inline void check()
{
    QFETCH(Call, call);
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, target);
    QFETCH(QByteArray, body);
    QFETCH(int, okStatus);
    QFETCH(QByteArray, okBody);
    QFETCH(Style, style);
    QFETCH(int, refusedStatus);

    FakeControlPlane fake;
    ApiClient client(fake.baseUrl());
    client.token = QStringLiteral("tok");
    expectSent(fake, client, call, HttpResponse::text(okStatus, okBody, "application/json"), method, target, body);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(fake.last().header("Content-Type"), QByteArray("application/json"));

    const QByteArray refusal = R"({"error":"boom"})";
    expectRefused(fake, client, call, HttpResponse::text(refusedStatus, refusal, "application/json"), refusedStatus,
        style == Style::BodyText ? QString::fromUtf8(refusal) : QStringLiteral("boom"));
}

} // namespace wire
