/*
 * Exercises the Git operations of ApiClient against a FakeControlPlane, then checks how the Git
 * records decode from JSON. Each row of the wire table names one operation and the exact method,
 * target and body it must send. The same call is then replayed against a different success status
 * and three error replies, and each must be refused with the message drawn from that reply. The
 * later tests decode JSON directly: defaults and provider labels, shapes that must throw
 * Json::exception, and the fallbacks for report rows.
 */
#include "api/git_api.h"
#include "fake_control_plane.h"
#include "test_support.h"
#include "wire_check.h"

#include "test_main.h"
#include <QtTest>

namespace tst_git_api {

namespace {

// The operation's arguments are built outside any coroutine frame.
#define CALL(expr) [](ApiClient& c) { return wire::drop(c.expr); }

// One operation on the wire: what it sends, what it accepts, how it fails.
struct WireCase {
    // HTTP verb the fake must receive, as uppercase bytes.
    QByteArray method;
    // Path plus encoded query string, compared as sent, so query key order and escaping matter.
    QByteArray target;
    // Exact request bytes including key order; empty for requests without a body.
    QByteArray body;
    // The one success status the operation accepts; any other status, even another 2xx, must be
    // refused.
    int status = 200;
    FakeJson reply;
    // Every row in this table uses Structured.
    Failure failure = Failure::Structured;
    // Built with CALL, so the operation's arguments are fixed when the row is added.
    wire::Call call;
};

// Carries no provider, defaultBranch or token, which lets repositoryDefaultsAndLabels check the
// values the decoder falls back to.
const FakeJson repository{
    {"id", "r1"}, {"name", "shop"}, {"url", "https://git.example/shop.git"}, {"createdAt", "2024-05-01T12:00:00Z"}};
// Webhook reply shared by create, get and rotate; its secret "s3" is checked in
// createGitRepositoryReturnsRepositoryAndWebhook.
const FakeJson webhook{{"url", "http://cp/hooks/r1"}, {"secret", "s3"}};
// Minimal compose-file record returned by both import and generate.
const FakeJson composeFile{{"id", "cf1"}, {"createdAt", "2024-05-01T12:00:00Z"}, {"updatedAt", "2024-05-01T12:00:00Z"}};

} // namespace

class TestGitApi : public QObject {
    Q_OBJECT

private slots:
    void wire_data()
    {
        // Each row is one WireCase, fetched whole in wire().
        QTest::addColumn<WireCase>("c");
        // One commit with hash and date, the fields the commit decoder requires according to
        // recordsRefuseBadShapes.
        const FakeJson commits = FakeJson::array({{{"hash", "abc"}, {"date", "2024-05-01T12:00:00Z"}}});
        QTest::newRow("listGitRepositories") << WireCase{"GET", "/api/git-repositories", "", 200,
            FakeJson::array({repository}), Failure::Structured, CALL(listGitRepositories())};
        // With no token set, the body leaves out the "token" key entirely; it does not send an
        // empty or null value.
        QTest::newRow("createGitRepository without token") << WireCase{"POST", "/api/git-repositories",
            R"({"name":"shop","provider":"gitlab","url":"u","username":"bob","defaultBranch":"dev"})", 201,
            FakeJson{{"repository", repository}, {"webhook", webhook}}, Failure::Structured,
            CALL(createGitRepository(
                {.name = "shop", .provider = "gitlab", .url = "u", .username = "bob", .defaultBranch = "dev"}))};
        // The two raw literals join into one body, and "token" sits between username and
        // defaultBranch.
        QTest::newRow("createGitRepository with token") << WireCase{"POST", "/api/git-repositories",
            R"({"name":"shop","provider":"github","url":"https://git.example/shop.git","username":"bob",)"
            R"("token":"t0k","defaultBranch":"trunk"})",
            201, FakeJson{{"repository", repository}, {"webhook", webhook}}, Failure::Structured,
            CALL(createGitRepository({.name = "shop",
                .provider = "github",
                .url = "https://git.example/shop.git",
                .username = "bob",
                .token = "t0k",
                .defaultBranch = "trunk"}))};
        // Arguments run id, branch, name, provider, token, url, username, but the body orders keys
        // name, provider, url, username, then defaultBranch; std::nullopt drops "token".
        QTest::newRow("updateGitRepository keeping the token") << WireCase{"PATCH", "/api/git-repositories/r1",
            R"({"name":"shop","provider":"generic","url":"u","username":"bob","defaultBranch":"main"})", 200,
            repository, Failure::Structured,
            CALL(updateGitRepository("r1", "main", "shop", "generic", std::nullopt, "u", "bob"))};
        // A present token is written between username and defaultBranch, the same position create
        // uses.
        QTest::newRow("updateGitRepository with a token") << WireCase{"PATCH", "/api/git-repositories/r1",
            R"({"name":"shop","provider":"generic","url":"u","username":"bob","token":"new","defaultBranch":"main"})",
            200, repository, Failure::Structured,
            CALL(updateGitRepository("r1", "main", "shop", "generic", QStringLiteral("new"), "u", "bob"))};
        // 204 with an empty reply, which is null JSON; wire() replaces it with an empty object
        // when it tests the other status.
        QTest::newRow("deleteGitRepository") << WireCase{
            "DELETE", "/api/git-repositories/r1", "", 204, {}, Failure::Structured, CALL(deleteGitRepository("r1"))};
        QTest::newRow("getGitWebhook") << WireCase{"GET", "/api/git-repositories/r1/webhook", "", 200, webhook,
            Failure::Structured, CALL(getGitWebhook("r1"))};
        QTest::newRow("rotateGitWebhookSecret") << WireCase{"POST", "/api/git-repositories/r1/webhook/rotate", "", 200,
            webhook, Failure::Structured, CALL(rotateGitWebhookSecret("r1"))};
        // An empty object must be accepted as a refs reply.
        QTest::newRow("listGitRefs") << WireCase{"GET", "/api/git-repositories/r1/refs", "", 200, FakeJson::object(),
            Failure::Structured, CALL(listGitRefs("r1"))};
        // The path argument comes before the ref, yet the query puts ref first; '/' is sent as %2F
        // and the space as '+'.
        QTest::newRow("previewGitFile") << WireCase{"GET",
            "/api/git-repositories/r1/file?ref=release%2F1.0&path=deploy%2Fdocker-compose+prod.yml", "", 200,
            FakeJson{{"commit", "abc"}, {"content", "x"}, {"parse", FakeJson::object()}}, Failure::Structured,
            CALL(previewGitFile("r1", "deploy/docker-compose prod.yml", "release/1.0"))};
        QTest::newRow("importGitComposeFile") << WireCase{"POST", "/api/git-repositories/r1/import",
            R"({"name":"shop","ref":"main","path":"compose.yml"})", 201, composeFile, Failure::Structured,
            CALL(importGitComposeFile("r1", "shop", "compose.yml", "main"))};
        // Port goes out as a JSON number and envKeys as an array in the given order; name and ref,
        // passed last, lead the body.
        QTest::newRow("generateGitComposeFile") << WireCase{"POST", "/api/git-repositories/r1/generate-compose",
            R"({"name":"api","ref":"main","contextPath":"svc","dockerfile":"Dockerfile","port":8080,"envKeys":["DB_URL","MODE"]})",
            201, composeFile, Failure::Structured,
            CALL(generateGitComposeFile(
                "r1", "svc", "Dockerfile", QStringList({"DB_URL", "MODE"}), "api", 8080, "main"))};
        // limit=30 is always appended after ref, and ref is percent-encoded like in
        // previewGitFile.
        QTest::newRow("listComposeFileCommits with ref")
            << WireCase{"GET", "/api/compose-files/cf1/git/commits?ref=feature%2Fx&limit=30", "", 200, commits,
                   Failure::Structured, CALL(listComposeFileCommits("cf1", "feature/x"))};
        // An empty ref drops the ref parameter and leaves only limit.
        QTest::newRow("listComposeFileCommits without ref")
            << WireCase{"GET", "/api/compose-files/cf1/git/commits?limit=30", "", 200, commits, Failure::Structured,
                   CALL(listComposeFileCommits("cf1", ""))};
    }
    void wire()
    {
        QFETCH(WireCase, c);
        FakeControlPlane fake;
        ApiClient client(fake.baseUrl());
        // The first exchange answers with the case's own status and reply, and passes the expected
        // method, target and body to expectSent.
        wire::expectSent(fake, client, c.call, wire::answer(c.status, c.reply), c.method, c.target, c.body);

        // Another success status is refused like any other.
        const int other = c.status == 200 ? 201 : 200;
        // A null reply would be sent as JSON null, so the delete case swaps in an empty object.
        wire::expectRefused(
            fake, client, c.call, HttpResponse::json(other, c.reply.is_null() ? FakeJson::object() : c.reply), other);

        // An "error" string in the body is expected as the refusal message.
        wire::expectRefused(
            fake, client, c.call, HttpResponse::json(409, {{"error", "nope"}}), 409, QStringLiteral("nope"));
        // An "errors" array is expected to be joined with "; ", so ["a","b"] gives "a; b".
        wire::expectRefused(
            fake, client, c.call, HttpResponse::json(422, {{"errors", {"a", "b"}}}), 422, QStringLiteral("a; b"));
        // A plain-text body is expected trimmed of surrounding spaces and the newline.
        wire::expectRefused(
            fake, client, c.call, HttpResponse::text(502, " bad gateway \n"), 502, QStringLiteral("bad gateway"));
    }

    // The create reply must hold both parts; the second stub drops "webhook", and decoding that
    // reply has to fail.
    void createGitRepositoryReturnsRepositoryAndWebhook()
    {
        FakeControlPlane fake;
        fake.onJson("POST", "/api/git-repositories", {{"repository", repository}, {"webhook", webhook}}, 201);
        ApiClient client(fake.baseUrl());
        // The call resolves to a repository and webhook pair, unpacked here with a structured
        // binding.
        const auto [repo, hook] = test::await(
            client.createGitRepository({.name = "shop", .provider = "generic", .url = "u", .defaultBranch = "main"}));
        QCOMPARE(repo.id, QStringLiteral("r1"));
        QCOMPARE(hook.secret, QStringLiteral("s3"));

        fake.onJson("POST", "/api/git-repositories", {{"repository", repository}}, 201);
        QVERIFY(test::failureOf(
            client.createGitRepository({.name = "shop", .provider = "generic", .url = "u", .defaultBranch = "main"})));
    }

    // Provider ids map to display names, absent or null means a generic server, and unknown ids
    // are shown as received.
    void repositoryDefaultsAndLabels_data()
    {
        QTest::addColumn<QByteArray>("provider"); // JSON value or empty for none
        QTest::addColumn<QString>("label");
        QTest::newRow("absent") << QByteArray() << "Other Git server";
        QTest::newRow("null") << QByteArray("null") << "Other Git server";
        QTest::newRow("github") << QByteArray(R"("github")") << "GitHub";
        QTest::newRow("gitlab") << QByteArray(R"("gitlab")") << "GitLab";
        QTest::newRow("azure") << QByteArray(R"("azure_devops")") << "Azure DevOps";
        QTest::newRow("bitbucket") << QByteArray(R"("bitbucket")") << "Bitbucket";
        QTest::newRow("unknown unchanged") << QByteArray(R"("gitea")") << "gitea";
    }
    void repositoryDefaultsAndLabels()
    {
        QFETCH(QByteArray, provider);
        // Round-trips the FakeJson fixture through its text to get a mutable Json that provider
        // can be added to.
        Json o = Json::parse(repository.dump());
        // An empty column leaves provider out altogether, which is the "absent" row.
        if (!provider.isEmpty())
            o["provider"] = Json::parse(provider.toStdString());
        const GitRepository r = GitRepository::fromJson(o);
        QTEST(r.providerLabel(), "label");
        // The fixture has no defaultBranch, so "main" is the decoder's fallback; with no token
        // field, hasToken stays false.
        QCOMPARE(r.defaultBranch, QStringLiteral("main"));
        QVERIFY(!r.hasToken);
    }

    // Each row pairs a malformed document with the decoder that must reject it: missing required
    // fields or timestamps that do not parse.
    void recordsRefuseBadShapes_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("record");
        QTest::newRow("repository without createdAt")
            << QByteArray(R"({"id":"r","name":"n","url":"u"})") << "repository";
        QTest::newRow("repository with bad createdAt")
            << QByteArray(R"({"id":"r","name":"n","url":"u","createdAt":"soon"})") << "repository";
        QTest::newRow("ref without commit") << QByteArray(R"({"branches":[{"name":"main"}]})") << "refs";
        QTest::newRow("commit without date") << QByteArray(R"({"hash":"abc"})") << "commit";
        QTest::newRow("report without checkedAt") << QByteArray(R"({"deployments":[]})") << "report";
        QTest::newRow("row without deploymentId")
            << QByteArray(R"({"checkedAt":"2024-05-01T12:00:00Z","deployments":[{}]})") << "report";
        QTest::newRow("row with bad deployedAt") << QByteArray(
            R"({"checkedAt":"2024-05-01T12:00:00Z","deployments":[{"deploymentId":"d","deployedAt":"x"}]})")
                                                 << "report";
        // The "preview" name is never compared; it reaches the final else branch.
        QTest::newRow("file preview without parse") << QByteArray(R"({"commit":"c","content":""})") << "preview";
    }
    void recordsRefuseBadShapes()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, record);
        // Parsing happens outside the try, so only a decoder throw counts as the expected outcome.
        const Json o = Json::parse(json.toStdString());
        try {
            if (record == QLatin1String("repository"))
                GitRepository::fromJson(o);
            else if (record == QLatin1String("refs"))
                GitRefs::fromJson(o);
            else if (record == QLatin1String("commit"))
                GitCommit::fromJson(o);
            else if (record == QLatin1String("report"))
                GitReport::fromJson(o);
            else
                GitFilePreview::fromJson(o);
            // Reached only if the decoder returned normally, which this test treats as failure.
            QFAIL("decoded");
        } catch (const Json::exception&) {
        }
    }

    // Absent fields of a report row take fallbacks, and fractional counts are truncated.
    void reportRowDefaults()
    {
        const GitReport report = GitReport::fromJson(Json::parse(
            R"({"checkedAt":"2024-05-01T12:00:00Z","deployments":[{"deploymentId":"d1","pendingRequests":2.9,
                "deployedAt":"2024-04-30T08:00:00Z","deployedCommitInfo":{"hash":"a","date":"2024-04-30T07:00:00Z"},
                "commitsBehind":[{"hash":"b","date":"2024-05-01T07:00:00Z"}]}]})"));
        QCOMPARE(report.deployments.size(), 1);
        const GitReportRow& row = report.deployments[0];
        // No status in the row decodes as "error".
        QCOMPARE(row.status, QStringLiteral("error"));
        // pendingRequests 2.9 becomes 2, truncated toward zero rather than rounded.
        QCOMPARE(row.pendingRequests, qint64(2));
        // The trailing Z is decoded as UTC, so the comparison with a UTC QDateTime holds.
        QCOMPARE(*row.deployedAt, QDateTime(QDate(2024, 4, 30), QTime(8, 0), Qt::UTC));
        QCOMPARE(row.deployedCommitInfo->hash, QStringLiteral("a"));
        // latestCommitInfo is absent from the row, so the optional stays empty; deployedCommitInfo
        // above was present and is filled.
        QVERIFY(!row.latestCommitInfo);
        QCOMPARE(row.commitsBehind.size(), 1);
        QVERIFY(row.environment.isEmpty());
    }
};

#undef CALL

} // namespace tst_git_api

VORNICK_TEST_GUILESS_MAIN(tst_git_api, TestGitApi)
#include "tst_git_api.moc"
