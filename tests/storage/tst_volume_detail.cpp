// A volume's detail page and the delete dialog against the fake control plane.
#include "api/api_client.h"
#include "api/run_detached.h"
#include "features/volumes/volume_detail_screen.h"
#include "features/volumes/volume_dialogs.h"
#include "features/volumes/volume_files_screen.h"
#include "screen_test.h"
#include "storage_fixtures.h"
#include "test_support.h"
#include "theme/app_theme.h"
#include "widgets/confirm_dialog.h"
#include "widgets/page_navigator.h"
#include "widgets/selectable_text.h"
#include "widgets/show_dialog.h"
#include "widgets/text_field.h"

#include "test_main.h"
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>

namespace tst_volume_detail {

using namespace storage;

// init starts a fresh fake and cleanup tears it down, so routes scripted in one slot never answer
// the next slot.
class TestVolumeDetail : public test::ScreenTest {
    Q_OBJECT

    struct Page {
        // The navigator's root is a bare widget and depth counts the pages above it. Depth is 1
        // while the detail is shown and 2 once the files screen is pushed onto it.
        std::unique_ptr<PageNavigator> navigator;
        // A raw pointer, because the screen is handed to the navigator by push.
        VolumeDetailScreen* screen;
        // Shared with the coroutine waiting for the push, which may end after the page.
        std::shared_ptr<std::optional<QVariant>> result = std::make_shared<std::optional<QVariant>>();
    };

    // Pushes the detail of `name` on s1 and waits for its inspection.
    std::unique_ptr<Page> open(bool isAdmin, const QString& name = QStringLiteral("pg"))
    {
        auto page = std::make_unique<Page>();
        // The new QWidget only serves as a root to push the detail onto.
        page->navigator = std::make_unique<PageNavigator>(new QWidget);
        page->navigator->resize(1000, 800);
        page->navigator->show();
        VolumeSummary v;
        v.serverId = "s1";
        v.serverName = "edge";
        v.name = name;
        // client is the shared client of the screen test. isAdmin decides which actions the detail
        // offers.
        page->screen = new VolumeDetailScreen(client, v, isAdmin);
        // The navigator, screen and result are passed as coroutine parameters rather than
        // captures. A coroutine frame keeps copies of its parameters but not of a lambda's
        // captures, and the copied shared_ptr keeps the result alive for as long as the push
        // waits.
        auto run = [](PageNavigator* nav, QWidget* screen,
                       std::shared_ptr<std::optional<QVariant>> out) -> QCoro::Task<void> {
            *out = co_await nav->push(screen);
        };
        // runDetached starts the task without awaiting it. The task completes only when the detail
        // is popped, and push's value then lands in result.
        runDetached(run(page->navigator.get(), page->screen, page->result));
        // QTRY_VERIFY returns from the enclosing function when it fails, which only works in a
        // void function. Hence this lambda, called immediately, inside a helper that returns a
        // page.
        [&] { QTRY_VERIFY(!page->screen->isLoading()); }();
        return page;
    }

private slots:
    void initTestCase() { AppTheme::apply(); }
    void init() { startFake(); }
    void cleanup() { tearDown(); }

    void actionsFollowRightsAndOrphanState_data()
    {
        QTest::addColumn<bool>("isAdmin");
        QTest::addColumn<QString>("orphaned"); // "true", "false" or "absent"
        QTest::addColumn<QStringList>("buttons");
        // Clone is offered only to an administrator on a volume that says it is orphaned. A
        // missing orphan key counts as not orphaned, and a viewer gets no actions at all.
        QTest::newRow("administrator, orphaned")
            << true << "true" << QStringList({"Browse files", "Clone volume", "Delete volume"});
        QTest::newRow("administrator, mounted") << true << "false" << QStringList({"Browse files", "Delete volume"});
        QTest::newRow("administrator, unknown") << true << "absent" << QStringList({"Browse files", "Delete volume"});
        QTest::newRow("viewer, orphaned") << false << "true" << QStringList();
    }
    void actionsFollowRightsAndOrphanState()
    {
        QFETCH(bool, isAdmin);
        QFETCH(QString, orphaned);
        QFETCH(QStringList, buttons);
        // "absent" becomes std::nullopt, which leaves the orphan key out of the fixture; otherwise
        // the string picks true or false.
        FakeJson v
            = volume("s1", "edge", "pg", orphaned == "absent" ? std::nullopt : std::optional(orphaned == "true"));
        fake->onJson("GET", "/api/servers/{sid}/volumes/{name}", v);
        auto page = open(isAdmin);
        for (const QString& label :
            {QStringLiteral("Browse files"), QStringLiteral("Clone volume"), QStringLiteral("Delete volume")})
            QCOMPARE(test::button(page->screen, label) != nullptr, buttons.contains(label));
        // The orphaned notice appears exactly when the volume says orphaned is true.
        QCOMPARE(test::showsText(page->screen, "This volume is orphaned — no container currently mounts it."),
            orphaned == "true");
    }

    void showsMetadataUsersAndLabels()
    {
        // The users are a short container id and a 64-character one. The empty driver string must
        // show as a dash.
        FakeJson v = volume("s1", "edge", "pg", false, FakeJson::array({"abcdef123456", std::string(64, 'e')}));
        v["driver"] = "";
        fake->onJson("GET", "/api/servers/{sid}/volumes/{name}", v);
        auto page = open(false);
        QVERIFY(test::showsText(page->screen, "—"));
        QVERIFY(test::showsText(page->screen, "abcdef123456"));
        // The long id is looked for through twelve of its characters.
        QVERIFY(test::showsText(page->screen, QString(12, QLatin1Char('e'))));
        // A volume with no labels gets no Labels heading.
        QVERIFY(!test::showsText(page->screen, "Labels"));
        QVERIFY(test::showsText(page->screen, "2 KB"));

        FakeJson bare = volume("s1", "edge", "pg", true);
        bare["labels"] = {{"team", "ml"}};
        // createdUnix 0 is taken as no time, so the Created row is left out.
        bare["createdUnix"] = 0;
        fake->onJson("GET", "/api/servers/{sid}/volumes/{name}", bare);
        auto second = open(false);
        QVERIFY(test::showsText(second->screen, "Labels"));
        QVERIFY(test::showsText(second->screen, "team") && test::showsText(second->screen, "ml"));
        QVERIFY(!test::showsText(second->screen, "Created"));
        // An orphaned volume with no containers shows this line in place of its list of users.
        QVERIFY(test::showsText(second->screen, "No containers currently mount this volume."));
    }

    void failedInspectionShowsOnlyTheError()
    {
        // A 404 whose body carries an error key. The page quotes that text after the ApiException
        // status.
        fake->onJson("GET", "/api/servers/{sid}/volumes/{name}", {{"error", "no such volume"}}, 404);
        auto page = open(true);
        QVERIFY(test::showsText(page->screen, "Failed to load volume: ApiException(404): no such volume"));
        // The page shows only the error, so even an administrator gets no Delete button.
        QVERIFY(!test::button(page->screen, "Delete volume"));
    }

    void cloneSendsTheNameAndCloses_data()
    {
        QTest::addColumn<QString>("typed"); // empty: the proposal is kept
        QTest::addColumn<QString>("target");
        // With nothing typed, the field keeps its proposal: the volume name followed by "-copy".
        QTest::newRow("proposal kept") << QString() << "pg-copy";
        QTest::newRow("own name, blanks trimmed") << "  pg-2  "
                                                  << "pg-2";
        // Blanks alone trim to nothing, so no clone request is sent.
        QTest::newRow("emptied") << "   " << QString();
    }
    void cloneSendsTheNameAndCloses()
    {
        QFETCH(QString, typed);
        QFETCH(QString, target);
        fake->onJson("GET", "/api/servers/{sid}/volumes/{name}", volume("s1", "edge", "pg", true));
        fake->onJson("POST", "/api/servers/{sid}/volumes/{name}/clone", {{"name", "x"}}, 201);
        auto page = open(true);
        test::button(page->screen, "Clone volume")->click();
        QDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = shownDialog<QDialog>()));
        TextField* field = test::field(dialog, "New volume name");
        QCOMPARE(field->text(), QStringLiteral("pg-copy"));
        // QString() is null and "   " is not, so isNull separates "keep the proposal" from "type
        // blanks".
        if (!typed.isNull())
            field->edit()->setText(typed);
        test::button(dialog, "Clone")->click();
        // An empty target closes the dialog without any request and leaves the detail at depth 1.
        if (target.isEmpty()) {
            QTRY_VERIFY(!shownDialog<QDialog>());
            QCOMPARE(fake->countOf("POST", "/api/servers/{sid}/volumes/{name}/clone"), 0);
            QCOMPARE(page->navigator->depth(), 1);
            return;
        }
        // After a clone the detail is popped with true, which the detached push writes into
        // result.
        QTRY_VERIFY(page->result->has_value());
        QCOMPARE((*page->result)->toBool(), true);
        // The body holds only the trimmed target name. If it differs, the raw body is printed.
        QVERIFY2(fake->last().json() == FakeJson({{"target", target.toStdString()}}), fake->last().body.constData());
    }

    void failedCloneStaysWithASnack()
    {
        fake->onJson("GET", "/api/servers/{sid}/volumes/{name}", volume("s1", "edge", "pg", true));
        // The clone route answers 409 with an error body.
        fake->onJson("POST", "/api/servers/{sid}/volumes/{name}/clone", {{"error", "exists"}}, 409);
        auto page = open(true);
        test::button(page->screen, "Clone volume")->click();
        QDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = shownDialog<QDialog>()));
        test::button(dialog, "Clone")->click();
        // The failure appears as a snack on the detail, with the server's error after the status,
        // and the detail stays at depth 1.
        QTRY_COMPARE(snackText(page->screen), QStringLiteral("Clone failed: ApiException(409): exists"));
        QCOMPARE(page->navigator->depth(), 1);
    }

    // The delete dialog: the exact name, then force after an "in use" refusal, once.
    void deleteDialogMovesThroughItsStates()
    {
        VolumeSummary v;
        v.serverId = "s1";
        v.serverName = "edge";
        v.name = "pg-data";
        const std::string id = "c0ffee01a1b2c3d4e5f6e8bdd4b9189da19f0f1f62995e2597f3c9cd9b40c5f4";
        // The four answers are served one per DELETE, in order: an in-use refusal, a server error,
        // a refusal of the forced attempt, and finally success.
        QList<HttpResponse> answers{HttpResponse::json(409, opFail("Volume is IN USE by " + id)),
            HttpResponse::json(500, {{"error", "daemon restarting"}}),
            HttpResponse::json(409, opFail("volume is in use by abc (force cannot remove it)")),
            HttpResponse::json(200, opOk())};
        fake->on("DELETE", "/api/servers/{sid}/volumes/{name}",
            [&answers](const HttpRequest&, const auto&) { return answers.takeFirst(); });
        VolumeDeleteDialog dialog(client, v);
        dialog.show();
        QPushButton* action = dialog.actionButton();
        QVERIFY(test::showsText(&dialog, "Type \"pg-data\" to confirm."));
        struct Typed {
            const char* text;
            bool enabled;
        };
        // The name must match exactly in case, while blanks around it are trimmed. "PG-DATA" and
        // "pg-dat" keep the action disabled; "  pg-data  " enables it.
        for (const Typed t : {Typed{"PG-DATA", false}, Typed{"pg-dat", false}, Typed{"  pg-data  ", true}}) {
            dialog.confirmEdit()->setText(t.text);
            QCOMPARE(action->isEnabled(), t.enabled);
        }
        action->click();
        // The uppercase "IN USE" still counts as an in-use refusal, so the dialog switches to
        // offering force. Its error line keeps the whole message, long id included.
        QTRY_VERIFY(dialog.forceOffered());
        QTRY_COMPARE(action->text(), QStringLiteral("Force delete"));
        QCOMPARE(dialog.errorText(), QStringLiteral("Volume is IN USE by ") + QString::fromStdString(id));
        // The whole id shows, wrapped inside the dialog's column rather than cut at its edge.
        auto* error = dialog.findChild<SelectableText*>(QStringLiteral("dialogError"));
        QVERIFY(error);
        QTRY_VERIFY(error->height() >= int(error->document()->size().height()));
        // The one pixel allows for rounding between the document's width and the viewport's width.
        QVERIFY(error->document()->size().width() <= error->viewport()->width() + 1);
        QVERIFY(error->geometry().right() < dialog.width());
        QVERIFY(test::showsText(
            &dialog, "This volume is still in use. Forcing removal may break the container(s) using it."));
        // Once force is offered, any confirm text enables the action; the name is no longer
        // checked.
        dialog.confirmEdit()->setText("anything");
        QVERIFY(action->isEnabled());

        // A failure that is no refusal keeps the offer.
        action->click();
        QTRY_COMPARE(dialog.errorText(), QStringLiteral("ApiException(500): daemon restarting"));
        QVERIFY(dialog.forceOffered());
        // The second request is the forced attempt, and it carries force=true in its query.
        QCOMPARE(fake->requestsTo("DELETE", "/api/servers/{sid}/volumes/{name}").at(1).queryValue("force"),
            QStringLiteral("true"));

        // A refused forced attempt goes back to "Delete", which needs the name again.
        action->click();
        // The third answer refuses even the forced delete, so the offer is withdrawn and the
        // dialog is idle again.
        QTRY_VERIFY(!dialog.forceOffered() && !dialog.isBusy());
        QCOMPARE(action->text(), QStringLiteral("Delete"));
        // Back in the Delete state, the action stays disabled until the exact name is typed once
        // more.
        QVERIFY(!action->isEnabled());
        dialog.confirmEdit()->setText("pg-data");
        QSignalSpy accepted(&dialog, &QDialog::accepted);
        action->click();
        QTRY_COMPARE(accepted.size(), 1);
        const QList<HttpRequest> sent = fake->requestsTo("DELETE", "/api/servers/{sid}/volumes/{name}");
        // Four requests in all. The first and the last are plain deletes without force, both sent
        // to the volume's path on s1.
        QCOMPARE(sent.size(), 4);
        QVERIFY(!sent.first().target.contains("force") && !sent.last().target.contains("force"));
        QCOMPARE(sent.first().path(), QByteArray("/api/servers/s1/volumes/pg-data"));
    }

    // "Delete volume?" is as wide as the other confirmations, narrowed only by a small window.
    void deleteIsAsWideAsTheOtherConfirmations_data()
    {
        // At 1024 the delete dialog must match the ConfirmDialog's width. At 420 both must fit
        // inside the window.
        QTest::addColumn<int>("windowWidth");
        QTest::newRow("1024") << 1024;
        QTest::newRow("420") << 420;
    }
    void deleteIsAsWideAsTheOtherConfirmations()
    {
        QFETCH(int, windowWidth);
        QWidget window;
        window.resize(windowWidth, 700);
        window.show();
        VolumeSummary v;
        v.serverId = "s1";
        v.serverName = "edge";
        v.name = "pg-data";
        // Both dialogs are parented to the window, so each one chooses its width against it.
        auto* remove = new VolumeDeleteDialog(client, v, &window);
        auto* confirm = new ConfirmDialog(QStringLiteral("Delete volume?"), QStringLiteral("It goes."),
            QStringLiteral("Delete"), FootAction::Destroys, &window);
        // showDialog returns an awaitable. test::await yields the code the dialog finished with,
        // which is Rejected here.
        auto removing = showDialog(remove);
        QTRY_VERIFY(remove->isVisible());
        // The width is read while the dialog is visible, before it is rejected.
        const int removeWidth = remove->width();
        remove->reject();
        QCOMPARE(test::await(std::move(removing)), int(QDialog::Rejected));
        auto confirming = showDialog(confirm);
        QTRY_VERIFY(confirm->isVisible());
        QCOMPARE(removeWidth, confirm->width());
        // At least 32 pixels of the window stay free whatever its width, so the dialog is at most
        // 992 at 1024 and at most 388 at 420.
        QVERIFY(removeWidth <= windowWidth - 32);
        confirm->reject();
        QCOMPARE(test::await(std::move(confirming)), int(QDialog::Rejected));
    }

    void deleteFromTheDetailClosesIt()
    {
        fake->onJson("GET", "/api/servers/{sid}/volumes/{name}", volume("s1", "edge", "pg", false));
        fake->onJson("DELETE", "/api/servers/{sid}/volumes/{name}", opOk());
        auto page = open(true);
        test::button(page->screen, "Delete volume")->click();
        VolumeDeleteDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = shownDialog<VolumeDeleteDialog>()));
        // Typing the volume's name "pg" is enough to enable the plain delete.
        dialog->confirmEdit()->setText("pg");
        dialog->actionButton()->click();
        // After a successful delete the detail is popped with true.
        QTRY_VERIFY(page->result->has_value());
        QCOMPARE((*page->result)->toBool(), true);
    }

    void browseOpensTheFiles()
    {
        fake->onJson("GET", "/api/servers/{sid}/volumes/{name}", volume("s1", "edge", "pg", true));
        // An empty listing is enough here, since only the push and the write right are checked.
        fake->onJson("GET", "/api/servers/{sid}/volumes/{name}/files", FakeJson::array());
        auto page = open(true);
        test::button(page->screen, "Browse files")->click();
        // The files screen goes on top of the detail, bringing the depth to 2.
        QTRY_COMPARE(page->navigator->depth(), 2);
        auto* files = qobject_cast<VolumeFilesScreen*>(page->navigator->top());
        QVERIFY(files);
        // An administrator on an orphaned volume gets write access in the files screen.
        QVERIFY(files->canWrite());
    }
};

} // namespace tst_volume_detail

VORNICK_TEST_MAIN(tst_volume_detail, TestVolumeDetail)
#include "tst_volume_detail.moc"
