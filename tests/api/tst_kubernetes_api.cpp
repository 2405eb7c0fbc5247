/*
 * Tests the Kubernetes calls of ApiClient and the plainText formatter. wireCases lists every call
 * once with the method, percent-encoded target and JSON body it must send, the status and answer
 * that count as success, and one more status that must be refused. operationsOnTheWire replays
 * each case through wire::expectSent and then wire::expectRefused, twice. Answers are handed back
 * as raw Json, or as text for pod logs. answersStayRaw checks that they are unchanged, and
 * answersOfTheWrongShape tells parse errors from type errors. The last slots fix how plainText
 * turns Json of every kind into display text.
 */
#include "api/api_client.h"
#include "fake_control_plane.h"
#include "models/kubernetes.h"
#include "test_support.h"
#include "wire_check.h"

#include "test_main.h"
#include <QtTest>

namespace tst_kubernetes_api {

namespace {

// Body sent by both deploy and update workload cases. workloadBody is the expected serialisation,
// with keys in the order of the arguments.
Json workload()
{
    return k8s::workloadRequest("apps", "web", "nginx:1.27", "250m", "512Mi", 2, 1, "nvidia.com/gpu");
}
const QByteArray workloadBody = R"({"namespace":"apps","name":"web","image":"nginx:1.27","cpu":"250m",)"
                                R"("memory":"512Mi","replicas":2,"gpuCount":1,"gpuResource":"nvidia.com/gpu"})";

Json model()
{
    // The empty GPU resource and zero count are still sent as keys, as modelBody shows.
    return k8s::modelServiceRequest("ai", "ollama", "llama3", "2", "8Gi", 20, "", 0);
}
const QByteArray modelBody = R"({"namespace":"ai","name":"ollama","model":"llama3","cpu":"2","memory":"8Gi",)"
                             R"("storageGi":20,"gpuResource":"","gpuCount":0})";

Json chart()
{
    // The explicit length makes the chart exactly these three raw bytes. They must appear in
    // chartBase64 as shown in chartBody, with values nested as an object.
    return k8s::chartRequest("apps", "redis", QByteArray("\x1f\x8b\x08", 3), Json::parse(R"({"replicas":3})"));
}
const QByteArray chartBody = R"({"namespace":"apps","name":"redis","chartBase64":"H4sI","values":{"replicas":3}})";

// One wire case: the status and answer the fake gives on success (an empty answer means no body),
// and a refused status that must be reported as a failure.
struct WireCase {
    const char* name;
    wire::Call call;
    QByteArray method;
    QByteArray target;
    QByteArray body;
    int accepted;
    QByteArray answer; // empty: no body
    int refused;
};

// Common prefix of every per-cluster target.
const QByteArray clusters = "/api/kubernetes/clusters/";

// A function-local static built once, so the _data slot and the test slot index the same list.
const QList<WireCase>& wireCases()
{
    // Names with '/' or a space are escaped as %2F and %20 inside path segments, while the
    // namespace query uses '+' for a space. An empty namespace gives a bare "namespace" with no
    // '='. dryRun=true is added only when asked for, and dry runs are accepted with 200 even where
    // the real call expects 201.
    static const QList<WireCase> cases{
        {"list clusters", [](ApiClient& c) { return wire::drop(c.listKubernetesClusters()); }, "GET",
            "/api/kubernetes/clusters", "", 200, "[]", 201},
        {"connect cluster", [](ApiClient& c) { return c.addKubernetesCluster("prod", "apiVersion: v1\n"); }, "POST",
            "/api/kubernetes/clusters", R"({"name":"prod","kubeconfig":"apiVersion: v1\n"})", 201, "{}", 200},
        {"create local cluster", [](ApiClient& c) { return c.createLocalKubernetesCluster("dev"); }, "POST",
            "/api/kubernetes/local-clusters", R"({"name":"dev"})", 201, "{}", 200},
        {"disconnect cluster", [](ApiClient& c) { return c.removeKubernetesCluster("team/a b"); }, "DELETE",
            clusters + "team%2Fa%20b", "", 204, "", 200},
        {"delete local cluster", [](ApiClient& c) { return c.deleteLocalKubernetesCluster("kind dev"); }, "DELETE",
            "/api/kubernetes/local-clusters/kind%20dev", "", 204, "", 200},
        {"overview of all namespaces", [](ApiClient& c) { return wire::drop(c.kubernetesOverview("c1")); }, "GET",
            clusters + "c1/overview", "", 200, "{}", 201},
        {"overview of one namespace",
            [](ApiClient& c) { return wire::drop(c.kubernetesOverview("c1", QStringLiteral("team a/b"))); }, "GET",
            clusters + "c1/overview?namespace=team+a%2Fb", "", 200, "{}", 201},
        {"pod logs", [](ApiClient& c) { return wire::drop(c.kubernetesPodLogs("c1", "kube system", "web-1")); }, "GET",
            clusters + "c1/pods/kube%20system/web-1/logs", "", 200, "line", 201},
        {"deploy workload", [](ApiClient& c) { return wire::drop(c.deployKubernetesWorkload("c1", workload())); },
            "POST", clusters + "c1/workloads", workloadBody, 201, "{}", 200},
        {"deploy workload dry run",
            [](ApiClient& c) { return wire::drop(c.deployKubernetesWorkload("c1", workload(), true)); }, "POST",
            clusters + "c1/workloads?dryRun=true", workloadBody, 200, R"({"schedule":{}})", 201},
        {"update workload",
            [](ApiClient& c) { return wire::drop(c.updateKubernetesWorkload("c 1", "apps", "my/web", workload())); },
            "PUT", clusters + "c%201/workloads/apps/my%2Fweb", workloadBody, 200, "{}", 201},
        {"update workload dry run",
            [](ApiClient& c) { return wire::drop(c.updateKubernetesWorkload("c1", "apps", "web", workload(), true)); },
            "PUT", clusters + "c1/workloads/apps/web?dryRun=true", workloadBody, 200, "{}", 201},
        {"delete workload", [](ApiClient& c) { return c.deleteKubernetesWorkload("c1", "apps", "web"); }, "DELETE",
            clusters + "c1/workloads/apps/web", "", 204, "", 200},
        {"revisions", [](ApiClient& c) { return wire::drop(c.kubernetesRevisions("c1", "apps", "web")); }, "GET",
            clusters + "c1/workloads/apps/web/revisions", "", 200, "[]", 201},
        {"roll back workload", [](ApiClient& c) { return c.rollbackKubernetesWorkload("c1", "apps", "web", 3); },
            "POST", clusters + "c1/workloads/apps/web/rollback", R"({"revision":3})", 200, "", 204},
        {"roll back workload dry run",
            [](ApiClient& c) { return c.rollbackKubernetesWorkload("c1", "apps", "web", 3, true); }, "POST",
            clusters + "c1/workloads/apps/web/rollback?dryRun=true", R"({"revision":3})", 200, "", 204},
        {"deploy model service", [](ApiClient& c) { return wire::drop(c.deployKubernetesOllama("c1", model())); },
            "POST", clusters + "c1/ai/ollama", modelBody, 201, "{}", 200},
        {"deploy model service dry run",
            [](ApiClient& c) { return wire::drop(c.deployKubernetesOllama("c1", model(), true)); }, "POST",
            clusters + "c1/ai/ollama?dryRun=true", modelBody, 200, "{}", 201},
        {"helm releases", [](ApiClient& c) { return wire::drop(c.kubernetesHelmReleases("c1", "apps")); }, "GET",
            clusters + "c1/helm?namespace=apps", "", 200, "[]", 201},
        {"helm releases of the empty namespace",
            [](ApiClient& c) { return wire::drop(c.kubernetesHelmReleases("c1", "")); }, "GET",
            clusters + "c1/helm?namespace", "", 200, "[]", 201},
        {"helm history", [](ApiClient& c) { return wire::drop(c.kubernetesHelmHistory("c1", "apps", "my rel")); },
            "GET", clusters + "c1/helm/apps/my%20rel/history", "", 200, "[]", 201},
        {"helm rollback", [](ApiClient& c) { return c.rollbackKubernetesHelm("c1", "apps", "redis", 2); }, "POST",
            clusters + "c1/helm/apps/redis/rollback", R"({"revision":2})", 204, "", 200},
        {"helm uninstall", [](ApiClient& c) { return c.uninstallKubernetesHelm("c1", "apps", "redis"); }, "DELETE",
            clusters + "c1/helm/apps/redis", "", 204, "", 200},
        {"helm install", [](ApiClient& c) { return wire::drop(c.applyKubernetesHelmChart("c1", chart())); }, "POST",
            clusters + "c1/helm", chartBody, 200, "{}", 201},
        {"helm install dry run",
            [](ApiClient& c) { return wire::drop(c.applyKubernetesHelmChart("c1", chart(), true)); }, "POST",
            clusters + "c1/helm?dryRun=true", chartBody, 200, "{}", 201},
    };
    return cases;
}

} // namespace

class TestKubernetesApi : public QObject {
    Q_OBJECT

private slots:
    void operationsOnTheWire_data()
    {
        QTest::addColumn<int>("index");
        // Each row carries only an index into wireCases and takes its row name from the case.
        for (int i = 0; i < wireCases().size(); ++i)
            QTest::newRow(wireCases()[i].name) << i;
    }
    void operationsOnTheWire()
    {
        QFETCH(int, index);
        const WireCase& c = wireCases()[index];
        FakeControlPlane fake;
        ApiClient client(fake.baseUrl());
        client.token = QStringLiteral("tok");
        wire::expectSent(fake, client, c.call, wire::answer(c.accepted, c.answer), c.method, c.target, c.body);
        // Stops here when expectSent reported a failure, so the refusal checks do not add messages
        // about a request that already went wrong.
        if (QTest::currentTestFailed())
            return;
        // Every case, including GET and DELETE without a body, is sent with a JSON Content-Type.
        QCOMPARE(fake.last().header("Content-Type"), QByteArray("application/json"));

        // A neighbouring success status is a refusal like any other (a 204 carries no body).
        const QByteArray errors = R"({"errors":["name taken","bad image"]})";
        // The strings in "errors" are joined with "; " into the failure message. When the refused
        // status is 204 there is no body, so the message is empty.
        wire::expectRefused(fake, client, c.call, wire::answer(c.refused, errors), c.refused,
            c.refused == 204 ? QString() : QStringLiteral("name taken; bad image"));

        // A plain-text failure body is trimmed of its surrounding spaces and newline.
        wire::expectRefused(fake, client, c.call, wire::answer(503, QByteArray("  cluster unreachable\n")), 503,
            QStringLiteral("cluster unreachable"));
    }

    void answersStayRaw()
    {
        FakeControlPlane fake;
        // Extra keys, key order and the real 2.0 survive untouched, so dump reproduces each
        // element as it was sent.
        fake.on("GET", "/api/kubernetes/clusters",
            HttpResponse::text(200, R"([{"id":"c1","name":"prod","extra":[1,2.0]},{"id":"c2","localKindName":"dev"}])",
                "application/json"));
        fake.on("GET", "/api/kubernetes/clusters/{id}/overview",
            HttpResponse::text(
                200, R"({"pods":[],"truncated":true,"nodes":[{"name":"n1","cpu":4}]})", "application/json"));
        // Logs come back as the raw body text, even when it is not JSON and is labelled
        // text/plain.
        fake.on("GET", "/api/kubernetes/clusters/{id}/pods/{ns}/{pod}/logs",
            HttpResponse::text(200, "not {json\n", "text/plain; charset=utf-8"));
        ApiClient client(fake.baseUrl());

        const QList<Json> list = test::await(client.listKubernetesClusters());
        QCOMPARE(list.size(), 2);
        QCOMPARE(QByteArray::fromStdString(list[0].dump()), QByteArray(R"({"id":"c1","name":"prod","extra":[1,2.0]})"));
        const Json overview = test::await(client.kubernetesOverview("c1"));
        QCOMPARE(QByteArray::fromStdString(overview.dump()),
            QByteArray(R"({"pods":[],"truncated":true,"nodes":[{"name":"n1","cpu":4}]})"));
        QCOMPARE(test::await(client.kubernetesPodLogs("c1", "apps", "web")), QStringLiteral("not {json\n"));

        // An empty log body gives an empty string rather than a failure.
        fake.on("GET", "/api/kubernetes/clusters/{id}/pods/{ns}/{pod}/logs", HttpResponse::text(200, ""));
        QCOMPARE(test::await(client.kubernetesPodLogs("c1", "apps", "web")), QString());
    }

    void answersOfTheWrongShape_data()
    {
        QTest::addColumn<bool>("list");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("formatError");
        // An object where a list is expected, or a list element that is not an object, gives
        // type_error. A body that is not JSON, or an empty body, gives parse_error.
        QTest::newRow("list is an object") << true << QByteArray("{}") << false;
        QTest::newRow("list element not an object") << true << QByteArray(R"([{"id":"c1"},"c2"])") << false;
        QTest::newRow("list not JSON") << true << QByteArray("<html>") << true;
        QTest::newRow("object is a list") << false << QByteArray("[]") << false;
        QTest::newRow("object is empty") << false << QByteArray("") << true;
    }
    void answersOfTheWrongShape()
    {
        QFETCH(bool, list);
        QFETCH(QByteArray, body);
        QFETCH(bool, formatError);
        FakeControlPlane fake;
        // One route answers every method and path with the row's body.
        fake.on("*", "/*", HttpResponse::text(200, body, "application/json"));
        ApiClient client(fake.baseUrl());
        const auto failure = list ? test::failureOf(client.kubernetesHelmReleases("c1", "apps"))
                                  : test::failureOf(client.updateKubernetesWorkload("c1", "a", "b", workload()));
        QVERIFY(failure);
        // Rethrowing lets each catch clause tell which kind of exception the call failed with.
        try {
            std::rethrow_exception(failure);
        } catch (const Json::parse_error&) {
            QVERIFY(formatError);
        } catch (const Json::type_error&) {
            QVERIFY(!formatError);
        } catch (...) {
            QFAIL("neither a format nor a type error");
        }
    }

    void plainTextForm_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("text");
        // null prints as "null" and strings print bare, with no quotes or escapes. Integers print
        // in full, up to the largest unsigned 64-bit value. Whole reals keep ".0", so 1e3 becomes
        // "1000.0", and 1e20 is written out while 1e21 switches to "1e+21". Other reals use their
        // shortest digits. Objects print as "{key: value}" with unquoted keys in reply order, and
        // lists as "[a, b]", nested the same way.
        QTest::newRow("null") << QByteArray("null") << QStringLiteral("null");
        QTest::newRow("text unchanged") << QByteArray("\"say \\\"hi\\\"\"") << QStringLiteral("say \"hi\"");
        QTest::newRow("empty text") << QByteArray(R"("")") << QString();
        QTest::newRow("integer") << QByteArray("42") << QStringLiteral("42");
        QTest::newRow("negative integer") << QByteArray("-7") << QStringLiteral("-7");
        QTest::newRow("big unsigned") << QByteArray("18446744073709551615") << QStringLiteral("18446744073709551615");
        QTest::newRow("whole real") << QByteArray("2.0") << QStringLiteral("2.0");
        QTest::newRow("half") << QByteArray("0.5") << QStringLiteral("0.5");
        QTest::newRow("real with exponent") << QByteArray("1e3") << QStringLiteral("1000.0");
        QTest::newRow("shortest digits") << QByteArray("0.1") << QStringLiteral("0.1");
        QTest::newRow("negative real") << QByteArray("-12.25") << QStringLiteral("-12.25");
        QTest::newRow("small real") << QByteArray("0.000001") << QStringLiteral("0.000001");
        QTest::newRow("tiny real") << QByteArray("1.5e-7") << QStringLiteral("1.5e-7");
        QTest::newRow("huge real") << QByteArray("1e21") << QStringLiteral("1e+21");
        QTest::newRow("large whole real") << QByteArray("1e20") << QStringLiteral("100000000000000000000.0");
        QTest::newRow("true") << QByteArray("true") << QStringLiteral("true");
        QTest::newRow("false") << QByteArray("false") << QStringLiteral("false");
        QTest::newRow("empty object") << QByteArray("{}") << QStringLiteral("{}");
        QTest::newRow("empty list") << QByteArray("[]") << QStringLiteral("[]");
        QTest::newRow("object in reply order") << QByteArray(R"({"nvidia.com/gpu":2,"amd.com/gpu":1.0})")
                                               << QStringLiteral("{nvidia.com/gpu: 2, amd.com/gpu: 1.0}");
        QTest::newRow("nested") << QByteArray(R"({"z":[1,"x",null,{"k":false}],"a":{}})")
                                << QStringLiteral("{z: [1, x, null, {k: false}], a: {}}");
    }
    void plainTextForm()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, text);
        QCOMPARE(plainText(Json::parse(json.toStdString())), text);
    }

    void plainTextOfAKey()
    {
        // A key holding null and a missing key both give "null".
        const Json o = Json::parse(R"({"name":"web","replicas":3,"ready":null})");
        QCOMPARE(plainText(o, "name"), QStringLiteral("web"));
        QCOMPARE(plainText(o, "replicas"), QStringLiteral("3"));
        QCOMPARE(plainText(o, "ready"), QStringLiteral("null"));
        QCOMPARE(plainText(o, "missing"), QStringLiteral("null"));
    }
};

} // namespace tst_kubernetes_api

VORNICK_TEST_GUILESS_MAIN(tst_kubernetes_api, TestKubernetesApi)
#include "tst_kubernetes_api.moc"
