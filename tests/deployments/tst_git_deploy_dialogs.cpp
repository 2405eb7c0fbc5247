/*
 * Tests the deploy-from-repository and import-from-git dialogs against a fake control plane that
 * init restarts for every test function. init registers refs, servers, file preview, compose
 * generation and deployment routes; a test that needs another answer registers its own route
 * before building a dialog, and cleanup tears the fake down. The static parsers, parseEnv and
 * defaultName, are checked row by row without any dialog. The other tests click through the
 * dialogs, then check the requests the fake recorded along with the text, enablement and focus the
 * dialogs show.
 */
#include "api/api_client.h"
#include "features/deployments/deploy_from_repository_dialog.h"
#include "features/deployments/git_repositories_screen.h"
#include "features/deployments/import_from_git_dialog.h"
#include "screen_test.h"
#include "test_main.h"
#include "test_support.h"
#include "theme/app_theme.h"
#include "widgets/field_checks.h"
#include "widgets/snack_bar.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace tst_git_deploy_dialogs {

namespace {

using Env = QList<std::pair<QString, QString>>;

GitRepository repo(const char* defaultBranch = "main")
{
    // Repository r1 is built with a chosen default branch. This lets importNeedsPreviewAndName
    // pass "main" while the refs list lacks it.
    return GitRepository::fromJson(
        {{"id", "r1"}, {"name", "shop"}, {"provider", "github"}, {"url", "https://git.example/shop.git"},
            {"hasToken", false}, {"defaultBranch", defaultBranch}, {"createdAt", "2026-12-01T10:00:00Z"}});
}

FakeJson refs(FakeJson branches, FakeJson tags = FakeJson::array())
{
    // Turns plain name lists into ref objects that share commit "abc". For example,
    // refs({"main","develop"},{"v1"}) gives two branches and one tag.
    FakeJson b = FakeJson::array(), t = FakeJson::array();
    for (const auto& n : branches)
        b.push_back({{"name", n}, {"commit", "abc"}});
    for (const auto& n : tags)
        t.push_back({{"name", n}, {"commit", "abc"}});
    return {{"branches", b}, {"tags", t}};
}

FakeJson composeFile(const char* name)
{
    // The compose file returned by generate-compose is tied to r1. Its name is what failure
    // messages repeat.
    return {{"id", "cf-9"}, {"name", name}, {"content", ""}, {"version", 1}, {"serviceNames", FakeJson::array()},
        {"createdAt", "2026-12-01T10:00:00Z"}, {"updatedAt", "2026-12-01T10:00:00Z"}, {"gitRepositoryId", "r1"},
        {"gitRef", "main"}, {"gitPath", ""}, {"gitCommit", "0123456789"}};
}

QString errorOf(QWidget* dialog)
{
    // Reads the dialog-wide error only while its label is visible. A hidden label with stale text
    // therefore reads as no error.
    auto* l = dialog->findChild<QLabel*>("dialogError");
    return l && l->isVisible() ? l->text() : QString();
}

QLineEdit* edit(QWidget* dialog, const QString& name)
{
    // Fields are found by accessible name rather than object name. The result is null when no line
    // edit has that name.
    for (QLineEdit* e : dialog->findChildren<QLineEdit*>())
        if (e->accessibleName() == name)
            return e;
    return nullptr;
}

} // namespace

class TestGitDeployDialogs : public test::ScreenTest {
    Q_OBJECT

    // A deploy dialog with its choices loaded and, unless told otherwise, a ref and a server chosen.
    DeployFromRepositoryDialog* deployDialog(bool choose = true)
    {
        // The dialog starts loading refs and servers as soon as it is shown.
        auto* d = new DeployFromRepositoryDialog(client, repo());
        d->show();
        const auto combos = d->findChildren<QComboBox*>();
        // The QTRY macro sits inside a void lambda because it returns on failure, which this
        // pointer-returning method cannot. The second combo reaching one entry matches the single
        // server in init.
        [&] { QTRY_COMPARE(combos.at(1)->count(), 1); }();
        if (choose) {
            // Both combos start unselected, so choices are made explicitly. Passing false leaves
            // them empty for the nothing-chosen case.
            combos.at(0)->setCurrentIndex(0);
            combos.at(1)->setCurrentIndex(0);
        }
        return d;
    }

private slots:
    void initTestCase() { AppTheme::apply(); }
    void init()
    {
        // Each test gets a fresh fake, so a route one test overrides never leaks into the next.
        startFake();
        fake->onJson("GET", "/api/git-repositories/{id}/refs", refs({"main", "develop"}, {"v1"}));
        fake->onJson("GET", "/api/servers",
            FakeJson::array(
                {{{"id", "s1"}, {"name", "edge-01"}, {"hostname", "edge"}, {"os", "linux"}, {"arch", "amd64"},
                    {"agentVersion", "1"}, {"status", "online"}, {"createdAt", "2026-12-01T10:00:00Z"}}}));
        fake->onJson("GET", "/api/git-repositories/{id}/file",
            {{"commit", "abcdef0123"}, {"content", "FROM x\n"},
                {"parse", {{"valid", true}, {"errors", FakeJson::array()}}}});
        fake->onJson("POST", "/api/git-repositories/{id}/generate-compose", composeFile("shop-generated"), 201);
        fake->onJson("POST", "/api/deployments", {{"deploymentId", "dep-7"}, {"status", "deploying"}}, 202);
    }
    void cleanup() { tearDown(); }

    void parseEnv_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Env>("env");
        QTest::addColumn<QString>("error");
        // These rows fix the rules: a line splits at its first "=", the key is trimmed but the
        // value keeps its spaces, and blank and "#" lines are skipped. A repeated key keeps its
        // first place but takes its last value: "A=1, B=2, A=3" gives A=3, then B=2.
        QTest::newRow("blank after =") << "A= x" << Env{{"A", " x"}} << "";
        QTest::newRow("empty value") << "A=" << Env{{"A", ""}} << "";
        QTest::newRow("starts with =") << "=x" << Env{} << "Environment entries must use KEY=value.";
        QTest::newRow("no =") << "x" << Env{} << "Environment entries must use KEY=value.";
        QTest::newRow("digit first") << "1A=x" << Env{} << "Invalid environment variable name: 1A";
        QTest::newRow("hyphen") << "A-B=x" << Env{} << "Invalid environment variable name: A-B";
        QTest::newRow("comment and blanks") << "  # c\n\n   \n B = 1" << Env{{"B", " 1"}} << "";
        QTest::newRow("later = in value") << "A=b=c" << Env{{"A", "b=c"}} << "";
        QTest::newRow("repeated key") << "A=1\nB=2\nA=3" << Env{{"A", "3"}, {"B", "2"}} << "";
    }
    void parseEnv()
    {
        QFETCH(QString, text);
        QFETCH(QString, error);
        try {
            // parseEnv either returns entries or throws EnvFormatError. A row expecting an error
            // fails if parsing returns. A row expecting none fails in the catch, because its empty
            // message cannot match.
            const Env env = DeployFromRepositoryDialog::parseEnv(text);
            QVERIFY2(error.isEmpty(), "expected a format error");
            QTEST(env, "env");
        } catch (const EnvFormatError& e) {
            QCOMPARE(e.message, error);
        }
    }

    void validation_data()
    {
        QTest::addColumn<QString>("port");
        QTest::addColumn<bool>("choose");
        QTest::addColumn<bool>("sent");
        // Only whole numbers from 1 to 65535 pass. With nothing chosen, even a valid port is
        // refused.
        QTest::newRow("0") << "0" << true << false;
        QTest::newRow("1") << "1" << true << true;
        QTest::newRow("65535") << "65535" << true << true;
        QTest::newRow("65536") << "65536" << true << false;
        QTest::newRow("-1") << "-1" << true << false;
        QTest::newRow("80.5") << "80.5" << true << false;
        QTest::newRow("80, nothing chosen") << "80" << false << false;
    }
    void validation()
    {
        QFETCH(QString, port);
        QFETCH(bool, choose);
        QFETCH(bool, sent);
        auto* d = deployDialog(choose);
        edit(d, "Container and host port")->setText(port);
        test::button(d, "Deploy")->click();
        if (sent) {
            // When sent, the deployment is posted once. The generate-compose body carries the port
            // as a number, not as text.
            QTRY_COMPARE(fake->countOf("POST", "/api/deployments"), 1);
            QCOMPARE(fake->requestsTo("POST", "/api/git-repositories/{id}/generate-compose").constLast().json()["port"],
                port.toInt());
        } else {
            // Said at the first field that wants it: the branch when nothing is chosen, else the port.
            const QString wanting
                = choose ? QStringLiteral("Container and host port") : QStringLiteral("Branch or tag");
            QWidget* field = nullptr;
            // The last field with that accessible name that carries a field message wins.
            for (QWidget* w : d->findChildren<QWidget*>())
                if (w->accessibleName() == wanting && FieldMessage::of(w))
                    field = w;
            QVERIFY(field);
            // The same message covers every missing or invalid piece, so the rows differ only in
            // which field shows it.
            QCOMPARE(
                FieldMessage::of(field)->message(), QString("Name, branch, server, and a valid port are required."));
            QCOMPARE(errorOf(d), QString());
            // Validation stops before any request, so after settling not even the Dockerfile has
            // been fetched.
            QVERIFY(test::settle(client));
            QCOMPARE(fake->countOf("GET", "/api/git-repositories/{id}/file"), 0);
        }
        delete d;
    }

    void dockerfilePath_data()
    {
        QTest::addColumn<QString>("context");
        QTest::addColumn<QString>("path");
        // "." and an empty context both mean the repository root, so the Dockerfile is looked up
        // as "Dockerfile". Any other context is joined with a slash, for example "sub/Dockerfile".
        QTest::newRow(".") << "."
                           << "Dockerfile";
        QTest::newRow("empty") << ""
                               << "Dockerfile";
        QTest::newRow("sub") << "sub"
                             << "sub/Dockerfile";
    }
    void dockerfilePath()
    {
        QFETCH(QString, context);
        QFETCH(QString, path);
        auto* d = deployDialog();
        edit(d, "Build context in repository")->setText(context);
        test::button(d, "Deploy")->click();
        QTRY_COMPARE(fake->countOf("GET", "/api/git-repositories/{id}/file"), 1);
        QCOMPARE(fake->requestsTo("GET", "/api/git-repositories/{id}/file").constLast().queryValue("path"), path);
        // A successful deploy hides the dialog. The deployment id it then exposes is the one the
        // fake answered.
        QTRY_VERIFY(!d->isVisible());
        QCOMPARE(d->deploymentId(), QString("dep-7"));
        delete d;
    }

    // A deployment refused after the file was generated names that file; nothing was deployed.
    void failureNamesCreatedFile()
    {
        // This replaces init's deployment route, so compose generation still succeeds but the
        // deployment is refused.
        fake->onJson("POST", "/api/deployments", {{"error", "outside the window"}}, 409);
        auto* d = deployDialog();
        edit(d, "Deployment name")->setText("  shop-prod  ");
        test::button(d, "Deploy")->click();
        // The message joins the API error with the generated file's name from the generate-compose
        // answer. This lets the user deploy that file from the Compose tab.
        QTRY_COMPARE(errorOf(d),
            QString("Deployment failed: ApiException(409): outside the window. Compose file \"shop-generated\" was "
                    "created and can be deployed from the Compose tab."));
        // The surrounding spaces typed into the name are trimmed before being sent.
        QCOMPARE(fake->requestsTo("POST", "/api/git-repositories/{id}/generate-compose").constLast().json()["name"],
            "shop-prod");
        // Deploy is enabled again after the refusal, so the user can retry without reopening the
        // dialog.
        QVERIFY(test::button(d, "Deploy")->isEnabled());
        delete d;
    }

    // An answer without a deployment id still counts as created; the page says so without an id.
    void outcomeWithoutIdIsAnnounced()
    {
        // A 202 without a deploymentId must still be treated as a created deployment.
        fake->onJson("POST", "/api/deployments", {{"status", "pending_approval"}}, 202);
        fake->onJson("GET", "/api/git-repositories",
            FakeJson::array({{{"id", "r1"}, {"name", "shop"}, {"provider", "github"}, {"url", "u"}, {"hasToken", false},
                {"createdAt", "2026-12-01T10:00:00Z"}}}));
        fake->onJson("GET", "/api/compose-files", FakeJson::array());
        int changes = 0;
        // The callback counts how often the screen reports a change. One deploy must report
        // exactly once.
        GitRepositoriesScreen screen(client, true, [&changes] { ++changes; });
        screen.resize(1024, 700);
        screen.show();
        QTRY_VERIFY(test::button(&screen, "Deploy from repository"));
        test::button(&screen, "Deploy from repository")->click();
        DeployFromRepositoryDialog* d = nullptr;
        QTRY_VERIFY((d = screen.window()->findChild<DeployFromRepositoryDialog*>()));
        const auto combos = d->findChildren<QComboBox*>();
        QTRY_COMPARE(combos.at(1)->count(), 1);
        // Opened from the screen, the first combo starts with nothing selected.
        QCOMPARE(combos.at(0)->currentIndex(), -1);
        combos.at(0)->setCurrentIndex(0);
        combos.at(1)->setCurrentIndex(0);
        test::button(d, "Deploy")->click();
        QTRY_VERIFY(SnackBar::current(&screen));
        QCOMPARE(SnackBar::current(&screen)->text(), QString("Deployment created. Build progress is in its logs."));
        QTRY_COMPARE(changes, 1);
    }

    void importDefaultName_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("name");
        // The default name is the file's parent folder. A file at the root takes the repository
        // name instead. "/x" has an empty parent and gives an empty name.
        QTest::newRow("folder") << "deploy/compose.yaml"
                                << "deploy";
        QTest::newRow("file alone") << "compose.yaml"
                                    << "shop";
        QTest::newRow("leading slash") << "/x"
                                       << "";
    }
    void importDefaultName()
    {
        QFETCH(QString, path);
        QFETCH(QString, name);
        QCOMPARE(ImportFromGitDialog::defaultName(path, "shop"), name);
    }

    // A default branch missing from the refs gives way to the first one; Import needs a valid
    // preview and a name, and a changed path drops the preview.
    void importNeedsPreviewAndName()
    {
        fake->onJson("GET", "/api/git-repositories/{id}/refs", refs({"develop", "release"}, {"v1"}));
        ImportFromGitDialog d(client, repo("main"));
        d.show();
        // "main" is missing from these refs, so the dialog falls back to the first branch,
        // "develop".
        QTRY_COMPARE(d.ref(), QString("develop"));
        QAbstractButton* import = test::button(&d, "Import");
        QVERIFY(!import->isEnabled());
        edit(&d, "Path to the Compose file")->setText("/x");
        test::button(&d, "Preview")->click();
        QTRY_COMPARE(fake->countOf("GET", "/api/git-repositories/{id}/file"), 1);
        // The preview is fetched at the chosen ref, not at the repository's default branch.
        QCOMPARE(fake->lastTo("GET", "/api/git-repositories/{id}/file").queryValue("ref"), QString("develop"));
        // The commit is shown shortened to seven characters: "abcdef0123" becomes "abcdef0".
        QTRY_VERIFY(test::showsText(&d, "Commit abcdef0 • valid Compose file"));
        QVERIFY(!import->isEnabled());
        edit(&d, "Name for the imported Compose file")->setText("web");
        QVERIFY(import->isEnabled());
        // Any edit to the path drops the preview, so Import turns off even with a name present.
        QTest::keyClicks(edit(&d, "Path to the Compose file"), "y");
        QVERIFY(!import->isEnabled());

        // An invalid parse result lists each error and warning as a bullet. Import stays off until
        // a valid preview loads.
        fake->onJson("GET", "/api/git-repositories/{id}/file",
            {{"commit", "abcdef0123"}, {"content", "x"},
                {"parse", {{"valid", false}, {"errors", {"services missing"}}, {"warnings", {"old syntax"}}}}});
        test::button(&d, "Preview")->click();
        QTRY_VERIFY(test::showsText(&d, "• services missing"));
        QVERIFY(test::showsText(&d, "• old syntax"));
        QVERIFY(!import->isEnabled());
    }

    // "Preview" clicked with the mouse turns off while the preview loads: the focus waits on the path beside
    // it, not on "Cancel" (where Return would throw the path, the preview and the name away), and comes
    // back to "Preview" once the preview is shown.
    void previewKeepsTheFocusOffCancel()
    {
        // The file answer is held back, so the dialog can be observed while the preview is still
        // loading.
        auto held = fake->defer("GET", "/api/git-repositories/{id}/file");
        QWidget window;
        window.resize(1024, 700);
        window.show();
        auto* d = new ImportFromGitDialog(client, repo("main"), &window);
        // Deleted on close, so the rejection at the end frees the dialog along with the window.
        d->setAttribute(Qt::WA_DeleteOnClose);
        d->show();
        // Focus checks need an active window, so the test waits for activation first.
        QVERIFY(QTest::qWaitForWindowActive(d));
        QTRY_COMPARE(d->ref(), QString("main"));
        QAbstractButton* preview = test::button(d, "Preview");
        QTest::mouseClick(preview, Qt::LeftButton);
        QTRY_VERIFY(held->pending());
        // While the request is held, Preview is disabled and the focus sits on the path field.
        QCOMPARE(QApplication::focusWidget(), edit(d, "Path to the Compose file"));
        held->release(HttpResponse::json(200,
            {{"commit", "abcdef0123"}, {"content", "FROM x\n"},
                {"parse", {{"valid", true}, {"errors", FakeJson::array()}}}}));
        QTRY_VERIFY(test::showsText(d, "Commit abcdef0 • valid Compose file"));
        // Focus returns to Preview only once the released answer has been shown.
        QTRY_COMPARE(QApplication::focusWidget(), preview);
        d->reject();
    }
};

} // namespace tst_git_deploy_dialogs

VORNICK_TEST_MAIN(tst_git_deploy_dialogs, TestGitDeployDialogs)
#include "tst_git_deploy_dialogs.moc"
