/*
 * Tests the governance part of ApiClient against a FakeControlPlane, which records each request
 * and plays back canned answers. Each network slot builds a fake, registers answers by method and
 * path, and runs one client call. It then waits with test::await, or collects the failure with
 * test::apiFailureOf, and checks both the recorded request and the decoded records. The other
 * slots decode EnvironmentPolicy, MaintenanceWindow and AuditEvent straight from FakeJson,
 * checking their derived text and the exceptions thrown for wrongly typed keys. Each data-driven
 * slot pairs a _data function with the test of the same name.
 */
#include "api/governance_api.h"
#include "fake_control_plane.h"
#include "test_support.h"

#include "test_main.h"
#include <QtTest>

namespace tst_governance_api {

namespace {

// Fixed UTC timestamp in the ISO form the decoders accept, used wherever a record needs a valid
// time field.
const char* const kTime = "2024-05-01T12:00:00Z";

// Lets tests pass brace-initialised objects straight to EnvironmentPolicy::fromJson.
EnvironmentPolicy policy(const FakeJson& o)
{
    return EnvironmentPolicy::fromJson(o);
}

// Starts from a minimal valid event and overlays the row's keys, so each case changes only what it
// tests. Because update replaces keys already present, the refusal tests can overwrite a required
// key with a wrong type.
AuditEvent auditEvent(const FakeJson& extra)
{
    FakeJson o{{"id", 1}, {"action", "deploy"}, {"entityType", "deployment"}, {"createdAt", kTime}};
    o.update(extra);
    return AuditEvent::fromJson(o);
}

} // namespace

class TestGovernanceApi : public QObject {
    Q_OBJECT

private slots:
    void listEnvironmentPolicies()
    {
        FakeControlPlane fake;
        // The second policy has only its environment, so the checks on list[1] show the defaults
        // of every other key.
        fake.onJson("GET", "/api/environment-policies",
            FakeJson::array({{{"environment", "production"}, {"enforceMaintenanceWindow", true},
                                 {"maintenanceWindows", {{{"days", {5, 1}}, {"start", "22:00"}, {"end", "02:00"}}}},
                                 {"inMaintenanceWindow", false}, {"nextWindow", "2024-05-03T22:00:00Z"}},
                {{"environment", "development"}}}));
        ApiClient client(fake.baseUrl());
        client.token = QStringLiteral("tk");
        // The token is set so that the request carries the "Bearer tk" Authorization header
        // checked below.
        const auto list = test::await(client.listEnvironmentPolicies());
        QCOMPARE(fake.last().target, QByteArray("/api/environment-policies"));
        QCOMPARE(fake.last().header("Authorization"), QByteArray("Bearer tk"));
        QCOMPARE(list.size(), qsizetype(2));
        // Days are sent as [5,1] but described in ascending order, Mon before Fri. A window that
        // crosses midnight is shown as sent, with an en dash between the times.
        QCOMPARE(list[0].maintenanceWindows[0].describe(), QStringLiteral("Mon, Fri 22:00–02:00 UTC"));
        QCOMPARE(*list[0].nextWindow, QDateTime(QDate(2024, 5, 3), QTime(22, 0), Qt::UTC));
        // With no allowSelfApproval key, the policy decodes it as true.
        QVERIFY(list[1].allowSelfApproval);
        QVERIFY(!list[1].nextWindow);

        // Registering the same route again takes over from the earlier answer. A 403 with a JSON
        // body becomes a failure carrying the status and the text of its error field.
        fake.onJson("GET", "/api/environment-policies", {{"error", "forbidden"}}, 403);
        const auto failure = test::apiFailureOf(client.listEnvironmentPolicies());
        QCOMPARE(failure->statusCode, 403);
        QCOMPARE(failure->error, QStringLiteral("forbidden"));
    }

    // The environment name is free text: it always stays one path segment.
    void updateEnvironmentPolicy_data()
    {
        // The rows show which characters get escaped. Dash, dot and underscore stay as they are,
        // while space, slash, ?, # and % are percent-encoded. Non-ASCII text is encoded as UTF-8
        // bytes, so "../users" stays inside one segment under the collection path.
        QTest::addColumn<QString>("environment");
        QTest::addColumn<QByteArray>("target");
        QTest::newRow("ordinary") << "production" << QByteArray("/api/environment-policies/production");
        QTest::newRow("dashes and dots") << "eu-west.2_a" << QByteArray("/api/environment-policies/eu-west.2_a");
        QTest::newRow("space") << "qa team" << QByteArray("/api/environment-policies/qa%20team");
        QTest::newRow("slash and dots") << "../users" << QByteArray("/api/environment-policies/..%2Fusers");
        QTest::newRow("query and fragment") << "a?b#c" << QByteArray("/api/environment-policies/a%3Fb%23c");
        QTest::newRow("percent") << "100%" << QByteArray("/api/environment-policies/100%25");
        QTest::newRow("non-ascii") << QStringLiteral("prüfung") << QByteArray("/api/environment-policies/pr%C3%BCfung");
    }
    void updateEnvironmentPolicy()
    {
        QFETCH(QString, environment);
        QFETCH(QByteArray, target);
        FakeControlPlane fake;
        fake.on("PUT", "/*", HttpResponse::empty(204));
        ApiClient client(fake.baseUrl());
        // The decoded input sets inMaintenanceWindow, nextWindow and the environment, but the
        // expected body has none of them. Only the rules and windows are sent, the name travels in
        // the path, and rule flags missing from the input go out as false.
        EnvironmentPolicy p = policy({{"environment", "x"}, {"requireApproval", true}, {"allowSelfApproval", false},
            {"maintenanceWindows", {{{"days", {1, 5}}, {"start", "22:00"}, {"end", "02:00"}}}},
            {"inMaintenanceWindow", true}, {"nextWindow", kTime}});
        p.environment = environment;
        test::await(client.updateEnvironmentPolicy(p));
        QCOMPARE(fake.last().method, QByteArray("PUT"));
        QCOMPARE(fake.last().target, target);
        QCOMPARE(fake.last().body,
            QByteArray(R"({"requireApproval":true,"allowSelfApproval":false,"requireChangeRequest":false,)"
                       R"("requireRollbackPlan":false,"enforceMaintenanceWindow":false,)"
                       R"("maintenanceWindows":[{"days":[1,5],"start":"22:00","end":"02:00"}]})"));
    }

    void updateEnvironmentPolicyAcceptsOnly204()
    {
        FakeControlPlane fake;
        // "{env}" matches any single segment. A 200 answer is still a failure because only 204
        // counts as success, and the failure keeps status 200.
        fake.onJson("PUT", "/api/environment-policies/{env}", FakeJson::object(), 200);
        ApiClient client(fake.baseUrl());
        const auto failure = test::apiFailureOf(client.updateEnvironmentPolicy(policy({{"environment", "test"}})));
        QVERIFY(failure);
        QCOMPARE(failure->statusCode, 200);
    }

    void auditQuery_data()
    {
        // before and entityType are optional, while q is a plain string whose empty value is left
        // out of the query.
        QTest::addColumn<std::optional<qint64>>("before");
        QTest::addColumn<std::optional<QString>>("entityType");
        QTest::addColumn<QString>("q");
        QTest::addColumn<QByteArray>("target");
        // Query keys always come in the order entityType, q, before, limit, and limit is always
        // 100. An entityType that is present but empty is dropped just like an absent one, and the
        // space in q becomes '+'.
        QTest::newRow("first page") << std::optional<qint64>() << std::optional<QString>() << QString()
                                    << QByteArray("/api/audit-events?limit=100");
        QTest::newRow("empty type is left out") << std::optional<qint64>() << std::optional<QString>(QString())
                                                << QString() << QByteArray("/api/audit-events?limit=100");
        QTest::newRow("every key")
            << std::optional<qint64>(9000000001) << std::optional<QString>("deployment") << QStringLiteral("web app")
            << QByteArray("/api/audit-events?entityType=deployment&q=web+app&before=9000000001&limit=100");
        QTest::newRow("cursor only") << std::optional<qint64>(42) << std::optional<QString>() << QString()
                                     << QByteArray("/api/audit-events?before=42&limit=100");
    }
    void auditQuery()
    {
        QFETCH(std::optional<qint64>, before);
        QFETCH(std::optional<QString>, entityType);
        QFETCH(QString, q);
        QFETCH(QByteArray, target);
        FakeControlPlane fake;
        // The id arrives as the real 42.0 and must decode to the integer 42.
        fake.onJson("GET", "/api/audit-events",
            FakeJson::array({{{"id", 42.0}, {"action", "a"}, {"entityType", "deployment"}, {"createdAt", kTime}}}));
        ApiClient client(fake.baseUrl());
        const auto events = test::await(client.listAuditEvents(before, entityType, q));
        QCOMPARE(fake.last().target, target);
        QCOMPARE(events[0].id, qint64(42));
    }

    void ruleLabels_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QStringList>("labels");
        // allowSelfApproval only picks the wording of the approval label: "Approval required" when
        // self-approval is allowed (the default), "Approval by another admin" when it is false. On
        // its own it adds no label. Labels come in a fixed order of approval, change request,
        // rollback plan and window, whatever the key order in the JSON.
        QTest::newRow("none") << QByteArray("{}") << QStringList();
        QTest::newRow("approval, self-approval by default")
            << QByteArray(R"({"requireApproval":true})") << QStringList{"Approval required"};
        QTest::newRow("self-approval alone is no rule")
            << QByteArray(R"({"allowSelfApproval":false})") << QStringList();
        QTest::newRow("all four, no self-approval")
            << QByteArray(R"({"requireApproval":true,"allowSelfApproval":false,"requireChangeRequest":true,)"
                          R"("requireRollbackPlan":true,"enforceMaintenanceWindow":true})")
            << QStringList{"Approval by another admin", "Change request required", "Rollback plan required",
                   "Maintenance window"};
        QTest::newRow("window and plan") << QByteArray(
            R"({"enforceMaintenanceWindow":true,"requireRollbackPlan":true})")
                                         << QStringList{"Rollback plan required", "Maintenance window"};
    }
    void ruleLabels()
    {
        QFETCH(QByteArray, json);
        QFETCH(QStringList, labels);
        FakeJson o = FakeJson::parse(json.toStdString());
        // The decoder requires an environment key (see policyDecoding), so every row gets one.
        o["environment"] = "e";
        QCOMPARE(policy(o).ruleLabels(), labels);
    }

    void describeWindow_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("text");
        // Days are numbered from Sun as 0 to Sat as 6 and are listed in ascending order. Real
        // values are truncated and duplicates stay. An empty object gives no days and times of
        // 00:00, so the text starts with a bare space.
        QTest::newRow("past midnight") << QByteArray(R"({"days":[5,1],"start":"22:00","end":"02:00"})")
                                       << QStringLiteral("Mon, Fri 22:00–02:00 UTC");
        QTest::newRow("reals are truncated") << QByteArray(R"({"days":[5.0,1],"start":"22:00","end":"02:00"})")
                                             << QStringLiteral("Mon, Fri 22:00–02:00 UTC");
        QTest::newRow("whole week, duplicates kept")
            << QByteArray(R"({"days":[6,0,1,2,3,4,5,3],"start":"01:00","end":"03:30"})")
            << QStringLiteral("Sun, Mon, Tue, Wed, Wed, Thu, Fri, Sat 01:00–03:30 UTC");
        QTest::newRow("defaults") << QByteArray("{}") << QStringLiteral(" 00:00–00:00 UTC");
    }
    void describeWindow()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, text);
        const auto w = MaintenanceWindow::fromJson(FakeJson::parse(json.toStdString()));
        QCOMPARE(w.describe(), text);
    }

    // describe works on a sorted copy, leaving days and toJson in the order they were sent. A day
    // given as text fails to decode with type_error.
    void windowKeepsItsDaysAsSent()
    {
        const auto w = MaintenanceWindow::fromJson({{"days", {5, 1}}, {"start", "22:00"}, {"end", "02:00"}});
        // Called before the checks to show that describing does not reorder the stored days.
        w.describe();
        QCOMPARE(w.days, (QList<qint64>{5, 1}));
        QCOMPARE(QByteArray::fromStdString(w.toJson().dump()),
            QByteArray(R"({"days":[5,1],"start":"22:00","end":"02:00"})"));
        QVERIFY_THROWS_EXCEPTION(Json::type_error, MaintenanceWindow::fromJson({{"days", {"mon"}}}));
    }

    void policyDecoding()
    {
        // nextWindow may be a string or null. A number throws type_error, null leaves it empty,
        // and a string that is not a valid time throws parse_error. A missing environment, or a
        // flag sent as text, throws type_error.
        QVERIFY_THROWS_EXCEPTION(Json::type_error, policy({{"environment", "e"}, {"nextWindow", 5}}));
        QVERIFY(!policy({{"environment", "e"}, {"nextWindow", nullptr}}).nextWindow);
        QVERIFY_THROWS_EXCEPTION(Json::parse_error, policy({{"environment", "e"}, {"nextWindow", "tomorrow"}}));
        QVERIFY_THROWS_EXCEPTION(Json::type_error, policy({{"requireApproval", true}}));
        QVERIFY_THROWS_EXCEPTION(Json::type_error, policy({{"environment", "e"}, {"requireApproval", "true"}}));
    }

    void auditEvents_data()
    {
        // Without actorEmail the actor is "system" and localSession is ignored. With an email,
        // localSession appends " (local session)". details may be text or a list, and neither form
        // changes the actor.
        QTest::addColumn<QByteArray>("extra");
        QTest::addColumn<QString>("actor");
        QTest::newRow("system") << QByteArray("{}") << "system";
        QTest::newRow("system, local flag ignored") << QByteArray(R"({"localSession":true})") << "system";
        QTest::newRow("user") << QByteArray(R"({"actorEmail":"ann@example.com"})") << "ann@example.com";
        QTest::newRow("local session") << QByteArray(R"({"actorEmail":"ann@example.com","localSession":true})")
                                       << "ann@example.com (local session)";
        QTest::newRow("details text") << QByteArray(R"({"details":"free text"})") << "system";
        QTest::newRow("details list") << QByteArray(R"({"details":[1,"a"],"entityId":"d1"})") << "system";
    }
    void auditEvents()
    {
        QFETCH(QByteArray, extra);
        QFETCH(QString, actor);
        QCOMPARE(auditEvent(FakeJson::parse(extra.toStdString())).actor(), actor);
    }

    void auditEventRefusals()
    {
        // entityId must be text, entityType must not be null, and id must be a number rather than
        // numeric text.
        QVERIFY_THROWS_EXCEPTION(Json::type_error, auditEvent({{"entityId", 5}}));
        QVERIFY_THROWS_EXCEPTION(Json::type_error, auditEvent({{"entityType", nullptr}}));
        QVERIFY_THROWS_EXCEPTION(Json::type_error, auditEvent({{"id", "1"}}));
    }
};

} // namespace tst_governance_api

VORNICK_TEST_GUILESS_MAIN(tst_governance_api, TestGovernanceApi)
#include "tst_governance_api.moc"
