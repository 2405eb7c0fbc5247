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

namespace wire {

using Call = std::function<QCoro::Task<void>(ApiClient&)>;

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

} // namespace wire

Q_DECLARE_METATYPE(wire::Call)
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
    fake.on("*", "/*", HttpResponse::text(okStatus, okBody, "application/json"));
    test::await(call(client));
    QCOMPARE(fake.requests.size(), 1);
    const HttpRequest request = fake.last();
    QCOMPARE(request.method, method);
    QCOMPARE(request.target, target);
    QCOMPARE(request.body, body);
    QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));
    QCOMPARE(request.header("Authorization"), QByteArray("Bearer tok"));

    const QByteArray refusal = R"({"error":"boom"})";
    fake.on("*", "/*", HttpResponse::text(refusedStatus, refusal, "application/json"));
    try {
        test::await(call(client));
        QFAIL("the refusal was accepted");
    } catch (const ApiException& e) {
        QCOMPARE(e.statusCode, refusedStatus);
        QCOMPARE(e.error, style == Style::BodyText ? QString::fromUtf8(refusal) : QStringLiteral("boom"));
    }
}

} // namespace wire
