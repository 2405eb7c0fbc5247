/*
 * Tests the cluster list screen against a fake control plane, one fresh fake per test because init
 * starts it and cleanup tears it down, so routes and held requests never carry over between tests.
 * Each test builds the screen through open, drives it by clicks and keys, and checks both what it
 * shows and what the fake recorded as sent. Held requests from defer let a test look at the screen
 * while an answer is still pending, and then choose the answer and the order in which answers
 * arrive. The tests cover the loading, failure and empty states, which path a row's removal takes,
 * stale answers, and the connect and create-local dialogs.
 */
#include "api/api_client.h"
#include "features/kubernetes/kubernetes_screen.h"
#include "kubernetes_test_helpers.h"
#include "screen_test.h"
#include "widgets/progress_spinner.h"

#include "test_main.h"
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>

namespace tst_kubernetes_screen {

namespace {

// Takes localKindName as FakeJson, not a string, so that tests can give a name, an empty string,
// null or even a number and see how the row reads each one; the apiServer is the same for every
// record.
FakeJson cluster(const char* id, const char* name, const FakeJson& localKindName)
{
    return {{"id", id}, {"name", name}, {"apiServer", "https://10.0.0.1:6443"}, {"localKindName", localKindName}};
}

} // namespace

class TestKubernetesScreen : public test::ScreenTest {
    Q_OBJECT

    std::unique_ptr<KubernetesScreen> open(bool admin)
    {
        // The screen is owned by the returned pointer, so it is destroyed when the test function
        // returns, which happens before cleanup tears the fake down.
        auto screen = std::make_unique<KubernetesScreen>(client, admin);
        screen->resize(800, 600);
        screen->show();
        return screen;
    }

private slots:
    void init() { startFake(); }
    void cleanup() { tearDown(); }

    // Runs the same states once as an administrator and once as another user, because the add
    // controls depend on that flag.
    void loadingFailureAndEmptyStates_data()
    {
        QTest::addColumn<bool>("admin");
        QTest::newRow("administrator") << true;
        QTest::newRow("other user") << false;
    }
    void loadingFailureAndEmptyStates()
    {
        QFETCH(bool, admin);
        // The list request is held, so the loading text can be checked while no answer exists yet.
        auto held = fake->defer("GET", "/api/kubernetes/clusters");
        auto screen = open(admin);
        QTRY_VERIFY(held->pending());
        QVERIFY(test::showsText(screen.get(), QStringLiteral("Loading clusters…")));
        // The failure text is the error body's message prefixed with the status, as in
        // ApiException(500): kube down.
        held->release(HttpResponse::json(500, {{"error", "kube down"}}));
        QTRY_VERIFY(test::showsText(screen.get(), QStringLiteral("ApiException(500): kube down")));

        // A refresh keeps the failure on screen until its own answer arrives.
        screen->refresh();
        // The count is 1 because the first held request was already released, so only the
        // refresh's request is waiting.
        QTRY_COMPARE(held->count(), 1);
        QVERIFY(test::showsText(screen.get(), QStringLiteral("ApiException(500): kube down")));
        held->release(HttpResponse::json(200, FakeJson::array()));
        QTRY_VERIFY(test::showsText(screen.get(), QStringLiteral("No Kubernetes clusters connected.")));
        // Each add control exists exactly when the screen was opened as an administrator: both
        // empty-state buttons and the addCluster tool button.
        QCOMPARE(test::button(screen.get(), QStringLiteral("Create local cluster")) != nullptr, admin);
        QCOMPARE(test::button(screen.get(), QStringLiteral("Connect existing cluster")) != nullptr, admin);
        QCOMPARE(screen->findChild<QToolButton*>(QStringLiteral("addCluster")) != nullptr, admin);
    }

    // Local clusters are deleted through their own path, by id (not by kind name); the rest are disconnected.
    void rowsAndRemoval_data()
    {
        // Each row gives the kind name sent by the fake together with the subtitle, remove
        // tooltip, dialog title, dialog text, confirm button and DELETE target it must produce.
        QTest::addColumn<FakeJson>("localKindName");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<QString>("tooltip");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("confirm");
        QTest::addColumn<QByteArray>("path");
        const QString connectedText
            = QStringLiteral("Remove c/1 from Vornick? Kubernetes workloads will keep running.");
        // The id k/1 reaches the path encoded as k%2F1, while the name c/1 appears unchanged in
        // the dialog text.
        QTest::newRow("local") << FakeJson("kind-dev") << QStringLiteral("Local kind • https://10.0.0.1:6443")
                               << QStringLiteral("Delete local cluster") << QStringLiteral("Delete local cluster?")
                               << QStringLiteral("Delete c/1 and all workloads inside it? This removes its kind "
                                                 "containers and data.")
                               << QStringLiteral("Delete cluster")
                               << QByteArray("/api/kubernetes/local-clusters/k%2F1");
        // An empty kind name counts as a connected cluster, so the subtitle is just the address.
        QTest::newRow("empty kind name") << FakeJson("") << QStringLiteral("https://10.0.0.1:6443")
                                         << QStringLiteral("Disconnect") << QStringLiteral("Disconnect cluster?")
                                         << connectedText << QStringLiteral("Disconnect")
                                         << QByteArray("/api/kubernetes/clusters/k%2F1");
        // A null kind name is handled the same as an empty one.
        QTest::newRow("null kind name") << FakeJson(nullptr) << QStringLiteral("https://10.0.0.1:6443")
                                        << QStringLiteral("Disconnect") << QStringLiteral("Disconnect cluster?")
                                        << connectedText << QStringLiteral("Disconnect")
                                        << QByteArray("/api/kubernetes/clusters/k%2F1");
    }
    void rowsAndRemoval()
    {
        QFETCH(FakeJson, localKindName);
        QFETCH(QString, subtitle);
        QFETCH(QString, tooltip);
        QFETCH(QString, title);
        QFETCH(QString, text);
        QFETCH(QString, confirm);
        QFETCH(QByteArray, path);
        fake->onJson("GET", "/api/kubernetes/clusters", FakeJson::array({cluster("k/1", "c/1", localKindName)}));
        // One wildcard answers both DELETE paths, so the path actually taken is read from the
        // recorded target.
        fake->on("DELETE", "/api/kubernetes/*", HttpResponse::empty(204));
        auto screen = open(true);
        QTRY_VERIFY(test::showsText(screen.get(), QStringLiteral("c/1")));
        QVERIFY(test::showsText(screen.get(), subtitle));
        auto* remove = screen->findChild<QToolButton*>(QStringLiteral("removeCluster"));
        QVERIFY(remove);
        QCOMPARE(remove->toolTip(), tooltip);

        remove->click();
        QDialog* question = nullptr;
        QTRY_VERIFY((question = k8stest::dialog(title)));
        QCOMPARE(k8stest::dialogText(question), text);
        test::button(question, confirm)->click();
        QTRY_COMPARE(fake->countOf("DELETE", "/api/kubernetes/*"), 1);
        QCOMPARE(fake->requestsTo("DELETE", "/api/kubernetes/*").constFirst().target, path);
        // Two list requests: the first load and the reload after the DELETE succeeds.
        QTRY_COMPARE(fake->countOf("GET", "/api/kubernetes/clusters"), 2); // reloaded after the removal
    }

    void removalIsNotSentWhenDeclinedAndFailsWithoutId()
    {
        // The record still has a kind name, so it shows as local and asks the local deletion
        // question, but it has no id to build the path from.
        FakeJson noId = cluster("x", "nameless", "kind-a");
        noId.erase("id");
        fake->onJson("GET", "/api/kubernetes/clusters", FakeJson::array({noId}));
        auto screen = open(true);
        QToolButton* remove = nullptr;
        QTRY_VERIFY((remove = screen->findChild<QToolButton*>(QStringLiteral("removeCluster"))));

        remove->click();
        QDialog* question = nullptr;
        QTRY_VERIFY((question = k8stest::dialog(QStringLiteral("Delete local cluster?"))));
        // Escape closes the question without confirming it, and the second click below must open a
        // new one.
        QTest::keyClick(question, Qt::Key_Escape); // dismissing is "Cancel"
        QTRY_VERIFY(!k8stest::dialog(QStringLiteral("Delete local cluster?")));

        remove->click();
        QTRY_VERIFY((question = k8stest::dialog(QStringLiteral("Delete local cluster?"))));
        test::button(question, QStringLiteral("Delete cluster"))->click();
        QTRY_VERIFY(!k8stest::snack(screen.get()).isEmpty()); // the missing id is reported, not fatal
        // Neither the dismissed question nor the confirmed one sent a DELETE.
        QCOMPARE(fake->countOf("DELETE", "/api/kubernetes/*"), 0);
    }

    // A "localKindName" of another type breaks only its own row.
    void unreadableRowShowsItsFailure()
    {
        // The second record's number in localKindName makes its row fail; the first row must still
        // show, and the error text appears in place of the broken name.
        fake->onJson("GET", "/api/kubernetes/clusters",
            FakeJson::array({cluster("a", "fine", "kind-a"), cluster("b", "broken", 7)}));
        auto screen = open(true);
        QTRY_VERIFY(test::showsText(screen.get(), QStringLiteral("fine")));
        QVERIFY(!test::showsText(screen.get(), QStringLiteral("broken")));
        QVERIFY(test::showsText(screen.get(), QStringLiteral("type_error"), true));
    }

    void newerLoadWinsOverOlderAnswer()
    {
        // Both list requests are held, the first from opening and the second from refresh, so
        // their answers can be sent in reverse order.
        auto held = fake->defer("GET", "/api/kubernetes/clusters");
        auto screen = open(false);
        QTRY_COMPARE(held->count(), 1);
        screen->refresh();
        QTRY_COMPARE(held->count(), 2);
        // The newer answer shows; the older one, read after it, is ignored.
        test::AnswerWatch watch(client);
        // The second request is answered first.
        held->releaseNewest(HttpResponse::json(200, FakeJson::array({cluster("b", "newer", nullptr)})));
        QTRY_VERIFY(test::showsText(screen.get(), QStringLiteral("newer")));
        held->release(HttpResponse::json(200, FakeJson::array({cluster("a", "older", nullptr)})));
        QVERIFY(watch.waitFor(2));
        QVERIFY(test::showsText(screen.get(), QStringLiteral("newer")));
        QVERIFY(!test::showsText(screen.get(), QStringLiteral("older")));
    }

    // The first connect sends the untouched, empty fields; the second shows that the name is
    // trimmed while the kubeconfig is not: "  prod  " becomes "prod", but "apiVersion: v1\n  "
    // keeps its trailing newline and spaces.
    void connectSendsWhatWasTyped()
    {
        fake->onJson("GET", "/api/kubernetes/clusters", FakeJson::array());
        fake->on("POST", "/api/kubernetes/clusters", HttpResponse::empty(201));
        auto screen = open(true);
        QTRY_VERIFY(test::button(screen.get(), QStringLiteral("Connect existing cluster")));
        test::button(screen.get(), QStringLiteral("Connect existing cluster"))->click();
        QDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = k8stest::dialog(QStringLiteral("Connect Kubernetes cluster"))));
        test::button(dialog, QStringLiteral("Connect"))->click();
        QTRY_COMPARE(fake->countOf("POST", "/api/kubernetes/clusters"), 1);
        QCOMPARE(fake->requestsTo("POST", "/api/kubernetes/clusters").constFirst().body,
            QByteArray(R"({"name":"","kubeconfig":""})"));
        // After a 201 the dialog closes, so the second round opens a new one.
        QTRY_VERIFY(!k8stest::dialog(QStringLiteral("Connect Kubernetes cluster")));

        test::button(screen.get(), QStringLiteral("Connect existing cluster"))->click();
        QTRY_VERIFY((dialog = k8stest::dialog(QStringLiteral("Connect Kubernetes cluster"))));
        QTest::keyClicks(k8stest::field(dialog, QStringLiteral("Cluster name")), QStringLiteral("  prod  "));
        dialog->findChild<QPlainTextEdit*>()->setPlainText(QStringLiteral("apiVersion: v1\n  "));
        test::button(dialog, QStringLiteral("Connect"))->click();
        QTRY_COMPARE(fake->countOf("POST", "/api/kubernetes/clusters"), 2);
        QCOMPARE(fake->requestsTo("POST", "/api/kubernetes/clusters").constLast().body,
            QByteArray(R"({"name":"prod","kubeconfig":"apiVersion: v1\n  "})"));
    }

    // The form stays open while the cluster is connected: a refusal shows in it with what was typed kept,
    // and the list reloads only once the control plane took the cluster.
    void aRefusedConnectKeepsTheForm()
    {
        fake->onJson("GET", "/api/kubernetes/clusters", FakeJson::array());
        // Holding the POST shows the form while the connect is still pending.
        auto held = fake->defer("POST", "/api/kubernetes/clusters");
        auto screen = open(true);
        QTRY_VERIFY(test::button(screen.get(), QStringLiteral("Connect existing cluster")));
        test::button(screen.get(), QStringLiteral("Connect existing cluster"))->click();
        // QPointer becomes null if the dialog is deleted, which the check after success allows
        // for.
        QPointer<QDialog> dialog;
        QTRY_VERIFY((dialog = k8stest::dialog(QStringLiteral("Connect Kubernetes cluster"))));
        QTest::keyClicks(k8stest::field(dialog, QStringLiteral("Cluster name")), QStringLiteral("prod"));
        auto* config = dialog->findChild<QPlainTextEdit*>();
        config->setPlainText(QStringLiteral("apiVersion: v1\nclusters: []\n"));
        test::button(dialog, QStringLiteral("Connect"))->click();
        QTRY_VERIFY(held->pending());
        QVERIFY2(dialog && dialog->isVisible(), "the form closed before its request");
        // A 400 keeps the form open with both fields as typed, shows no snack and does not reload
        // the list.
        held->release(HttpResponse::json(400, {{"error", "kubeconfig names no cluster"}}));
        QTRY_VERIFY(test::showsText(dialog, QStringLiteral("ApiException(400): kubeconfig names no cluster")));
        QVERIFY(dialog->isVisible());
        QCOMPARE(k8stest::field(dialog, QStringLiteral("Cluster name"))->text(), QStringLiteral("prod"));
        QCOMPARE(config->toPlainText(), QStringLiteral("apiVersion: v1\nclusters: []\n"));
        QCOMPARE(k8stest::snack(screen.get()), QString());
        QCOMPARE(fake->countOf("GET", "/api/kubernetes/clusters"), 1);

        // Clicking Connect again sends a second POST; the count is 1 because the first held
        // request was already released.
        test::button(dialog, QStringLiteral("Connect"))->click();
        QTRY_COMPARE(held->count(), 1);
        held->release(HttpResponse::empty(201));
        QTRY_VERIFY(!dialog || !dialog->isVisible());
        // Only the successful connect triggers the reload, which brings the list requests to two.
        QTRY_COMPARE(fake->countOf("GET", "/api/kubernetes/clusters"), 2);
        QCOMPARE(fake->countOf("POST", "/api/kubernetes/clusters"), 2);
    }

    // Tab in the kubeconfig moves on to the next control; it types nothing into the YAML.
    void tabLeavesTheKubeconfig()
    {
        fake->onJson("GET", "/api/kubernetes/clusters", FakeJson::array());
        auto screen = open(true);
        QTRY_VERIFY(test::button(screen.get(), QStringLiteral("Connect existing cluster")));
        test::button(screen.get(), QStringLiteral("Connect existing cluster"))->click();
        QDialog* dialog = nullptr;
        // The dialog must be the active window before focus and key clicks can reach its editor.
        QTRY_VERIFY(
            (dialog = k8stest::dialog(QStringLiteral("Connect Kubernetes cluster"))) && dialog->isActiveWindow());
        auto* config = dialog->findChild<QPlainTextEdit*>();
        config->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(config, QStringLiteral("kind: Config"));
        // Tab moves focus instead of inserting a tab character, so the text stays exactly as
        // typed.
        QTest::keyClick(config, Qt::Key_Tab);
        QCOMPARE(config->toPlainText(), QStringLiteral("kind: Config"));
        QVERIFY(!config->hasFocus());
        // Focus must stay inside the dialog and not go back to the screen behind it.
        QVERIFY(dialog->isAncestorOf(QApplication::focusWidget()));
        dialog->reject();
    }

    void createLocalHoldsTheAddControlsBack()
    {
        fake->onJson("GET", "/api/kubernetes/clusters", FakeJson::array());
        // The create request is held so the screen's creating state can be checked while the
        // request is pending.
        auto held = fake->defer("POST", "/api/kubernetes/local-clusters");
        auto screen = open(true);
        QAbstractButton* create = nullptr;
        QTRY_VERIFY((create = test::button(screen.get(), QStringLiteral("Create local cluster"))));

        // Only spaces: the dialog closes and nothing is sent.
        create->click();
        QDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = k8stest::dialog(QStringLiteral("Create local Kubernetes cluster"))));
        // The name field starts with a default, and replacing it with only spaces tests the blank
        // case.
        QCOMPARE(k8stest::field(dialog, QStringLiteral("Cluster name"))->text(), QStringLiteral("Local Kubernetes"));
        k8stest::field(dialog, QStringLiteral("Cluster name"))->setText(QStringLiteral("   "));
        test::button(dialog, QStringLiteral("Create"))->click();
        QTRY_VERIFY(!k8stest::dialog(QStringLiteral("Create local Kubernetes cluster")));
        // The POST count is read only after settle, so a late request could not pass unnoticed.
        QVERIFY(test::settle(client));
        QCOMPARE(held->count(), 0);
        QVERIFY(!screen->isCreating());

        auto* refresh = screen->findChild<QToolButton*>(QStringLiteral("refresh"));
        // Posted layout requests are flushed before the Refresh position is measured, and again
        // after the spinner appears, so both measurements reflect finished layouts.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const QRect refreshAt = refresh->geometry();
        create->click();
        QTRY_VERIFY((dialog = k8stest::dialog(QStringLiteral("Create local Kubernetes cluster"))));
        test::button(dialog, QStringLiteral("Create"))->click();
        QTRY_COMPARE(held->count(), 1);
        // The default name is sent as it is, because nothing was typed this time.
        QCOMPARE(fake->requestsTo("POST", "/api/kubernetes/local-clusters").constFirst().body,
            QByteArray(R"({"name":"Local Kubernetes"})"));
        QVERIFY(screen->isCreating());
        QVERIFY(screen->findChild<ProgressSpinner*>(QStringLiteral("creatingProgress"))->isVisible());
        // The progress shows beside the title: the bar's Refresh stays where it was.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCOMPARE(refresh->geometry(), refreshAt);
        // While the creation is pending, all three add controls are disabled.
        QVERIFY(!test::button(screen.get(), QStringLiteral("Create local cluster"))->isEnabled());
        QVERIFY(!test::button(screen.get(), QStringLiteral("Connect existing cluster"))->isEnabled());
        QVERIFY(!screen->findChild<QToolButton*>(QStringLiteral("addCluster"))->isEnabled());

        // A failed creation restores the controls, hides the spinner and reports the error in a
        // snack.
        held->release(HttpResponse::json(500, {{"error", "kind missing"}}));
        QTRY_VERIFY(!screen->isCreating());
        QCOMPARE(k8stest::snack(screen.get()), QStringLiteral("ApiException(500): kind missing"));
        QVERIFY(!screen->findChild<ProgressSpinner*>(QStringLiteral("creatingProgress"))->isVisible());
        QVERIFY(test::button(screen.get(), QStringLiteral("Create local cluster"))->isEnabled());
        QVERIFY(screen->findChild<QToolButton*>(QStringLiteral("addCluster"))->isEnabled());
        QCOMPARE(fake->countOf("GET", "/api/kubernetes/clusters"), 1); // not reloaded after a failure
    }
};

} // namespace tst_kubernetes_screen

// Expands to the test program's entry point for this test class.
VORNICK_TEST_MAIN(tst_kubernetes_screen, TestKubernetesScreen)
#include "tst_kubernetes_screen.moc"
