// The Helm releases page against the fake control plane, with an in-memory open panel.
// With VORNICK_LOOK_DIR set, renderLook also writes the page and its dialogs as PNGs.
#include "api/api_client.h"
#include "features/kubernetes/helm_history_dialog.h"
#include "features/kubernetes/helm_install_dialog.h"
#include "features/kubernetes/helm_releases_screen.h"
#include "features/kubernetes/helm_review_dialog.h"
#include "look_support.h"
#include "memory_file_panels.h"
#include "platform/plugin_registry.h"
#include "screen_test.h"
#include "test_support.h"
#include "theme/app_theme.h"
#include "widgets/confirm_dialog.h"
#include "widgets/snack_bar.h"
#include "widgets/value_label.h"

#include "test_main.h"
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>

namespace tst_helm_releases_screen {

namespace {

// 8 × 1024 × 1024 bytes. A chart of exactly this size passes the review check, and one byte more
// fails it.
constexpr qint64 eightMiB = 8388608;

// `size` is the size reported when the file was picked, apart from the `bytes` of content. That
// lets rows set the size as unknown (nullopt) or smaller than the data.
PickedFile chartFile(qint64 bytes, std::optional<qint64> size, const QString& name = QStringLiteral("web-1.2.0.tgz"))
{
    return PickedFile{name, size, QByteArray(bytes, 'x'), {}};
}

// A well-formed release row: chart nginx 1.2.0, deployed, at the given revision.
FakeJson release(const char* name, int revision)
{
    return {
        {"name", name}, {"chart", "nginx"}, {"chartVersion", "1.2.0"}, {"status", "deployed"}, {"revision", revision}};
}

// {id} matches any cluster id, such as the percent-encoded "c%201".
const QString releasesPath = QStringLiteral("/api/kubernetes/clusters/{id}/helm");

// Looks through top-level widgets first, then all widgets, so a visible dialog of type D is found
// even when it is not top-level. Gives null when none is visible.
template <typename D> D* shownDialog()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<D*>(w); d && d->isVisible())
            return d;
    for (QWidget* w : QApplication::allWidgets())
        if (auto* d = qobject_cast<D*>(w); d && d->isVisible())
            return d;
    return nullptr;
}

QString subtitleOf(QWidget* row)
{
    auto* subtitle = row->findChild<ValueLabel*>(QStringLiteral("rowSubtitle"));
    // An empty string when the row has no subtitle label.
    return subtitle ? subtitle->shownText() : QString();
}

QString titleOf(QWidget* row)
{
    auto* title = row->findChild<ValueLabel*>(QStringLiteral("rowTitle"));
    return title ? title->shownText() : QString();
}

// Gives null when the row has no "releaseMenu" button, as for viewers, or when no entry has this
// text.
QAction* menuAction(QWidget* row, const QString& text)
{
    auto* button = row->findChild<QToolButton*>(QStringLiteral("releaseMenu"));
    if (!button)
        return nullptr;
    for (QAction* a : button->menu()->actions())
        if (a->text() == text)
            return a;
    return nullptr;
}

QString snackText(QWidget* anchor)
{
    return test::snack(anchor);
}

} // namespace

// Each slot registers a new MemoryFilePanels with the plugin registry. The chart picker then
// answers from its `next` or `failure`, and records the filters asked and the folders opened.
class TestHelmReleasesScreen : public test::ScreenTest {
    Q_OBJECT

    std::shared_ptr<MemoryFilePanels> panels;

    // The cluster id "c 1" contains a space, which shows up as "c%201" in request targets. The
    // page starts in namespace "apps", and the caller owns the screen.
    HelmReleasesScreen* makeScreen(
        bool isAdmin = true, QStringList namespaces = {QStringLiteral("default"), QStringLiteral("apps")})
    {
        auto* screen = new HelmReleasesScreen(client, QStringLiteral("c 1"), QStringLiteral("Prod"),
            std::move(namespaces), QStringLiteral("apps"), isAdmin);
        screen->resize(900, 600);
        screen->show();
        return screen;
    }

    // Opens the install dialog with a chart and values filled in.
    HelmInstallDialog* openInstall(HelmReleasesScreen* screen, std::optional<PickedFile> chart, const QString& values,
        const QString& name = QStringLiteral("  web  "))
    {
        // Waits for the first load to finish before pressing Install. The lambdas keep
        // QTRY_VERIFY's early return inside them, so this method can still return a value.
        [&] { QTRY_VERIFY(screen->message() != QStringLiteral("Loading releases…")); }();
        screen->findChild<QToolButton*>(QStringLiteral("installButton"))->click();
        HelmInstallDialog* dialog = nullptr;
        [&] { QTRY_VERIFY((dialog = shownDialog<HelmInstallDialog>())); }();
        // On a timeout the test has already failed; callers QVERIFY the result.
        if (!dialog)
            return nullptr;
        // The default name has spaces on both sides; the request body later carries "web", and
        // Back shows the text untrimmed.
        dialog->nameEdit()->setText(name);
        dialog->valuesEdit()->setPlainText(values);
        if (chart) {
            // The panel hands this file to the next pick; waiting for chart() makes sure the pick
            // landed before returning.
            panels->next = std::move(chart);
            dialog->chartButton()->click();
            [&] { QTRY_VERIFY(dialog->chart().has_value()); }();
        }
        return dialog;
    }

private slots:
    void initTestCase() { AppTheme::apply(); }

    void init()
    {
        startFake();
        panels = std::make_shared<MemoryFilePanels>();
        PluginRegistry::instance().registerFilePanels(panels);
    }
    void cleanup()
    {
        tearDown();
        // Cleared after teardown so this slot's panels do not carry over into the next one.
        PluginRegistry::instance().registerFilePanels(nullptr);
    }

    void rowsShowRawValuesAsText_data()
    {
        QTest::addColumn<bool>("isAdmin");
        QTest::newRow("administrator") << true;
        QTest::newRow("viewer") << false;
    }
    void rowsShowRawValuesAsText()
    {
        QFETCH(bool, isAdmin);
        // Every field has the wrong JSON type; the rows must show them as text instead of failing.
        FakeJson odd
            = {{"name", 7}, {"chart", nullptr}, {"chartVersion", {{"a", 1}, {"b", 2.0}}}, {"status", {"x", true}}};
        fake->onJson("GET", releasesPath, FakeJson::array({release("web", 3), odd}));
        // The starting namespace is offered even when the cluster did not list it.
        std::unique_ptr<HelmReleasesScreen> screen(makeScreen(isAdmin, {QStringLiteral("default")}));
        // The screen is asked to list namespace "apps", with the cluster id percent-encoded.
        QTRY_COMPARE(screen->rows().size(), 2);
        QVERIFY(fake->received("/api/kubernetes/clusters/c%201/helm?namespace=apps"));
        QVERIFY(test::showsText(screen.get(), QStringLiteral("Prod · Helm")));
        auto* choice = screen->findChild<QComboBox*>(QStringLiteral("namespaceChoice"));
        // Two entries: "default" from the cluster, plus "apps" added because the page starts
        // there.
        QCOMPARE(choice->count(), 2);
        QCOMPARE(choice->itemText(1), QStringLiteral("apps"));
        QCOMPARE(choice->currentText(), QStringLiteral("apps"));

        const QList<QWidget*> rows = screen->rows();
        QCOMPARE(titleOf(rows[0]), QStringLiteral("web"));
        QCOMPARE(subtitleOf(rows[0]), QStringLiteral("nginx 1.2.0 · deployed · revision 3"));
        QCOMPARE(titleOf(rows[1]), QStringLiteral("7"));
        // Null becomes "null", an object becomes "{a: 1, b: 2.0}", an array becomes "[x, true]",
        // and the missing revision becomes "revision null".
        QCOMPARE(subtitleOf(rows[1]), QStringLiteral("null {a: 1, b: 2.0} · [x, true] · revision null"));

        // Only administrators get the Install button and one menu per row; two rows give two
        // menus.
        QCOMPARE(bool(screen->findChild<QToolButton*>(QStringLiteral("installButton"))), isAdmin);
        QCOMPARE(screen->findChildren<QToolButton*>(QStringLiteral("releaseMenu")).size(), isAdmin ? 2 : 0);
        if (isAdmin)
            QVERIFY(menuAction(rows[0], QStringLiteral("History and rollback"))
                && menuAction(rows[0], QStringLiteral("Uninstall")));
    }

    void loadingEmptyAndFailureTexts()
    {
        // The first load is held so the loading text can be seen.
        auto held = fake->defer("GET", releasesPath);
        std::unique_ptr<HelmReleasesScreen> screen(makeScreen());
        QTRY_COMPARE(held->count(), 1);
        QCOMPARE(screen->message(), QStringLiteral("Loading releases…"));
        held->release(HttpResponse::json(200, FakeJson::array()));
        QTRY_COMPARE(screen->message(), QStringLiteral("No Helm releases in this namespace."));

        // A reload keeps the list until its answer arrives; a failure then takes the list's place.
        fake->onJson("GET", releasesPath, FakeJson::array({release("web", 1)}));
        screen->findChild<QToolButton*>(QStringLiteral("refreshButton"))->click();
        QTRY_COMPARE(screen->rows().size(), 1);
        held = fake->defer("GET", releasesPath);
        screen->findChild<QToolButton*>(QStringLiteral("refreshButton"))->click();
        QTRY_COMPARE(held->count(), 1);
        // While the second refresh is held, the row from the first refresh stays.
        QCOMPARE(screen->rows().size(), 1);
        held->release(HttpResponse::json(500, FakeJson{{"error", "helm unreachable"}}));
        // A failure is shown as "ApiException(status): error" and clears the rows.
        QTRY_COMPARE(screen->message(), QStringLiteral("ApiException(500): helm unreachable"));
        QCOMPARE(screen->rows().size(), 0);
    }

    // The first load, for "apps", is held while a switch to "default" loads at once. When the held
    // answer comes back later, its two rows must not replace the single "api" row.
    void olderAnswersAreIgnored()
    {
        auto held = fake->defer("GET", releasesPath);
        std::unique_ptr<HelmReleasesScreen> screen(makeScreen());
        QTRY_COMPARE(held->count(), 1);
        fake->onJson("GET", releasesPath, FakeJson::array({release("api", 2)}));
        auto* choice = screen->findChild<QComboBox*>(QStringLiteral("namespaceChoice"));
        choice->setCurrentIndex(0);
        // setCurrentIndex does not emit activated, the signal sent when a user picks an entry, so
        // it is emitted by hand.
        emit choice->activated(0);
        QCOMPARE(screen->currentNamespace(), QStringLiteral("default"));
        QTRY_COMPARE(screen->rows().size(), 1);
        QVERIFY(fake->received("/api/kubernetes/clusters/c%201/helm?namespace=default"));

        // The spy shows when the stale reply has reached the client's network manager.
        // processEvents then runs anything that reply queued before the rows are checked.
        QSignalSpy replies(client->findChild<QNetworkAccessManager*>(), &QNetworkAccessManager::finished);
        held->release(HttpResponse::json(200, FakeJson::array({release("old", 1), release("older", 1)})));
        QTRY_COMPARE(replies.count(), 1);
        QCoreApplication::processEvents();
        QCOMPARE(screen->rows().size(), 1);
        QCOMPARE(titleOf(screen->rows()[0]), QStringLiteral("api"));
    }

    void uninstallAsksFirst()
    {
        fake->onJson("GET", releasesPath, FakeJson::array({release("web app", 3)}));
        fake->on("DELETE", QStringLiteral("/api/kubernetes/clusters/{id}/helm/{ns}/{name}"), HttpResponse::empty(204));
        std::unique_ptr<HelmReleasesScreen> screen(makeScreen());
        QTRY_COMPARE(screen->rows().size(), 1);
        // Taken after the first load, so each later reload is counted from here.
        const int loads = fake->countOf("GET", releasesPath);

        menuAction(screen->rows()[0], QStringLiteral("Uninstall"))->trigger();
        QTRY_VERIFY(shownDialog<ConfirmDialog>());
        QVERIFY(test::showsText(shownDialog<ConfirmDialog>(),
            QStringLiteral("Uninstall web app from apps? Chart resources may be removed.")));
        // A rejected question sends no delete.
        shownDialog<ConfirmDialog>()->reject();
        QTRY_VERIFY(!shownDialog<ConfirmDialog>());

        menuAction(screen->rows()[0], QStringLiteral("Uninstall"))->trigger();
        QTRY_VERIFY(shownDialog<ConfirmDialog>());
        test::button(shownDialog<ConfirmDialog>(), QStringLiteral("Uninstall"))->click();
        QTRY_COMPARE(fake->countOf("GET", releasesPath), loads + 1);
        const QList<HttpRequest> deletes
            = fake->requestsTo("DELETE", QStringLiteral("/api/kubernetes/clusters/{id}/helm/{ns}/{name}"));
        QCOMPARE(deletes.size(), 1);
        // The namespace and the release name are percent-encoded in the path: "web app" becomes
        // "web%20app".
        QCOMPARE(deletes[0].target, QByteArray("/api/kubernetes/clusters/c%201/helm/apps/web%20app"));

        // A refusal shows its text alone and reloads nothing; so does a 200 where 204 is expected.
        for (const HttpResponse& answer : {HttpResponse::json(409, FakeJson{{"error", "release locked"}}),
                 HttpResponse::json(200, FakeJson::object())}) {
            // Each answer is set before its round. The previous snack bar is dismissed, so waiting
            // for a snack bar really waits for the new one.
            fake->on("DELETE", QStringLiteral("/api/kubernetes/clusters/{id}/helm/{ns}/{name}"), answer);
            if (SnackBar* bar = SnackBar::current(screen.get()))
                bar->dismiss();
            menuAction(screen->rows()[0], QStringLiteral("Uninstall"))->trigger();
            QTRY_VERIFY(shownDialog<ConfirmDialog>());
            test::button(shownDialog<ConfirmDialog>(), QStringLiteral("Uninstall"))->click();
            QTRY_VERIFY(SnackBar::current(screen.get()));
            QVERIFY2(snackText(screen.get()).startsWith(QStringLiteral("ApiException(")),
                qPrintable(snackText(screen.get())));
        }
        // The last round was the 200, which shows as an ApiException with that status.
        QCOMPARE(snackText(screen.get()).left(16), QStringLiteral("ApiException(200"));
        // Neither failure reloaded the list: still one reload, from the successful uninstall.
        QCOMPARE(fake->countOf("GET", releasesPath), loads + 1);
    }

    void historyRollsBackToAnOlderRevision()
    {
        fake->onJson("GET", releasesPath, FakeJson::array({release("web", 3)}));
        fake->onJson("GET", QStringLiteral("/api/kubernetes/clusters/{id}/helm/{ns}/{name}/history"),
            FakeJson::array({{{"revision", 3}, {"chartVersion", "1.2.0"}, {"status", "deployed"}},
                {{"revision", 2}, {"chartVersion", "1.1.0"}, {"status", "superseded"}}}));
        const QString rollback = QStringLiteral("/api/kubernetes/clusters/{id}/helm/{ns}/{name}/rollback");
        fake->on("POST", rollback, HttpResponse::empty(204));
        std::unique_ptr<HelmReleasesScreen> screen(makeScreen());
        QTRY_COMPARE(screen->rows().size(), 1);
        const int loads = fake->countOf("GET", releasesPath);

        // The first pass cancels the question and the second confirms it, so exactly one rollback
        // is expected.
        for (bool confirm : {false, true}) {
            menuAction(screen->rows()[0], QStringLiteral("History and rollback"))->trigger();
            QTRY_VERIFY(shownDialog<HelmHistoryDialog>());
            HelmHistoryDialog* history = shownDialog<HelmHistoryDialog>();
            QCOMPARE(history->width(), 440);
            QVERIFY(test::showsText(history, QStringLiteral("web history")));
            QVERIFY(test::showsText(history, QStringLiteral("Revision 2 · 1.1.0")));
            QVERIFY(test::showsText(history, QStringLiteral("superseded")));
            // Each row's title and status lines show whole, one under the other.
            QVERIFY(test::settleLook(history));
            // Lists any label that is cut off or squeezed; the joined list is printed if one is
            // found.
            const QStringList cut = test::outsideOrSquashed(history);
            QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral(" | "))));
            QCOMPARE(history->rows().size(), 2);
            QVERIFY(!history->rows()[0]->isEnabled()); // the current revision
            // Revision 2 is the older entry; clicking it asks before rolling back.
            history->rows()[1]->click();
            QTRY_VERIFY(shownDialog<ConfirmDialog>());
            ConfirmDialog* question = shownDialog<ConfirmDialog>();
            QVERIFY(test::showsText(question, QStringLiteral("Restore web to revision 2 in apps?")));
            test::button(question, confirm ? QStringLiteral("Roll back") : QStringLiteral("Cancel"))->click();
            QTRY_VERIFY(!shownDialog<ConfirmDialog>());
        }
        // Only the confirmed rollback reloads the list.
        QTRY_COMPARE(fake->countOf("GET", releasesPath), loads + 1);
        const QList<HttpRequest> posts = fake->requestsTo("POST", rollback);
        QCOMPARE(posts.size(), 1);
        QCOMPARE(posts[0].target, QByteArray("/api/kubernetes/clusters/c%201/helm/apps/web/rollback"));
        // The body carries only the chosen revision, as an integer.
        QCOMPARE(posts[0].body, QByteArray(R"({"revision":2})"));

        // "Close" answers nothing.
        menuAction(screen->rows()[0], QStringLiteral("History and rollback"))->trigger();
        // Closing the history opens no question and sends nothing.
        QTRY_VERIFY(shownDialog<HelmHistoryDialog>());
        test::button(shownDialog<HelmHistoryDialog>(), QStringLiteral("Close"))->click();
        QTRY_VERIFY(!shownDialog<HelmHistoryDialog>());
        QVERIFY(!shownDialog<ConfirmDialog>());
    }

    void historyEntryWithoutAnIntegerRevisionFailsInASnackBar_data()
    {
        QTest::addColumn<QByteArray>("revision");
        // The revision as a string, a real number and null. Each is shown in the row, but none can
        // be rolled back to.
        QTest::newRow("text") << QByteArray(R"("2")");
        QTest::newRow("real") << QByteArray("2.5");
        QTest::newRow("null") << QByteArray("null");
    }
    void historyEntryWithoutAnIntegerRevisionFailsInASnackBar()
    {
        QFETCH(QByteArray, revision);
        fake->onJson("GET", releasesPath, FakeJson::array({release("web", 3)}));
        fake->onJson("GET", QStringLiteral("/api/kubernetes/clusters/{id}/helm/{ns}/{name}/history"),
            FakeJson::array({{{"revision", FakeJson::parse(revision.toStdString())}, {"chartVersion", "1.1.0"},
                {"status", "superseded"}}}));
        std::unique_ptr<HelmReleasesScreen> screen(makeScreen());
        QTRY_COMPARE(screen->rows().size(), 1);
        menuAction(screen->rows()[0], QStringLiteral("History and rollback"))->trigger();
        QTRY_VERIFY(shownDialog<HelmHistoryDialog>());
        HelmHistoryDialog* history = shownDialog<HelmHistoryDialog>();
        // Removing the quotes turns the text row's "\"2\"" into the 2 the row shows.
        QVERIFY(test::showsText(history,
            QStringLiteral("Revision ") + QString::fromUtf8(revision).remove('"') + QStringLiteral(" · 1.1.0")));
        // Clicking such a row fails in a snack bar, with no question and no rollback request.
        history->rows()[0]->click();
        QTRY_VERIFY(SnackBar::current(screen.get()));
        QVERIFY(!snackText(screen.get()).isEmpty());
        QVERIFY(!shownDialog<ConfirmDialog>());
        QCOMPARE(fake->countOf("POST", QStringLiteral("/api/kubernetes/clusters/{id}/helm/{ns}/{name}/rollback")), 0);
    }

    // The review checks run in this order: chart chosen, values valid JSON, values an object,
    // chart size. The first check that fails names the message.
    void reviewChecksInOrder_data()
    {
        QTest::addColumn<bool>("hasChart");
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<std::optional<qint64>>("size");
        QTest::addColumn<QString>("values");
        QTest::addColumn<QString>("message");
        const QString noChart = QStringLiteral("Select a .tgz Helm chart first.");
        const QString invalid = QStringLiteral("Values must be valid JSON.");
        const QString notObject = QStringLiteral("Values must be a JSON object.");
        const QString tooLarge = QStringLiteral("Chart must be 8 MB or smaller.");
        using Size = std::optional<qint64>;
        // The literals carry `ll` because QTest data must match the column type exactly, here
        // qint64.
        QTest::newRow("no chart before invalid values") << false << 0ll << Size() << QStringLiteral("{") << noChart;
        QTest::newRow("unclosed object") << true << 10ll << Size(10) << QStringLiteral("{") << invalid;
        // Empty values are not taken as an empty object; they count as invalid JSON.
        QTest::newRow("empty values") << true << 10ll << Size(10) << QString() << invalid;
        // The reported size is too large, but the invalid values are reported first.
        QTest::newRow("invalid before too large")
            << true << 10ll << Size(eightMiB + 1) << QStringLiteral("{,}") << invalid;
        QTest::newRow("array") << true << 10ll << Size(10) << QStringLiteral("[1, 2]") << notObject;
        QTest::newRow("text") << true << 10ll << Size(10) << QStringLiteral("\"a\"") << notObject;
        QTest::newRow("one byte over 8 MiB")
            << true << eightMiB + 1 << Size(eightMiB + 1) << QStringLiteral("{}") << tooLarge;
        // A size not known at pick time counts as too large.
        QTest::newRow("length unknown") << true << 10ll << Size() << QStringLiteral("{}") << tooLarge;
        // Reported as 100 bytes but holding 8 MiB + 1, so the content's own length is checked too.
        QTest::newRow("grew after it was chosen")
            << true << eightMiB + 1 << Size(100) << QStringLiteral("{}") << tooLarge;
    }
    void reviewChecksInOrder()
    {
        QFETCH(bool, hasChart);
        QFETCH(qint64, bytes);
        QFETCH(std::optional<qint64>, size);
        QFETCH(QString, values);
        QFETCH(QString, message);
        fake->onJson("GET", releasesPath, FakeJson::array());
        std::unique_ptr<HelmReleasesScreen> screen(makeScreen());
        HelmInstallDialog* dialog
            = openInstall(screen.get(), hasChart ? std::optional(chartFile(bytes, size)) : std::nullopt, values);
        QVERIFY(dialog);
        dialog->reviewButton()->click();
        // The failed check sends nothing and leaves the dialog open with Review enabled.
        QTRY_COMPARE(snackText(screen.get()), message);
        QCOMPARE(fake->countOf("POST", releasesPath), 0);
        QVERIFY(dialog->isVisible());
        QVERIFY(dialog->reviewButton()->isEnabled());
    }

    void installSendsTheReviewedRequest()
    {
        fake->onJson("GET", releasesPath, FakeJson::array());
        auto dryRun = fake->defer("POST", releasesPath);
        std::unique_ptr<HelmReleasesScreen> screen(makeScreen());
        HelmInstallDialog* dialog
            = openInstall(screen.get(), chartFile(eightMiB, eightMiB), QStringLiteral(R"({"replicas": 2, "a": [1]})"));
        QVERIFY(dialog);
        // The panel was asked once, filtered to "tgz".
        QCOMPARE(panels->asked, (QList<QStringList>{{QStringLiteral("tgz")}}));
        QCOMPARE(dialog->chartButton()->text(), QStringLiteral("web-1.2.0.tgz"));
        const int loads = fake->countOf("GET", releasesPath);

        dialog->reviewButton()->click();
        // An 8 MiB chart makes an 11 MB request: slow to send and parse under the sanitizers.
        QTRY_COMPARE_WITH_TIMEOUT(dryRun->count(), 1, 90000);
        // While the dry run is out, Review reads "Checking…" and ignores presses, and Cancel and
        // the chart button are disabled.
        QCOMPARE(dialog->reviewButton()->text(), QStringLiteral("Checking…"));
        QVERIFY(!test::takesPress(dialog->reviewButton()) && !dialog->cancelButton()->isEnabled()
            && !dialog->chartButton()->isEnabled());
        // Applies to the apply POST sent after the held dry run is released.
        fake->onJson("POST", releasesPath, FakeJson::object());
        dryRun->release(
            HttpResponse::json(200, FakeJson{{"name", "web"}, {"chart", "nginx"}, {"chartVersion", "1.2.0"}}));
        QTRY_VERIFY(shownDialog<HelmReviewDialog>());
        HelmReviewDialog* reviewDialog = shownDialog<HelmReviewDialog>();
        // The review text is built from the dry-run answer, the namespace and the chart's file
        // name.
        QCOMPARE(reviewDialog->findChild<QLabel*>(QStringLiteral("reviewText"))->text(),
            QStringLiteral("web · nginx 1.2.0\nNamespace: apps\nChart: web-1.2.0.tgz\n\nHelm server dry-run passed."));
        test::button(reviewDialog, QStringLiteral("Apply"))->click();

        QTRY_COMPARE_WITH_TIMEOUT(fake->countOf("GET", releasesPath), loads + 1, 90000);
        QTRY_VERIFY(!shownDialog<HelmInstallDialog>());
        const QList<HttpRequest> posts = fake->requestsTo("POST", releasesPath);
        QCOMPARE(posts.size(), 2);
        QCOMPARE(posts[0].target, QByteArray("/api/kubernetes/clusters/c%201/helm?dryRun=true"));
        QCOMPARE(posts[1].target, QByteArray("/api/kubernetes/clusters/c%201/helm"));
        // The dry run and the install send the same body; only the dryRun=true query differs.
        QCOMPARE(posts[0].body, posts[1].body);
        // The name is trimmed, the chart bytes are base64, and the values are parsed and written
        // back without spaces.
        const QByteArray expected = "{\"namespace\":\"apps\",\"name\":\"web\",\"chartBase64\":\""
            + QByteArray(eightMiB, 'x').toBase64() + "\",\"values\":{\"replicas\":2,\"a\":[1]}}";
        QVERIFY(posts[1].body == expected);
    }

    void backKeepsTheInputs()
    {
        fake->onJson("GET", releasesPath, FakeJson::array());
        fake->onJson("POST", releasesPath, FakeJson{{"name", "web"}, {"chart", "nginx"}, {"chartVersion", "1.2.0"}});
        std::unique_ptr<HelmReleasesScreen> screen(makeScreen());
        HelmInstallDialog* dialog = openInstall(screen.get(), chartFile(10, 10), QStringLiteral("{\"a\": 1}"));
        QVERIFY(dialog);
        dialog->reviewButton()->click();
        QTRY_VERIFY(shownDialog<HelmReviewDialog>());
        // Back returns to the install dialog with every input as it was, including the untrimmed
        // name.
        test::button(shownDialog<HelmReviewDialog>(), QStringLiteral("Back"))->click();
        QTRY_VERIFY(!dialog->isBusy());
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->reviewButton()->text(), QStringLiteral("Review"));
        QCOMPARE(dialog->nameEdit()->text(), QStringLiteral("  web  "));
        QCOMPARE(dialog->valuesEdit()->toPlainText(), QStringLiteral("{\"a\": 1}"));
        QCOMPARE(dialog->chartButton()->text(), QStringLiteral("web-1.2.0.tgz"));
        // Only the dry run was sent.
        QCOMPARE(fake->countOf("POST", releasesPath), 1);
    }

    void failedInstallKeepsTheDialogOpen()
    {
        fake->onJson("GET", releasesPath, FakeJson::array());
        // The dry run passes with just a name, and the real install is refused with 422.
        fake->on("POST", releasesPath, [](const HttpRequest& request, const QHash<QString, QString>&) {
            if (request.target.endsWith("dryRun=true"))
                return HttpResponse::json(200, FakeJson{{"name", "web"}});
            return HttpResponse::json(422, FakeJson{{"error", "chart is broken"}});
        });
        std::unique_ptr<HelmReleasesScreen> screen(makeScreen());
        HelmInstallDialog* dialog = openInstall(screen.get(), chartFile(10, 10), QStringLiteral("{}"));
        QVERIFY(dialog);
        const int loads = fake->countOf("GET", releasesPath);
        dialog->reviewButton()->click();
        QTRY_VERIFY(shownDialog<HelmReviewDialog>());
        // The chart and version missing from the dry-run answer show as "null null".
        QVERIFY(shownDialog<HelmReviewDialog>()
                    ->findChild<QLabel*>(QStringLiteral("reviewText"))
                    ->text()
                    .startsWith(QStringLiteral("web · null null\n")));
        test::button(shownDialog<HelmReviewDialog>(), QStringLiteral("Apply"))->click();
        QTRY_COMPARE(snackText(screen.get()), QStringLiteral("ApiException(422): chart is broken"));
        QVERIFY(dialog->isVisible());
        QTRY_VERIFY(dialog->reviewButton()->isEnabled());
        // A failed install does not reload the list.
        QCOMPARE(fake->countOf("GET", releasesPath), loads);
    }

    void closingDuringTheDryRunAppliesNothing()
    {
        fake->onJson("GET", releasesPath, FakeJson::array());
        auto dryRun = fake->defer("POST", releasesPath);
        std::unique_ptr<HelmReleasesScreen> screen(makeScreen());
        HelmInstallDialog* dialog = openInstall(screen.get(), chartFile(10, 10), QStringLiteral("{}"));
        QVERIFY(dialog);
        dialog->reviewButton()->click();
        QTRY_COMPARE(dryRun->count(), 1);
        // The dialog is closed while its dry run is still held.
        dialog->reject();
        QTRY_VERIFY(!shownDialog<HelmInstallDialog>());
        QSignalSpy replies(client->findChild<QNetworkAccessManager*>(), &QNetworkAccessManager::finished);
        dryRun->release(HttpResponse::json(200, FakeJson{{"name", "web"}}));
        QTRY_COMPARE(replies.count(), 1);
        QCoreApplication::processEvents();
        // The late dry-run answer opens no review, and no install follows it.
        QVERIFY(!shownDialog<HelmReviewDialog>());
        QCOMPARE(fake->countOf("POST", releasesPath), 1);
    }

    void openPanelCancelAndFailure()
    {
        fake->onJson("GET", releasesPath, FakeJson::array());
        std::unique_ptr<HelmReleasesScreen> screen(makeScreen());
        HelmInstallDialog* dialog = openInstall(screen.get(), chartFile(10, 10), QStringLiteral("{}"));
        QVERIFY(dialog);
        // With no file queued, the pick counts as cancelled: the panel is asked again, and the
        // chosen chart is kept.
        panels->next.reset();
        dialog->chartButton()->click();
        QTRY_COMPARE(panels->asked.size(), 2);
        QCOMPARE(dialog->chartButton()->text(), QStringLiteral("web-1.2.0.tgz"));
        panels->failure = QStringLiteral("permission denied");
        dialog->chartButton()->click();
        // A panel failure is shown as its text in a snack bar; the chart chosen before is kept.
        QTRY_COMPARE(snackText(screen.get()), QStringLiteral("permission denied"));
        QVERIFY(dialog->chart().has_value());
    }

    // The open panel starts in the home folder, then in the folder the last chart was picked in; a
    // cancelled panel leaves that folder as it was.
    void openPanelStartsWhereTheLastChartWas()
    {
        fake->onJson("GET", releasesPath, FakeJson::array());
        std::unique_ptr<HelmReleasesScreen> screen(makeScreen());
        PickedFile chart = chartFile(10, 10);
        chart.folder = QStringLiteral("/srv/charts");
        HelmInstallDialog* dialog = openInstall(screen.get(), chart, QStringLiteral("{}"));
        QVERIFY(dialog);
        panels->next.reset();
        dialog->chartButton()->click();
        // The first pick opened in the home folder. The second, cancelled, opens in /srv/charts,
        // where the chart was picked, and the third opens there too.
        QTRY_COMPARE(panels->folders.size(), 2);
        dialog->chartButton()->click();
        QTRY_COMPARE(panels->folders.size(), 3);
        QCOMPARE(panels->folders, (QStringList{QDir::homePath(), "/srv/charts", "/srv/charts"}));
    }

    // The chart's file name shows on its button as typed: "&" is no shortcut marker.
    void chartNameShowsAsTyped()
    {
        // Built without a screen, so setChart is called directly.
        HelmInstallDialog dialog;
        dialog.setChart(chartFile(10, 10, QStringLiteral("R&D-1.0.tgz")));
        const QString text = dialog.chartButton()->text();
        QVERIFY(QKeySequence::mnemonic(text).isEmpty());
        // The text has no shortcut; any "&" is doubled, and undoubling gives the file name back.
        QCOMPARE(QString(text).replace(QStringLiteral("&&"), QStringLiteral("&")), QStringLiteral("R&D-1.0.tgz"));
    }

    // Each state must settle and grab to a non-null pixmap; the PNGs are written only when the
    // folder variable is set.
    void renderLook()
    {
        fake->onJson("GET", releasesPath,
            FakeJson::array({release("web", 3),
                {{"name", "metrics"}, {"chart", "prometheus"}, {"chartVersion", "25.8.0"}, {"status", "failed"},
                    {"revision", 7}},
                release("ingress", 1)}));
        fake->onJson("GET", QStringLiteral("/api/kubernetes/clusters/{id}/helm/{ns}/{name}/history"),
            FakeJson::array({{{"revision", 3}, {"chartVersion", "1.2.0"}, {"status", "deployed"}},
                {{"revision", 2}, {"chartVersion", "1.1.0"}, {"status", "superseded"}},
                {{"revision", 1}, {"chartVersion", "1.0.0"}, {"status", "superseded"}}}));
        std::unique_ptr<HelmReleasesScreen> screen(makeScreen());
        QTRY_COMPARE(screen->rows().size(), 3);
        const QString dir = qEnvironmentVariable("VORNICK_LOOK_DIR");
        auto save = [&](QWidget* w, const QString& name) {
            QVERIFY(test::settleLook(w));
            const QPixmap shot = w->grab();
            QVERIFY(!shot.isNull());
            if (!dir.isEmpty()) {
                QDir().mkpath(dir);
                QVERIFY(shot.save(QDir(dir).filePath(name + QStringLiteral(".png"))));
            }
        };
        save(screen.get(), QStringLiteral("helm-releases"));

        menuAction(screen->rows()[0], QStringLiteral("History and rollback"))->trigger();
        QTRY_VERIFY(shownDialog<HelmHistoryDialog>());
        save(shownDialog<HelmHistoryDialog>(), QStringLiteral("helm-history"));
        // The history is closed before the install dialog opens.
        shownDialog<HelmHistoryDialog>()->reject();

        HelmInstallDialog* dialog
            = openInstall(screen.get(), chartFile(10, 10), QStringLiteral("{\n  \"replicas\": 2\n}"));
        QVERIFY(dialog);
        save(dialog, QStringLiteral("helm-install"));
        dialog->reject();

        // An empty list for the last picture; the wait ends once the page shows a message.
        fake->onJson("GET", releasesPath, FakeJson::array());
        screen->findChild<QToolButton*>(QStringLiteral("refreshButton"))->click();
        QTRY_VERIFY(!screen->message().isEmpty());
        save(screen.get(), QStringLiteral("helm-releases-empty"));
    }
};

} // namespace tst_helm_releases_screen

VORNICK_TEST_MAIN(tst_helm_releases_screen, TestHelmReleasesScreen)
#include "tst_helm_releases_screen.moc"
