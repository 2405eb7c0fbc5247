/*
 * Drives KubernetesClusterScreen against the fake server from test::ScreenTest and checks the
 * page's text, widgets and the requests it sends. Each test registers answers on fake before open
 * builds and shows the screen, because construction starts the first overview load. Before acting,
 * each test waits with QTRY_* for namespaceChoice, which it treats as the sign that an overview
 * answer has been shown. The overview helper returns one fixed cluster in which only the namespace
 * list varies, so section counts, row texts and per-row buttons can be compared literally.
 */
#include "api/api_client.h"
#include "features/kubernetes/kubernetes_cluster_screen.h"
#include "kubernetes_test_helpers.h"
#include "widgets/value_label.h"

#include "screen_test.h"
#include "test_main.h"
#include "widgets/value_label.h"
#include <QComboBox>
#include <QPlainTextEdit>

namespace tst_kubernetes_cluster_screen {

namespace {

// Builds the overview answer, and rowTexts checks each gap in it. n1 gives CPU as a string and n2
// as a number. n3 has no cpu or memory and an empty gpu object, and only n1 has usage. dns has no
// ready, replicas or status and is not managed. web-1 has an empty reason, web-2 a null node and
// web-3 no reason. nvidia.com/gpu sits on two nodes, so the GPU list can show it once.
FakeJson overview(FakeJson namespaces)
{
    return {{"namespaces", std::move(namespaces)},
        {"nodes",
            FakeJson::array({{{"name", "n1"}, {"ready", true}, {"cpu", "8"}, {"memory", "32Gi"},
                                 {"gpu", {{"nvidia.com/gpu", 2}, {"amd.com/gpu", 1}}}, {"usage", {{"cpu", 2.5}}}},
                {{"name", "n2"}, {"ready", false}, {"cpu", 4}, {"memory", "16Gi"},
                    {"gpu", {{"nvidia.com/gpu", 1}, {"Big/gpu", 1}}}},
                {{"name", "n3"}, {"ready", true}, {"gpu", FakeJson::object()}}})},
        {"deployments",
            FakeJson::array({{{"namespace", "shop"}, {"name", "web"}, {"image", "web:2"}, {"ready", 1}, {"replicas", 2},
                                 {"status", "Progressing"}, {"managed", true}},
                {{"namespace", "kube-system"}, {"name", "dns"}, {"image", "dns:1"}, {"managed", false}}})},
        {"pods",
            FakeJson::array(
                {{{"namespace", "shop"}, {"name", "web-1"}, {"phase", "Running"}, {"reason", ""}, {"node", "n1"}},
                    {{"namespace", "shop"}, {"name", "web-2"}, {"phase", "Pending"}, {"reason", "Unschedulable"},
                        {"node", nullptr}},
                    {{"namespace", "shop"}, {"name", "web-3"}, {"phase", "Running"}, {"node", "n2"}}})}};
}

// Reads the items in combo order, so comparing with a QStringList also checks the order of the
// namespace choices.
QStringList choices(QComboBox* box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

} // namespace

// Each private slot is one QtTest case; fake and client come from test::ScreenTest.
class TestKubernetesClusterScreen : public test::ScreenTest {
    Q_OBJECT

    std::unique_ptr<KubernetesClusterScreen> open(bool admin, FakeJson cluster = {{"id", "c1"}, {"name", "prod"}})
    {
        // The cluster's id builds the overview path: c1 gives
        // /api/kubernetes/clusters/c1/overview. admin decides which deploy buttons and deployment
        // menus appear.
        auto screen = std::make_unique<KubernetesClusterScreen>(client, cluster, admin);
        screen->resize(900, 900);
        screen->show();
        return screen;
    }

    // The overview loads' targets; each test waits for one before it causes the next.
    QList<QByteArray> overviews() const { return fake->targetsOf("GET", "/api/kubernetes/clusters/{id}/overview"); }

private slots:
    // QtTest calls init before and cleanup after every test function, so each test starts its own
    // fake and tears it down afterwards.
    void init() { startFake(); }
    void cleanup() { tearDown(); }

    // "All namespaces" first; a chosen namespace missing from the answer is still offered, last.
    void namespaceChoice()
    {
        fake->onJson("GET", "/api/kubernetes/clusters/{id}/overview", overview({"shop", "default"}));
        auto screen = open(false);
        QTRY_VERIFY(screen->namespaceChoice());
        // The first load asks for all namespaces, so it has no namespace query parameter.
        QCOMPARE(overviews().value(0), QByteArray("/api/kubernetes/clusters/c1/overview"));
        QCOMPARE(choices(screen->namespaceChoice()), QStringList({"All namespaces", "shop", "default"}));
        QCOMPARE(screen->namespaceChoice()->currentText(), QStringLiteral("All namespaces"));
        // With "All namespaces" chosen and "default" listed, default is the preferred namespace.
        QCOMPARE(screen->preferredNamespace(), QStringLiteral("default"));

        // Registered before the choice, so the reload it triggers gets an answer without
        // "default".
        fake->onJson("GET", "/api/kubernetes/clusters/{id}/overview", overview({"shop"}));
        // setCurrentIndex does not emit activated, which Qt sends only on user interaction, so the
        // test emits it to start the reload.
        screen->namespaceChoice()->setCurrentIndex(2);
        emit screen->namespaceChoice()->activated(2);
        QTRY_COMPARE(fake->countOf("GET", "/api/kubernetes/clusters/{id}/overview"), 2);
        // The chosen namespace goes out as the namespace query parameter.
        QCOMPARE(overviews().value(1), QByteArray("/api/kubernetes/clusters/c1/overview?namespace=default"));
        // Index 2 stays "default" although the answer no longer lists it, and the preferred
        // namespace follows the choice.
        QTRY_COMPARE(choices(screen->namespaceChoice()), QStringList({"All namespaces", "shop", "default"}));
        QCOMPARE(screen->namespaceChoice()->currentText(), QStringLiteral("default"));
        QCOMPARE(screen->preferredNamespace(), QStringLiteral("default"));

        // Choosing index 0 reloads without the namespace parameter.
        emit screen->namespaceChoice()->activated(0);
        QTRY_COMPARE(fake->countOf("GET", "/api/kubernetes/clusters/{id}/overview"), 3);
        QCOMPARE(overviews().value(2), QByteArray("/api/kubernetes/clusters/c1/overview"));
        // "default" is now neither listed nor chosen, so it disappears; with only shop listed,
        // shop becomes the preferred namespace.
        QTRY_COMPARE(choices(screen->namespaceChoice()), QStringList({"All namespaces", "shop"}));
        QCOMPARE(screen->preferredNamespace(), QStringLiteral("shop"));
    }

    void olderOverviewAnswerIgnored()
    {
        // Holds every overview request unanswered until released, so the test decides the order of
        // the answers.
        auto held = fake->defer("GET", "/api/kubernetes/clusters/{id}/overview");
        auto screen = open(false);
        QTRY_COMPARE(held->count(), 1);
        QVERIFY(test::showsText(screen.get(), QStringLiteral("Loading cluster…")));
        // A second load starts while the first is still held.
        screen->chooseNamespace(QStringLiteral("shop"));
        QTRY_COMPARE(held->count(), 2);
        // The newer answer first, then the older one, read by the client and dropped.
        test::AnswerWatch watch(client);
        // The second, newer load is answered first.
        held->releaseNewest(HttpResponse::json(200, overview({"shop", "newer"})));
        QTRY_VERIFY(screen->namespaceChoice());
        QTRY_COMPARE(choices(screen->namespaceChoice()), QStringList({"All namespaces", "shop", "newer"}));
        // Answers the remaining, older load; its namespace list must not reach the box.
        held->release(HttpResponse::json(200, overview({"from-older-load"})));
        // Waits until the client has read both answers, so the unchanged choices show that the
        // older answer was dropped and not merely still on its way.
        QVERIFY(watch.waitFor(2));
        QCOMPARE(choices(screen->namespaceChoice()), QStringList({"All namespaces", "shop", "newer"}));

        // A failure of a later load replaces the content; the page keeps it until the next answer.
        fake->onJson("GET", "/api/kubernetes/clusters/{id}/overview", {{"error", "gone"}}, 404);
        screen->refresh();
        QTRY_VERIFY(test::showsText(screen.get(), QStringLiteral("ApiException(404): gone")));
    }

    // Rows cover an admin with a namespace, another user with one, and an admin with none; menus
    // counts deploymentActions buttons.
    void buttonsAndMenusByRole_data()
    {
        QTest::addColumn<bool>("admin");
        QTest::addColumn<FakeJson>("namespaces");
        QTest::addColumn<bool>("deployButtons");
        QTest::addColumn<bool>("helm");
        QTest::addColumn<int>("menus");
        // Only web is managed, so an admin gets one deployment menu for two deployments; the
        // unmanaged dns gets none.
        QTest::newRow("admin") << true << FakeJson::array({"shop"}) << true << true << 1;
        QTest::newRow("other user") << false << FakeJson::array({"shop"}) << false << true << 0;
        // With no namespaces, neither the deploy buttons nor Helm releases appear, even for an
        // admin.
        QTest::newRow("admin, no namespaces") << true << FakeJson::array() << false << false << 1;
    }
    void buttonsAndMenusByRole()
    {
        QFETCH(bool, admin);
        QFETCH(FakeJson, namespaces);
        QFETCH(bool, deployButtons);
        QFETCH(bool, helm);
        QFETCH(int, menus);
        fake->onJson("GET", "/api/kubernetes/clusters/{id}/overview", overview(namespaces));
        auto screen = open(admin);
        QTRY_VERIFY(screen->namespaceChoice());
        QCOMPARE(test::button(screen.get(), QStringLiteral("Deploy workload")) != nullptr, deployButtons);
        QCOMPARE(test::button(screen.get(), QStringLiteral("Deploy Ollama")) != nullptr, deployButtons);
        QCOMPARE(test::button(screen.get(), QStringLiteral("Helm releases")) != nullptr, helm);
        QCOMPARE(screen->findChildren<QToolButton*>(QStringLiteral("deploymentActions")).size(), menus);
        // One log button per pod for every role: three pods give three buttons.
        QCOMPARE(screen->findChildren<QToolButton*>(QStringLiteral("viewLogs")).size(), 3);
    }

    void rowTexts()
    {
        FakeJson answer = overview({"shop"});
        // A truncated answer adds the notice about the first 500 objects per kind.
        answer["truncated"] = true;
        fake->onJson("GET", "/api/kubernetes/clusters/{id}/overview", answer);
        auto screen = open(true);
        QTRY_VERIFY(screen->namespaceChoice());
        // Counts come from the array sizes, and the answer has no events, hence Events (0).
        // Missing fields read null, while web-1's empty reason is left out: "Running · n1".
        for (const char* text : {"Showing the first 500 objects per kind.", "Nodes (3)", "Deployments (2)", "Pods (3)",
                 "Events (0)", "shop/web", "web:2 · 1/2 ready · Progressing", "dns:1 · null/null ready · null",
                 "Running · n1", "Pending · Unschedulable · null", "Running · null · n2"})
            QVERIFY2(test::showsText(screen.get(), QString::fromUtf8(text)), text);
        // Nodes and Events start closed; their rows are there once opened.
        QVERIFY(!test::showsText(screen.get(), QStringLiteral("n1")));
        // Opens each closed section by clicking its unchecked header, which reveals the node rows
        // and the empty Events section.
        for (auto* header : screen->findChildren<QToolButton*>(QStringLiteral("sectionHeader")))
            if (!header->isChecked())
                header->click();
        // n1 keeps its GPU map in answer order and shows its usage on a second line.
        QVERIFY(test::showsText(screen.get(),
            QStringLiteral("Capacity: CPU 8 · Memory 32Gi · GPU {nvidia.com/gpu: 2, amd.com/gpu: 1}"
                           "\nUsage: {cpu: 2.5}")));
        // n3 has no cpu or memory and an empty gpu object.
        QVERIFY(test::showsText(screen.get(), QStringLiteral("Capacity: CPU null · Memory null · GPU {}")));
        // The Events section has no rows, so it shows this placeholder.
        QVERIFY(test::showsText(screen.get(), QStringLiteral("None found")));
        // GPU names once each, by character codes.
        QCOMPARE(screen->gpuResources(), QStringList({"Big/gpu", "amd.com/gpu", "nvidia.com/gpu"}));
    }

    void unreadableOverviewOrCluster()
    {
        // namespaces holds a number, so reading the answer fails and the page shows the type_error
        // message.
        fake->onJson("GET", "/api/kubernetes/clusters/{id}/overview", {{"namespaces", {"a", 3}}});
        auto screen = open(false);
        QTRY_VERIFY(test::showsText(screen.get(), QStringLiteral("type_error"), true));

        // A numeric id cannot be read as the cluster's id, so no overview request is sent; the
        // count stays at the one request made by the first screen.
        auto noId = open(false, {{"name", "lost"}, {"id", 5}});
        // Lets the client finish pending work before checking that nothing more was sent.
        QVERIFY(test::settle(client));
        QVERIFY(test::showsText(noId.get(), QStringLiteral("type_error"), true));
        QCOMPARE(fake->countOf("GET", "/api/kubernetes/clusters/{id}/overview"), 1);
    }

    void podLogs_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("shown");
        // One row gives a log body shown as sent; the other gives an empty body shown as the
        // placeholder.
        QTest::newRow("logs") << QByteArray("line 1\nline 2") << QStringLiteral("line 1\nline 2");
        QTest::newRow("empty") << QByteArray() << QStringLiteral("No recent logs.");
    }
    void podLogs()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, shown);
        fake->onJson("GET", "/api/kubernetes/clusters/{id}/overview", overview({"shop"}));
        fake->on("GET", "/api/kubernetes/clusters/{id}/pods/{ns}/{pod}/logs", HttpResponse::text(200, body));
        auto screen = open(false);
        QTRY_VERIFY(screen->namespaceChoice());
        // The first log button belongs to web-1 in shop, which gives both the dialog title and the
        // requested path.
        screen->findChildren<QToolButton*>(QStringLiteral("viewLogs")).constFirst()->click();
        QDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = k8stest::dialog(QStringLiteral("web-1 logs"))));
        QVERIFY(fake->received("/api/kubernetes/clusters/c1/pods/shop/web-1/logs"));
        QCOMPARE(dialog->findChild<QPlainTextEdit*>(QStringLiteral("podLogs"))->toPlainText(), shown);
        test::button(dialog, QStringLiteral("Close"))->click();
    }

    void deleteWorkloadAsksThenReloads()
    {
        fake->onJson("GET", "/api/kubernetes/clusters/{id}/overview", overview({"shop"}));
        // A 204 with no body answers the delete.
        fake->on("DELETE", "/api/kubernetes/clusters/{id}/workloads/{ns}/{name}", HttpResponse::empty(204));
        auto screen = open(true);
        QTRY_VERIFY(screen->namespaceChoice());
        // Only web has a menu, so findChild finds it; choosing Delete opens a confirmation before
        // any request is sent.
        QVERIFY(k8stest::choose(
            screen->findChild<QToolButton*>(QStringLiteral("deploymentActions")), QStringLiteral("Delete")));
        QDialog* question = nullptr;
        QTRY_VERIFY((question = k8stest::dialog(QStringLiteral("Delete deployment?"))));
        QCOMPARE(k8stest::dialogText(question),
            QStringLiteral("Delete shop/web and its Pods? Persistent volumes will be retained."));
        // Confirming sends the DELETE and then reloads the overview, which makes the second GET.
        test::button(question, QStringLiteral("Delete"))->click();
        QTRY_COMPARE(fake->countOf("GET", "/api/kubernetes/clusters/{id}/overview"), 2);
        // The path carries the namespace and the deployment name.
        QCOMPARE(fake->requestsTo("DELETE", "/api/*").constFirst().target,
            QByteArray("/api/kubernetes/clusters/c1/workloads/shop/web"));
    }

    // Cluster and deployment names are outside input: markup in them shows as typed in the title and
    // in the confirmation.
    void namesShowAsPlainText()
    {
        FakeJson data = overview({"shop"});
        // Markup goes into the deployment name and, two lines below, into the cluster name.
        data["deployments"][0]["name"] = "<i>web</i>";
        fake->onJson("GET", "/api/kubernetes/clusters/{id}/overview", data);
        auto screen = open(true, {{"id", "c1"}, {"name", "<b>prod</b>"}});
        QTRY_VERIFY(screen->namespaceChoice());
        auto* title = screen->findChild<QLabel*>(QStringLiteral("pageTitle"));
        QCOMPARE(title->text(), QStringLiteral("<b>prod</b>"));
        // PlainText keeps the label from rendering the tags.
        QCOMPARE(title->textFormat(), Qt::PlainText);
        // The rows show the deployment's name as typed too (a value label holds plain text only).
        int rows = 0;
        // Counts the value labels whose text holds the tags as typed; at least one must.
        for (ValueLabel* label : screen->findChildren<ValueLabel*>())
            rows += label->shownText().contains(QStringLiteral("<i>web</i>"));
        QVERIFY(rows > 0);
        QVERIFY(k8stest::choose(
            screen->findChild<QToolButton*>(QStringLiteral("deploymentActions")), QStringLiteral("Delete")));
        QDialog* question = nullptr;
        QTRY_VERIFY((question = k8stest::dialog(QStringLiteral("Delete deployment?"))));
        auto* text = question->findChild<QLabel*>(QStringLiteral("dialogText"));
        QVERIFY(text->text().startsWith(QStringLiteral("Delete shop/<i>web</i> and its Pods?")));
        QCOMPARE(text->textFormat(), Qt::PlainText);
        // Declining must close the confirmation without sending any DELETE.
        question->reject();
        QTRY_VERIFY(!k8stest::dialog(QStringLiteral("Delete deployment?")));
        QCOMPARE(fake->countOf("DELETE", "/api/*"), 0);
    }

    // The current revision cannot be chosen; declining the confirmation sends only the dry run.
    void historyAndRollback()
    {
        fake->onJson("GET", "/api/kubernetes/clusters/{id}/overview", overview({"shop"}));
        // Revision 1 has a text date; revision 2 is current and has a numeric createdAt, which is
        // shown as 17.
        fake->onJson("GET", "/api/kubernetes/clusters/{id}/workloads/{ns}/{name}/revisions",
            FakeJson::array({{{"revision", 1}, {"image", "web:1"}, {"createdAt", "2024-01-01"}},
                {{"revision", 2}, {"image", "web:2"}, {"createdAt", 17}, {"current", true}}}));
        // An empty 200 answers both the dry runs and the real rollback.
        fake->on("POST", "/api/kubernetes/clusters/{id}/workloads/{ns}/{name}/rollback", HttpResponse::empty(200));
        auto screen = open(true);
        QTRY_VERIFY(screen->namespaceChoice());
        auto* actions = screen->findChild<QToolButton*>(QStringLiteral("deploymentActions"));

        // The first pass cancels and the second confirms; each pass reopens the history dialog.
        for (bool confirm : {false, true}) {
            QVERIFY(k8stest::choose(actions, QStringLiteral("History and rollback")));
            QDialog* revisions = nullptr;
            QTRY_VERIFY((revisions = k8stest::dialog(QStringLiteral("web revisions"))));
            QVERIFY(test::showsText(revisions, QStringLiteral("Revision 2 · web:2")));
            QVERIFY(test::showsText(revisions, QStringLiteral("17")));
            QVERIFY(test::showsText(revisions, QStringLiteral("Current")));
            const auto picks = revisions->findChildren<QPushButton*>(QStringLiteral("chooseRevision"));
            QCOMPARE(picks.size(), 1); // only revision 1
            // Choosing revision 1 sends the dry run before the confirmation appears.
            picks.constFirst()->click();
            QDialog* question = nullptr;
            QTRY_VERIFY((question = k8stest::dialog(QStringLiteral("Roll back deployment?"))));
            QCOMPARE(k8stest::dialogText(question),
                QStringLiteral("Restore shop/web to revision 1? Kubernetes dry-run validation passed."));
            // The last POST is this pass's dry run, with the revision number as its JSON body.
            const auto dryRun = fake->requestsTo("POST", "/api/*").constLast();
            QCOMPARE(dryRun.target, QByteArray("/api/kubernetes/clusters/c1/workloads/shop/web/rollback?dryRun=true"));
            QCOMPARE(dryRun.body, QByteArray(R"({"revision":1})"));
            test::button(question, confirm ? QStringLiteral("Roll back") : QStringLiteral("Cancel"))->click();
            QTRY_VERIFY(!k8stest::dialog(QStringLiteral("Roll back deployment?")));
        }
        // Two dry runs plus one real rollback make three POSTs; only the confirmed rollback
        // reloads the overview, giving the second GET.
        QTRY_COMPARE(fake->countOf("POST", "/api/*"), 3);
        QCOMPARE(fake->requestsTo("POST", "/api/*").constLast().target,
            QByteArray("/api/kubernetes/clusters/c1/workloads/shop/web/rollback"));
        QTRY_COMPARE(fake->countOf("GET", "/api/kubernetes/clusters/{id}/overview"), 2);
    }
};

} // namespace tst_kubernetes_cluster_screen

VORNICK_TEST_MAIN(tst_kubernetes_cluster_screen, TestKubernetesClusterScreen)
#include "tst_kubernetes_cluster_screen.moc"
