/*
 * Drives the Git repositories screen against a fake control plane and checks both what it draws
 * and what it sends. Before each case, init starts a fresh fake and answers the repository and
 * Compose file listings. Each case then builds the screen through open(), and cleanup deletes it
 * again. The helpers build JSON rows, find the visible sync buttons, read the snack bar and count
 * list loads. The callback handed to the screen counts how often it reports a change to its page,
 * and deferred routes hold a request unanswered so a case can inspect the busy state before
 * releasing it.
 */
#include "api/api_client.h"
#include "features/deployments/git_repositories_screen.h"
#include "features/deployments/import_from_git_dialog.h"
#include "screen_test.h"
#include "test_main.h"
#include "test_support.h"
#include "theme/app_theme.h"
#include "widgets/snack_bar.h"
#include "widgets/text_field.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QToolButton>
#include <QtTest>
#include <ctime>

namespace tst_git_repositories {

namespace {

// Builds one repository row whose name and clone URL both derive from id, so repository("docs",
// false) yields a URL ending in docs.git. hasToken decides whether the card reads "credentials
// configured" or "public (no credentials)".
FakeJson repository(const char* id, bool token, const char* provider = "github")
{
    return {{"id", id}, {"name", std::string("acme/") + id}, {"provider", provider},
        {"url", std::string("https://git.example/acme/") + id + ".git"}, {"username", ""}, {"hasToken", token},
        {"defaultBranch", "main"}, {"createdAt", "2026-12-01T10:00:00Z"}};
}

// Builds one Compose file row linked to repository `repo`. An empty path is shown as generated
// from a Dockerfile. The commit is shown cut to seven characters, so the "0123456789abcdef" field
// appears as 0123456.
FakeJson composeFile(const char* id, const char* repo, const char* path, bool synced = true, qint64 version = 2)
{
    FakeJson f{{"id", id}, {"name", std::string("file-") + id}, {"content", "services: {}\n"}, {"version", version},
        {"serviceNames", FakeJson::array()}, {"createdAt", "2026-12-01T10:00:00Z"},
        {"updatedAt", "2026-12-01T10:00:00Z"}, {"gitRepositoryId", repo}, {"gitRef", "main"}, {"gitPath", path},
        {"gitCommit", "0123456789abcdef"}};
    // When synced is false the key is left out entirely rather than set to null, which is what
    // drops the "synced" part from the card line.
    if (synced)
        f["gitSyncedAt"] = "2026-12-02T08:30:00Z";
    return f;
}

// Finds a shown top-level window by type; shownDialogNamed below finds one by object name instead.
template <typename T> T* shownDialog()
{
    return test::shownWindow<T>();
}

QDialog* shownDialogNamed(const QString& name)
{
    return test::shownWindow<QDialog>(name);
}

} // namespace

// Each case gets its own screen, built on the fake that init starts. Screens are built only
// through open(), which lets a case register extra routes before the first load goes out.
class TestGitRepositories : public test::ScreenTest {
    Q_OBJECT

    GitRepositoriesScreen* screen = nullptr;
    // Incremented by the callback given to the screen; init resets it so every case counts from
    // zero.
    int changes = 0;

    // The fixed size gives every card room, so the widget positions compared in
    // aSyncMovesNothingAndTakesOnePress stay stable between layout passes.
    void open()
    {
        screen = new GitRepositoriesScreen(client, true, [this] { ++changes; });
        screen->resize(1024, 700);
        screen->show();
    }
    // Matches on tooltip and skips hidden buttons and those whose parent carries the _q_deleted
    // property, so a card already being replaced by a reload is not counted twice. The order comes
    // from findChildren; the cases below take first() to be the button of file f1.
    QList<QToolButton*> syncButtons() const
    {
        QList<QToolButton*> out;
        for (QToolButton* b : screen->findChildren<QToolButton*>())
            if (b->toolTip() == "Sync from Git" && !b->parent()->property("_q_deleted").isValid() && b->isVisible())
                out << b;
        return out;
    }
    QString snack() const { return test::snack(screen); }
    // The first open() counts as one load, so each reload after a sync, an add or an import adds
    // exactly one.
    int loads() const { return fake->countOf("GET", "/api/git-repositories"); }

private slots:
    void initTestCase()
    {
        // A fixed UTC zone makes the formatted sync time on the card the same on every machine,
        // which the text checked in cardTexts depends on.
        qputenv("TZ", "UTC");
        tzset();
        AppTheme::apply();
    }
    void init()
    {
        changes = 0;
        startFake();
        // Two repositories, one with a token and one without. f1 and f2 belong to shop; f2 has no
        // path and no sync time. f3 points at a repository missing from the list, so it must
        // appear nowhere.
        fake->onJson(
            "GET", "/api/git-repositories", FakeJson::array({repository("shop", true), repository("docs", false)}));
        fake->onJson("GET", "/api/compose-files",
            FakeJson::array({composeFile("f1", "shop", "deploy/compose.yaml"), composeFile("f2", "shop", "", false),
                composeFile("f3", "elsewhere", "compose.yaml")}));
    }
    void cleanup()
    {
        // Deleting and nulling the screen lets the next case's open() start from nothing.
        delete screen;
        screen = nullptr;
        tearDown();
    }

    void cardTexts()
    {
        open();
        // Only this first check waits, because one load draws every card and the checks after it
        // need no further wait.
        QTRY_VERIFY(test::showsText(screen, "GitHub • https://git.example/acme/shop.git"));
        QVERIFY(test::showsText(screen, "Default branch main • credentials configured"));
        QVERIFY(test::showsText(screen, "GitHub • https://git.example/acme/docs.git"));
        QVERIFY(test::showsText(screen, "Default branch main • public (no credentials)"));
        QVERIFY(test::showsText(screen, "deploy/compose.yaml @ main • 0123456 • synced 2026-12-02 08:30"));
        // f2 has an empty path, so it shows as generated from a Dockerfile, and no "synced" part
        // appears because its sync time is absent.
        QVERIFY(test::showsText(screen, "Generated from Dockerfile @ main • 0123456"));
        QVERIFY(test::showsText(screen, "No Compose files imported from this repository yet."));
        QVERIFY(!test::showsText(screen, "file-f3"));
        // Only f1 and f2 sit under a listed repository, hence exactly two sync buttons.
        QCOMPARE(syncButtons().size(), 2);

        // A provider with no display name is shown as given, as the prefix check on
        // repositoryAddress shows.
        GitRepository odd = GitRepository::fromJson(repository("x", false, "gitea"));
        QVERIFY(GitRepositoriesScreen::repositoryAddress(odd).startsWith("gitea • "));
    }

    // Every sync button is off while one sync runs and back after it failed; a failure neither
    // reloads nor reports a change.
    void syncDisablesAndReports()
    {
        // Deferring the sync route keeps the request unanswered until release, which holds the
        // screen in its syncing state for the checks below.
        auto held = fake->defer("POST", "/api/compose-files/{id}/git/sync");
        open();
        QTRY_COMPARE(syncButtons().size(), 2);
        syncButtons().first()->click();
        QTRY_VERIFY(screen->isSyncing());
        // The count is awaited again because entering the syncing state may redraw the buttons.
        QTRY_COMPARE(syncButtons().size(), 2);
        // The one pressed is busy where it stands; the others are off.
        QVERIFY(syncButtons().first()->findChild<QWidget*>("busySpinner"));
        QVERIFY(!syncButtons().last()->isEnabled());
        QTRY_VERIFY(held->pending());
        // A 409 with an error body ends up in the snack as "Sync failed: " followed by that error
        // text.
        held->release(HttpResponse::json(409, {{"error", "checkout failed"}}));
        QTRY_COMPARE(snack(), QString("Sync failed: checkout failed"));
        QTRY_VERIFY(!screen->isSyncing());
        QTRY_COMPARE(syncButtons().size(), 2);
        for (QToolButton* b : syncButtons())
            QVERIFY(b->isEnabled() && !b->findChild<QWidget*>("busySpinner"));
        // A failed sync neither reloads the list nor calls the change callback.
        QCOMPARE(loads(), 1);
        QCOMPARE(changes, 0);

        // Even an unchanged answer reloads once and reports one change. The snack names the file
        // and cuts the returned commit to seven characters.
        fake->onJson("POST", "/api/compose-files/{id}/git/sync",
            {{"changed", false}, {"commit", "fedcba9876"}, {"file", composeFile("f1", "shop", "deploy/compose.yaml")}});
        syncButtons().first()->click();
        QTRY_COMPARE(snack(), QString("file-f1 is already at the latest commit (fedcba9)."));
        QTRY_COMPARE(loads(), 2);
        QCOMPARE(changes, 1);

        // A changed answer carrying version 5 gives "updated to <short commit> (now v5)".
        fake->onJson("POST", "/api/compose-files/{id}/git/sync",
            {{"changed", true}, {"commit", "fedcba9876"},
                {"file", composeFile("f1", "shop", "deploy/compose.yaml", true, 5)}});
        // This waits for the reload started by the previous sync, so the click below reaches an
        // enabled button of the fresh cards.
        QTRY_COMPARE(syncButtons().size(), 2);
        QTRY_VERIFY(syncButtons().first()->isEnabled());
        syncButtons().first()->click();
        QTRY_COMPARE(snack(), QString("file-f1 updated to fedcba9 (now v5)."));
    }

    // A sync keeps its button where it is, busy, with the focus, and moves no card; the reload that its
    // answer starts draws the button again under the pointer, and a second press there (a double click's,
    // a second Space) sends nothing while the double-click interval since the first runs.
    void aSyncMovesNothingAndTakesOnePress_data()
    {
        // The same case runs once with a left click and once with Space on a focused button.
        QTest::addColumn<bool>("keys");
        QTest::newRow("mouse") << false;
        QTest::newRow("keyboard") << true;
    }
    void aSyncMovesNothingAndTakesOnePress()
    {
        QFETCH(bool, keys);
        // The guard restores the double-click interval even when a failed check returns early, so
        // later cases run with the normal value.
        const auto restore = qScopeGuard(
            [interval = QApplication::doubleClickInterval()] { QApplication::setDoubleClickInterval(interval); });
        // A long interval keeps the window for the second press open throughout the test, even on
        // a slow machine.
        QApplication::setDoubleClickInterval(5000);
        auto held = fake->defer("POST", "/api/compose-files/{id}/git/sync");
        open();
        QTRY_COMPARE(syncButtons().size(), 2);
        // The window must be active for focus and key events to reach the button in the keyboard
        // row.
        QVERIFY(QTest::qWaitForWindowActive(screen));
        QToolButton* button = syncButtons().first();
        const auto press = [keys](QToolButton* b) {
            if (keys) {
                b->setFocus();
                QTest::keyClick(b, Qt::Key_Space);
            } else {
                QTest::mouseClick(b, Qt::LeftButton);
            }
        };
        auto* card = button->parentWidget();
        QTRY_VERIFY(button->isVisible() && button->height() > 0 && card->height() > 0);
        // Flushing pending layout requests first means the recorded geometry is final and not an
        // intermediate placement.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        // Mapping into screen coordinates catches a move of any ancestor, not just of the card
        // within its parent.
        const QRect cardAt(card->mapTo(screen, QPoint(0, 0)), card->size());
        const auto placeOf = [this](const QWidget* w) { return QRect(w->mapTo(screen, QPoint(0, 0)), w->size()); };
        const QRect buttonAt = placeOf(button);
        button->setFocus();
        press(button);
        QTRY_VERIFY(held->pending());
        QVERIFY(screen->isSyncing());
        // While syncing, the pressed button is still the same widget object, not a redrawn copy.
        QCOMPARE(syncButtons().first(), button);
        QVERIFY(button->hasFocus());
        QCOMPARE(QRect(card->mapTo(screen, QPoint(0, 0)), card->size()), cardAt);
        held->release(HttpResponse::json(200,
            {{"changed", false}, {"commit", "fedcba9876"},
                {"file", composeFile("f1", "shop", "deploy/compose.yaml")}}));
        QTRY_COMPARE(loads(), 2);
        // After the reload, first() is a new widget, which proves that the cards were rebuilt.
        QTRY_VERIFY(!screen->isSyncing() && syncButtons().size() == 2 && syncButtons().first() != button);
        // Once laid out, the copy stands where the button was: the second press lands on it.
        QTRY_COMPARE(placeOf(syncButtons().first()), buttonAt);
        press(syncButtons().first());
        // The second press falls inside the double-click interval; settle waits for the client to
        // go idle, and the POST count must still be one.
        QVERIFY(test::settle(client));
        QCOMPARE(fake->countOf("POST", "/api/compose-files/{id}/git/sync"), 1);
    }

    // Adding sends no token for a blank one, shows the new webhook without rotation, then reloads.
    void addShowsWebhookThenReloads()
    {
        // The add answer is 201 with both the new repository and its webhook URL and secret.
        fake->onJson("POST", "/api/git-repositories",
            {{"repository", repository("new", false)},
                {"webhook", {{"url", "http://cp/api/git/webhooks/new"}, {"secret", "s3cr3t-value-0123456789"}}}},
            201);
        open();
        QTRY_COMPARE(loads(), 1);
        test::button(screen, "Add repository")->click();
        QDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = shownDialogNamed("repositoryDialog")));
        // The surrounding spaces are expected to be trimmed, so the request body carries the name
        // "new".
        test::field(dialog, "Name")->edit()->setText("  new  ");
        test::field(dialog, "HTTPS clone URL")->edit()->setText("https://git.example/new.git");
        // A token of spaces counts as blank, so the body must have no token key at all.
        test::field(dialog, "Access token (for private repositories)")->edit()->setText("   ");
        test::button(dialog, "Add")->click();
        QDialog* hook = nullptr;
        QTRY_VERIFY((hook = shownDialogNamed("webhookDialog")));
        const FakeJson body = fake->requestsTo("POST", "/api/git-repositories").constLast().json();
        QVERIFY(!body.contains("token"));
        QCOMPARE(body["name"], "new");
        // A freshly created webhook is shown without the rotate button.
        QVERIFY(!test::button(hook, "Rotate secret"));
        // The secret shows nowhere as text, yet Copy copies it whole.
        for (const QString& text : test::visibleTexts(hook))
            QVERIFY2(!text.contains("s3cr3t"), qPrintable(text));
        for (QWidget* w : hook->findChildren<QWidget*>()) {
            QVERIFY(!w->toolTip().contains("s3cr3t"));
            QVERIFY(!w->accessibleName().contains("s3cr3t"));
        }
        // Only the copySecret button exposes it, and it places the whole secret on the clipboard.
        hook->findChild<QToolButton*>("copySecret")->click();
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("s3cr3t-value-0123456789"));
        // The list is not reloaded while the webhook dialog is open; Done triggers the reload, and
        // adding reports no change.
        QCOMPARE(loads(), 1);
        test::button(hook, "Done")->click();
        QTRY_COMPARE(loads(), 2);
        QCOMPARE(changes, 0);
    }

    void webhookRotation()
    {
        fake->onJson("GET", "/api/git-repositories/{id}/webhook", {{"url", "http://cp/hook"}, {"secret", "first"}});
        fake->onJson(
            "POST", "/api/git-repositories/{id}/webhook/rotate", {{"url", "http://cp/hook"}, {"secret", "second"}});
        open();
        // The import button showing up is taken as the sign that the cards are drawn.
        QTRY_VERIFY(test::button(screen, "Import Compose file"));
        QToolButton* more = nullptr;
        // This keeps the first "More actions" button found, and the first action of its menu is
        // the one expected to open the webhook dialog.
        for (QToolButton* b : screen->findChildren<QToolButton*>())
            if (b->toolTip() == "More actions" && !more)
                more = b;
        more->menu()->actions().first()->trigger();
        QDialog* hook = nullptr;
        QTRY_VERIFY((hook = shownDialogNamed("webhookDialog")));
        test::button(hook, "Rotate secret")->click();
        QTRY_COMPARE(fake->countOf("POST", "/api/git-repositories/{id}/webhook/rotate"), 1);
        // After rotation the dialog shows again without the rotate button, and Copy now yields the
        // new secret.
        QTRY_VERIFY((hook = shownDialogNamed("webhookDialog")) && !test::button(hook, "Rotate secret"));
        hook->findChild<QToolButton*>("copySecret")->click();
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("second"));
        test::button(hook, "Done")->click();
    }

    // An import reports the new file to the page so that its Compose files tab reloads.
    void importReportsChange()
    {
        // Refs offer one branch, the file preview parses as valid, and the import answers with
        // file f9.
        fake->onJson("GET", "/api/git-repositories/{id}/refs",
            {{"branches", FakeJson::array({{{"name", "main"}, {"commit", "abcdef0123"}}})},
                {"tags", FakeJson::array()}});
        fake->onJson("GET", "/api/git-repositories/{id}/file",
            {{"commit", "abcdef0123"}, {"content", "services:\n  web: {}\n"},
                {"parse", {{"valid", true}, {"errors", FakeJson::array()}, {"serviceNames", {"web"}}}}});
        fake->onJson(
            "POST", "/api/git-repositories/{id}/import", composeFile("f9", "shop", "deploy/compose.yaml"), 201);
        open();
        QTRY_VERIFY(test::button(screen, "Import Compose file"));
        test::button(screen, "Import Compose file")->click();
        ImportFromGitDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = shownDialog<ImportFromGitDialog>()));
        // Import stays disabled until a preview succeeds.
        test::button(dialog, "Preview")->click();
        QTRY_VERIFY(test::button(dialog, "Import")->isEnabled());
        test::button(dialog, "Import")->click();
        // The short commit in the snack is the imported file's gitCommit (0123456), not the commit
        // that the preview returned.
        QTRY_COMPARE(snack(), QString("Imported file-f9 from main @ 0123456."));
        // An import both reports a change and reloads the list.
        QTRY_COMPARE(changes, 1);
        QTRY_COMPARE(loads(), 2);
    }
};

} // namespace tst_git_repositories

VORNICK_TEST_MAIN(tst_git_repositories, TestGitRepositories)
#include "tst_git_repositories.moc"
