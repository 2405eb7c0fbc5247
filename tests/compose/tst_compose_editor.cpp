/*
 * Tests ComposeEditorScreen, which edits a Compose file as YAML text or in a visual editor,
 * against a fake server reached through the ScreenTest fixture's client. init() starts the fake
 * and scripts default answers for create, update, render and parse. Each slot opens the screen
 * with open(), which pushes it onto the navigator, and awaits the result it pops with through
 * pushed. Switching to visual parses the text and may ask about comments or hidden settings.
 * Switching back or saving renders the visual state unless nothing changed there, and leaving
 * after an edit asks before discarding. The static helpers extractErrors and hasYamlComments are
 * tested directly from data tables.
 */
#include "api/api_client.h"
#include "api/api_exception.h"
#include "api/run_detached.h"
#include "features/compose/compose_editor_screen.h"
#include "features/compose/compose_visual_editor.h"
#include "features/shell/app_shell.h"
#include "screen_test.h"
#include "test_support.h"
#include "theme/app_theme.h"
#include "widgets/confirm_dialog.h"
#include "widgets/page_navigator.h"
#include "widgets/segmented_buttons.h"
#include "widgets/snack_bar.h"
#include "widgets/text_field.h"

#include "test_main.h"
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

namespace tst_compose_editor {

namespace {

// Starts with a blank line, holds a whole-line comment and ends in two newlines. Byte-for-byte
// comparisons against it therefore catch any re-rendering, and its comment makes every switch to
// visual ask first.
const QString shopYaml = "\n# the shop\nservices:\n  web:\n    image: nginx:1.25\n    build: ./web\n\n";

// The server's JSON for a stored file with id cf-1. The content defaults to shopYaml, so opening
// it shows exactly that text.
FakeJson fileJson(const QString& name = "shop", const QString& content = shopYaml)
{
    return {{"id", "cf-1"}, {"name", name.toStdString()}, {"content", content.toStdString()}, {"version", 2},
        {"serviceNames", {"web"}}, {"createdAt", "2026-10-01T10:00:00Z"}, {"updatedAt", "2026-12-01T10:00:00Z"}};
}

// The parse endpoint's answer. The valid and visualEditable flags decide whether the switch to
// visual is refused, asks or goes through. The one service, web, carries the image the visual
// editor shows.
FakeJson parsed(bool valid, bool editable, FakeJson errors = FakeJson::array(), FakeJson warnings = FakeJson::array())
{
    return {{"valid", valid}, {"errors", errors}, {"serviceNames", {"web"}}, {"visualEditable", editable},
        {"services", FakeJson::array({{{"name", "web"}, {"image", "nginx:1.25"}}})}, {"warnings", warnings}};
}

using test::snack;

QStringList errorsOf(std::exception_ptr e)
{
    return ComposeEditorScreen::extractErrors(e);
}

} // namespace

class TestComposeEditor : public test::ScreenTest {
    Q_OBJECT

    ComposeEditorScreen* screen = nullptr;

    // An existing file opens in YAML mode and a new one in visual mode, as opensNewAndExisting
    // checks. Waiting for visibility makes sure the page is shown before the slot acts on it.
    void open(bool existing, const QString& content = shopYaml)
    {
        std::optional<ComposeFile> file;
        if (existing)
            file = ComposeFile::fromJson(fileJson("shop", content));
        screen = new ComposeEditorScreen(client, file);
        push(screen, {1000, 800});
        QTRY_VERIFY(screen->isVisible());
    }
    // Returns the first label visible within the screen whose text starts with prefix. Warnings
    // and errors are shown as bullet lines joined by newlines, so a prefix of the first bullet
    // finds the whole list.
    QLabel* shownLabel(const QString& prefix)
    {
        for (QLabel* l : screen->findChildren<QLabel*>())
            if (l->isVisibleTo(screen) && l->text().startsWith(prefix))
                return l;
        return nullptr;
    }
    // Empty while the label is hidden, so QTRY_COMPARE waits until an error is actually shown.
    QString saveError()
    {
        auto* l = screen->findChild<QLabel*>("saveError");
        return l && l->isVisibleTo(screen) ? l->text() : QString();
    }
    void chooseMode(const QString& value) { screen->modeControl()->button(value)->click(); }
    // Switches the commented shop file to visual mode, answering the question about its comments.
    void enterVisualAnyway()
    {
        chooseMode("visual");
        // With the default parse answer the shop file is editable but has comments, so a question
        // always comes up.
        QTRY_VERIFY(test::shown<ConfirmDialog>(screen));
        test::button(test::shown<ConfirmDialog>(screen), "Switch anyway")->click();
        QTRY_COMPARE(screen->mode(), ComposeEditorScreen::Mode::Visual);
    }

private slots:
    // The theme is applied once for all slots.
    void initTestCase() { AppTheme::apply(); }
    // Each slot gets a new fake whose defaults accept everything: create answers 201, and parse
    // reports valid and visually editable.
    void init()
    {
        startFake();
        fake->onJson("POST", "/api/compose-files", fileJson(), 201);
        fake->onJson("PATCH", "/api/compose-files/cf-1", fileJson());
        fake->onJson("POST", "/api/compose-files/render", {{"content", "services:\n  web:\n    image: rendered\n"}});
        fake->onJson("POST", "/api/compose-files/parse", parsed(true, true));
    }
    void cleanup() { tearDown(); }

    void opensNewAndExisting()
    {
        // A new file starts in visual mode with an empty name and empty YAML.
        open(false);
        QVERIFY(test::showsText(navigator, "New Compose file"));
        QCOMPARE(screen->mode(), ComposeEditorScreen::Mode::Visual);
        QCOMPARE(screen->visualEditor()->currentServices().value(0).name, QString("web"));
        QCOMPARE(screen->nameEdit()->text(), QString());
        QCOMPARE(screen->yamlEdit()->toPlainText(), QString());
        // Resets the fake and the navigator by hand, so the second screen starts as fresh as a new
        // slot.
        cleanup();
        init();
        open(true);
        QVERIFY(test::showsText(navigator, "Edit shop"));
        QCOMPARE(screen->mode(), ComposeEditorScreen::Mode::Yaml);
        QCOMPARE(screen->yamlEdit()->toPlainText(), shopYaml);
        QCOMPARE(screen->nameEdit()->text(), QString("shop"));
    }

    void extractErrors_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("lines");
        // Rows: an API error with an errors list yields each entry; a body that is not JSON yields
        // the whole text; JSON without a list yields its raw text; a network failure yields its
        // message.
        QTest::newRow("errors list") << "api"
                                     << R"({"errors":["line 3: bad indent","no image"]})"
                                     << QStringList{"line 3: bad indent", "no image"};
        QTest::newRow("not JSON") << "api"
                                  << "upstream timed out" << QStringList{"upstream timed out"};
        QTest::newRow("object without a list") << "api"
                                               << R"({"error":"nope"})" << QStringList{R"({"error":"nope"})"};
        QTest::newRow("network") << "network"
                                 << "Connection refused" << QStringList{"Connection refused"};
    }
    void extractErrors()
    {
        QFETCH(QString, kind);
        QFETCH(QString, text);
        // The same text goes into an ApiException with status 400 or into a NetworkException,
        // depending on the row's kind.
        const std::exception_ptr e = kind == "api" ? std::make_exception_ptr(ApiException(400, text))
                                                   : std::make_exception_ptr(NetworkException(text));
        // Compares with the row's lines column.
        QTEST(errorsOf(e), "lines");
    }

    // A blank name sends nothing, not even the render of visual mode.
    void blankNameSendsNothing_data()
    {
        QTest::addColumn<bool>("existing");
        QTest::newRow("visual") << false;
        QTest::newRow("yaml") << true;
    }
    void blankNameSendsNothing()
    {
        QFETCH(bool, existing);
        open(existing);
        // A name of spaces only counts as blank.
        screen->nameEdit()->setText("   ");
        screen->saveButton()->click();
        QTRY_COMPARE(saveError(), QString("Name is required."));
        // Not a single request, so visual mode did not render before checking the name either.
        QCOMPARE(fake->requests.size(), 0);
    }

    // YAML is sent as typed; a refusal lists its errors on the red line; success pops with true.
    void savesYamlAsTyped()
    {
        // A 422 refusal whose errors list is shown as lines on the save error label.
        fake->on("PATCH", "/api/compose-files/cf-1",
            HttpResponse::text(422, R"({"errors":["services.web: image missing","port 70000 out of range"]})"));
        open(true);
        // Surrounding spaces are trimmed before sending, as the body checked below shows with
        // "shop-2".
        screen->nameEdit()->setText("  shop-2 ");
        screen->saveButton()->click();
        QTRY_COMPARE(saveError(), QString("services.web: image missing\nport 70000 out of range"));
        // The saving state ends after a refusal, so the next click can save again.
        QVERIFY(!screen->isSaving());
        // Rescripts success, so the second click stores the file.
        fake->onJson("PATCH", "/api/compose-files/cf-1", fileJson());
        screen->saveButton()->click();
        QCOMPARE(test::await(std::move(*pushed)), QVariant(true));
        const FakeJson body = FakeJson::parse(fake->last().body.toStdString());
        QCOMPARE(QString::fromStdString(body["name"]), QString("shop-2"));
        QCOMPARE(QString::fromStdString(body["content"]), shopYaml);
        // Saving in YAML mode sends the text as typed and never renders.
        QCOMPARE(fake->countOf("POST", "/api/compose-files/render"), 0);
    }

    void validateShowsWarningsAndErrors()
    {
        open(true);
        fake->onJson("POST", "/api/compose-files/parse", parsed(true, true, {}, {"build is ignored", "x is unknown"}));
        test::button(screen, "Validate")->click();
        // The snack bar counts the two warnings from the parse answer.
        QTRY_COMPARE(snack(screen), QString("YAML is valid, with 2 warning(s)."));
        QVERIFY(shownLabel("• build is ignored"));
        QCOMPARE(shownLabel("• build is ignored")->text(), QString("• build is ignored\n• x is unknown"));
        // A refusal lists its errors under the warnings and leaves the warnings as they were.
        fake->on("POST", "/api/compose-files/parse", HttpResponse::text(400, R"({"errors":["a","b"]})"));
        test::button(screen, "Validate")->click();
        QTRY_VERIFY(shownLabel("• a"));
        QCOMPARE(shownLabel("• a")->text(), QString("• a\n• b"));
        // Warnings stay until the next answered Validate, also across a switch and back.
        QVERIFY(shownLabel("• build is ignored"));
        // A valid answer again, so that the switch below goes through.
        fake->onJson("POST", "/api/compose-files/parse", parsed(true, true));
        enterVisualAnyway();
        chooseMode("yaml");
        QTRY_COMPARE(screen->mode(), ComposeEditorScreen::Mode::Yaml);
        QVERIFY(shownLabel("• build is ignored"));
        QVERIFY(!shownLabel("• a"));
    }

    // Switching to visual: refused, invalid, or not visually editable and declined keep YAML mode
    // and its text; accepted switches.
    void switchToVisual_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("dialogAnswer");
        QTest::addColumn<bool>("visual");
        QTest::addColumn<QString>("errorLine");
        // Rows: a 400 refusal; a 200 answer that is invalid; a valid but hidden file whose
        // question is answered with Stay, dismissed, or answered with Switch anyway. Only the last
        // row ends in visual mode.
        QTest::newRow("refused") << 400 << QByteArray(R"({"errors":["tab at line 2"]})") << "" << false
                                 << "• tab at line 2";
        QTest::newRow("invalid") << 200 << QByteArray(parsed(false, false, {"no image"}).dump().c_str()) << "" << false
                                 << "• no image";
        // Valid but not visually editable, which makes the switch ask.
        const QByteArray hidden = parsed(true, false).dump().c_str();
        QTest::newRow("stay in YAML") << 200 << hidden << "Stay in YAML" << false << "";
        QTest::newRow("dismissed") << 200 << hidden << "dismiss" << false << "";
        QTest::newRow("switch anyway") << 200 << hidden << "Switch anyway" << true << "";
    }
    void switchToVisual()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, answer);
        QFETCH(QString, dialogAnswer);
        fake->on("POST", "/api/compose-files/parse", HttpResponse::text(status, answer, "application/json"));
        open(true);
        chooseMode("visual");
        if (!dialogAnswer.isEmpty()) {
            QTRY_VERIFY(test::shown<ConfirmDialog>(screen));
            QCOMPARE(test::shown<ConfirmDialog>(screen)->windowTitle(),
                QString("Some settings aren't shown in Visual mode"));
            if (dialogAnswer == "dismiss")
                test::shown<ConfirmDialog>(screen)->reject();
            else
                test::button(test::shown<ConfirmDialog>(screen), dialogAnswer)->click();
        }
        QFETCH(bool, visual);
        // Waits until the parse and any question are over before the outcome is checked.
        QTRY_VERIFY(!screen->isBusy() && !test::shown<ConfirmDialog>(screen));
        QTRY_COMPARE(screen->mode() == ComposeEditorScreen::Mode::Visual, visual);
        QCOMPARE(screen->modeControl()->value(), QString(visual ? "visual" : "yaml"));
        // No row may change the YAML text, not even the one that switches.
        QCOMPARE(screen->yamlEdit()->toPlainText(), shopYaml);
        QFETCH(QString, errorLine);
        if (!errorLine.isEmpty())
            QVERIFY2(shownLabel(errorLine), qPrintable(test::visibleTexts(screen).join(" / ")));
        // The visual editor takes the image from the parse answer.
        if (visual)
            QCOMPARE(screen->visualEditor()->currentServices().value(0).image, QString("nginx:1.25"));
    }

    // The visual editor renders the file anew after a change, without its comments: a file that has
    // any says so before the switch, alone or with the settings the editor cannot show. Staying in
    // YAML keeps the text.
    void commentsAreToldBeforeTheSwitch_data()
    {
        QTest::addColumn<bool>("editable");
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("mentionsComments");
        // The same service without comments.
        const QString plain = "services:\n  web:\n    image: nginx:1.25\n";
        const QString hiddenTitle = "Some settings aren't shown in Visual mode";
        // An editable file asks only because of its comments; a hidden file uses the
        // hidden-settings title and mentions comments only when it has some.
        QTest::newRow("comments only") << true << shopYaml << "Comments aren't kept in Visual mode" << true;
        QTest::newRow("hidden settings and comments") << false << shopYaml << hiddenTitle << true;
        QTest::newRow("hidden settings only") << false << plain << hiddenTitle << false;
        // Editable and without comments, so the switch happens without any question.
        QTest::newRow("neither") << true << plain << "" << false;
    }
    void commentsAreToldBeforeTheSwitch()
    {
        QFETCH(bool, editable);
        QFETCH(QString, content);
        QFETCH(QString, title);
        QFETCH(bool, mentionsComments);
        fake->onJson("POST", "/api/compose-files/parse", parsed(true, editable));
        open(true, content);
        chooseMode("visual");
        if (title.isEmpty()) {
            QTRY_COMPARE(screen->mode(), ComposeEditorScreen::Mode::Visual);
            QVERIFY(!test::shown<ConfirmDialog>(screen));
            return;
        }
        QTRY_VERIFY(test::shown<ConfirmDialog>(screen));
        ConfirmDialog* question = test::shown<ConfirmDialog>(screen);
        QCOMPARE(question->windowTitle(), title);
        // Either wording counts as mentioning the comments.
        QCOMPARE(test::showsText(question, "Comments in the file are not kept", true)
                || test::showsText(question, "This file has comments.", true),
            mentionsComments);
        test::button(question, "Stay in YAML")->click();
        QTRY_VERIFY(!test::shown<ConfirmDialog>(screen));
        QCOMPARE(screen->mode(), ComposeEditorScreen::Mode::Yaml);
        QCOMPARE(screen->yamlEdit()->toPlainText(), content);
        // Staying in YAML does not mark the page as edited.
        QVERIFY(!screen->hasUnsavedEdits());
    }

    void yamlComments_data()
    {
        QTest::addColumn<QString>("yaml");
        QTest::addColumn<bool>("comments");
        // The rows expect a # to start a comment at the start of a line, after indentation or
        // after a value, quoted or not. They expect no comment inside a plain value, inside quotes
        // or a flow sequence, or in a block scalar's body.
        QTest::newRow("whole line") << "# the shop\nservices: {}\n" << true;
        QTest::newRow("indented line") << "services:\n  # web\n  web: {}\n" << true;
        QTest::newRow("after a value") << "    image: nginx # pinned\n" << true;
        QTest::newRow("after a quoted value") << "image: \"a#b\" # c\n" << true;
        QTest::newRow("after an apostrophe in a plain value") << "command: don't # yes\n" << true;
        // The block scalar ends at the less indented line, so the # after x counts.
        QTest::newRow("after a block scalar") << "command: >-\n  a # b\nimage: x # yes\n" << true;
        QTest::newRow("CRLF lines") << "# c\r\nservices: {}\r\n" << true;
        QTest::newRow("hash inside a plain value") << "url: http://x/#frag\n" << false;
        QTest::newRow("hash in double quotes") << "command: \"echo # not\"\n" << false;
        // A doubled apostrophe stays inside single quotes, so the # is still quoted.
        QTest::newRow("hash in single quotes") << "command: 'echo # it''s'\n" << false;
        QTest::newRow("hash in a flow sequence") << "ports: [\"80:80#\"]\n" << false;
        // A blank line inside a block scalar does not end it.
        QTest::newRow("hash in a block scalar") << "command: |\n  echo # not\n\n  ls\nimage: x\n" << false;
        // A block scalar inside a list item also hides its # lines.
        QTest::newRow("block scalar in a list") << "cmd:\n  - |\n    # text\n" << false;
        QTest::newRow("none") << "services:\n  web:\n    image: nginx\n" << false;
        QTest::newRow("empty") << "" << false;
    }
    void yamlComments()
    {
        QFETCH(QString, yaml);
        QFETCH(bool, comments);
        QCOMPARE(ComposeEditorScreen::hasYamlComments(yaml), comments);
    }

    // While the visual editor reported no change, switching back and saving keep the text byte for
    // byte (comments and all); after an edit, both render.
    void unchangedRoundTripKeepsTheText()
    {
        open(true);
        enterVisualAnyway();
        chooseMode("yaml");
        QTRY_COMPARE(screen->mode(), ComposeEditorScreen::Mode::Yaml);
        QCOMPARE(screen->yamlEdit()->toPlainText(), shopYaml);
        enterVisualAnyway();
        // An unchanged visual editor leaves the page unedited even after two switches.
        QVERIFY(!screen->hasUnsavedEdits());
        screen->saveButton()->click();
        QCOMPARE(test::await(std::move(*pushed)), QVariant(true));
        // No render; the file is saved with the original text, comments and blank lines included.
        QCOMPARE(fake->countOf("POST", "/api/compose-files/render"), 0);
        QCOMPARE(QString::fromStdString(FakeJson::parse(fake->last().body.toStdString())["content"]), shopYaml);
    }

    void editedVisualRendersAndRenderFailureStays()
    {
        open(true);
        enterVisualAnyway();
        // An edit in the visual editor means the next switch or save must render.
        test::field(screen->visualEditor(), "Image")->edit()->setText("nginx:1.27");
        fake->on(
            "POST", "/api/compose-files/render", HttpResponse::text(400, R"({"errors":["bad port","bad volume"]})"));
        chooseMode("yaml");
        // A render failure is shown as a snack bar, and the page stays in visual mode.
        QTRY_COMPARE(snack(screen), QString("bad port\nbad volume"));
        QCOMPARE(screen->mode(), ComposeEditorScreen::Mode::Visual);
        QTRY_VERIFY(!screen->isBusy());
        // Saving renders too; its refusal shows on the red line and keeps the page as it is.
        screen->saveButton()->click();
        // A save renders as well, and a refused render ends on the save error label.
        QTRY_COMPARE(saveError(), QString("bad port\nbad volume"));
        QTRY_VERIFY(!screen->isSaving());
        QCOMPARE(screen->mode(), ComposeEditorScreen::Mode::Visual);
        // No update reached the server, because the save stopped at the render.
        QCOMPARE(fake->countOf("PATCH", "/api/compose-files/{id}"), 0);
        fake->onJson("POST", "/api/compose-files/render", {{"content", "services:\n  web:\n    image: nginx:1.27\n"}});
        chooseMode("yaml");
        QTRY_COMPARE(screen->mode(), ComposeEditorScreen::Mode::Yaml);
        QCOMPARE(screen->yamlEdit()->toPlainText(), QString("services:\n  web:\n    image: nginx:1.27\n"));
        // The last request is the successful render, whose body carries the services with the
        // edited image.
        const FakeJson sent = FakeJson::parse(fake->last().body.toStdString());
        QCOMPARE(QString::fromStdString(sent["services"][0]["image"]), QString("nginx:1.27"));
    }

    // Two quick Saves in visual mode store one file.
    void quickSavesStoreOnce()
    {
        // Holding the render keeps the first save waiting, so the second click and the direct
        // save() start while it runs.
        auto render = fake->defer("POST", "/api/compose-files/render");
        open(false);
        screen->nameEdit()->setText("blog");
        screen->saveButton()->click();
        QTRY_VERIFY(render->pending());
        screen->saveButton()->click();
        // runDetached starts the screen's save without awaiting it, as a third attempt.
        runDetached(screen->save());
        render->release(HttpResponse::json(200, {{"content", "services:\n  web:\n    image: \"\"\n"}}));
        QCOMPARE(test::await(std::move(*pushed)), QVariant(true));
        // One render and one create for three attempts.
        QCOMPARE(fake->countOf("POST", "/api/compose-files/render"), 1);
        QCOMPARE(fake->countOf("POST", "/api/compose-files"), 1);
    }

    // Leaving asks only after an edit: Cancel stays, Discard leaves without a result.
    void leavingAsksAfterAnEdit_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("how");
        // Rows pair the kind of edit with the way of leaving: the back button, Esc, Alt+Left, or a
        // module switch through mayLeaveAll.
        QTest::newRow("unchanged, back") << ""
                                         << "back";
        QTest::newRow("name, back") << "name"
                                    << "back";
        QTest::newRow("text, Esc") << "text"
                                   << "esc";
        QTest::newRow("visual, Alt+Left") << "visual"
                                          << "altleft";
        QTest::newRow("name, module switch") << "name"
                                             << "module";
    }
    void leavingAsksAfterAnEdit()
    {
        QFETCH(QString, edit);
        QFETCH(QString, how);
        // Only the text row opens the existing file in YAML mode. The other rows start a new file
        // in visual mode, where the Image field exists.
        open(edit == "text");
        if (edit == "name")
            QTest::keyClicks(screen->nameEdit(), "x");
        else if (edit == "text")
            QTest::keyClicks(screen->yamlEdit(), "#");
        else if (edit == "visual")
            QTest::keyClicks(test::field(screen->visualEditor(), "Image")->edit(), "n");
        // Esc and Alt+Left are shortcuts of the navigator's window.
        navigator->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(navigator));
        // Filled only in the module row, where the navigator is asked whether every page may
        // leave.
        std::optional<QCoro::Task<bool>> switching;
        const auto leave = [&] {
            // Focus in the name field lets the keys reach the window's shortcuts.
            screen->nameEdit()->setFocus();
            if (how == "back") {
                // The back button is found by its tooltip.
                QToolButton* back = nullptr;
                for (QToolButton* b : screen->findChildren<QToolButton*>())
                    if (b->toolTip() == "Back")
                        back = b;
                back->click();
            } else if (how == "esc") {
                QTest::keyClick(screen->nameEdit(), Qt::Key_Escape);
            } else if (how == "altleft") {
                QTest::keyClick(screen->nameEdit(), Qt::Key_Left, Qt::AltModifier);
            } else {
                switching.emplace(navigator->mayLeaveAll());
            }
        };
        leave();
        if (edit.isEmpty()) {
            // Without an edit the page leaves at once and pops with an empty result.
            QCOMPARE(test::await(std::move(*pushed)), QVariant());
            return;
        }
        QTRY_VERIFY(test::shown<ConfirmDialog>(screen));
        QCOMPARE(test::shown<ConfirmDialog>(screen)->windowTitle(), QString("Discard unsaved changes?"));
        // QPointer turns null once the dialog is deleted, which the test waits for.
        QPointer<ConfirmDialog> first = test::shown<ConfirmDialog>(screen);
        test::button(first, "Cancel")->click();
        if (switching)
            QCOMPARE(test::await(std::move(*switching)), false);
        // The question is deleted once its answer has reached the navigator.
        QTRY_VERIFY(first.isNull());
        QCOMPARE(navigator->top(), screen);
        // The window manager gives the window back its activation when the question closes.
        navigator->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(navigator));
        leave();
        QTRY_VERIFY(test::shown<ConfirmDialog>(screen));
        test::button(test::shown<ConfirmDialog>(screen), "Discard")->click();
        if (switching) {
            // Discard makes mayLeaveAll answer true. That call only asks, so the test pops the
            // pages itself.
            QCOMPARE(test::await(std::move(*switching)), true);
            navigator->popToRoot();
        }
        QCOMPARE(test::await(std::move(*pushed)), QVariant());
        // Leaving sent nothing in any row.
        QCOMPARE(fake->requests.size(), 0);
    }

    // Choosing another module asks the editor first; Cancel keeps the module and the page.
    void moduleSwitchAsks()
    {
        // Empty lists for every other GET route and an admin user let the shell's pages load until
        // isReady.
        fake->onJson("GET", "/api/*", FakeJson::array());
        fake->onJson("GET", "/api/auth/me",
            {{"id", "u1"}, {"email", "me@x.io"}, {"role", "admin"}, {"createdAt", "2024-01-01T00:00:00Z"}});
        auto shell = std::make_unique<AppShell>(
            client, [] {}, false, [](bool) {});
        shell->resize(1000, 700);
        shell->show();
        QTRY_VERIFY(shell->isReady());
        auto* editor = new ComposeEditorScreen(client, std::nullopt);
        auto editing = shell->moduleNavigator()->push(editor);
        QTRY_VERIFY(editor->isVisible());
        QTest::keyClicks(editor->nameEdit(), "blog");
        // Selecting module 1 first asks the editor whether it may leave.
        shell->selectModule(1);
        QTRY_VERIFY(test::shown<ConfirmDialog>(editor));
        QPointer<ConfirmDialog> first = test::shown<ConfirmDialog>(editor);
        test::button(first, "Cancel")->click();
        QTRY_VERIFY(first.isNull());
        // Cancel keeps module 0 selected and the editor on top.
        QCOMPARE(shell->selectedIndex(), 0);
        QCOMPARE(shell->moduleNavigator()->top(), editor);
        shell->selectModule(1);
        QTRY_VERIFY(test::shown<ConfirmDialog>(editor));
        test::button(test::shown<ConfirmDialog>(editor), "Discard")->click();
        QTRY_COMPARE(shell->selectedIndex(), 1);
        // Discard switches the module and empties its navigator, and the editor pops with an empty
        // result.
        QCOMPARE(shell->moduleNavigator()->depth(), 0);
        QCOMPARE(test::await(std::move(editing)), QVariant());
        // Every page of the shell has read its answer before the shell and the client go.
        QVERIFY(test::settle(client));
    }
};

} // namespace tst_compose_editor

VORNICK_TEST_MAIN(tst_compose_editor, TestComposeEditor)
#include "tst_compose_editor.moc"
