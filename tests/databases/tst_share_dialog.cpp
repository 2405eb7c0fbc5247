/*
 * Drives ShareDialog against the fake API server. Each test opens the dialog over a host widget
 * with a fixed clock, then watches the user directory and the credential's grant list load, share,
 * fail and unshare. init installs a default directory and grant list. A test may replace routes
 * before open or between steps, and the fake's request counts show which calls the dialog made.
 * cleanup deletes the host, which also removes the dialog parented to it, before tearing the fake
 * down.
 */
#include "api/api_client.h"
#include "database_fixtures.h"
#include "features/databases/share_dialog.h"
#include "screen_test.h"
#include "test_main.h"
#include "test_support.h"
#include "theme/app_theme.h"

#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

namespace tst_share_dialog {

using namespace dbfix;

namespace {

// Fixed moment that the dialog's clock reports, so expiry labels and computed expiry times do not
// depend on when the test runs.
const QDateTime now = QDateTime(QDate(2025, 6, 1), QTime(12, 0), Qt::UTC);

// A grant in the shape the fake serves. expiresAt is added only when until is given, and a grant
// without it shows as "No expiry".
FakeJson grant(const std::string& userId, const std::string& email, std::optional<QDateTime> until = {})
{
    FakeJson g{{"userId", userId}, {"email", email}, {"createdAt", "2025-01-01T00:00:00Z"}};
    if (until)
        g["expiresAt"] = iso(*until);
    return g;
}

QStringList offered(QComboBox* box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

} // namespace

class TestShareDialog : public test::ScreenTest {
    Q_OBJECT

    QWidget* host = nullptr;

    // The dialog takes the host as its parent, so deleting host in cleanup deletes the dialog too.
    // setClock comes before show, so the first render already uses the fixed time.
    ShareDialog* open()
    {
        host = new QWidget;
        host->resize(900, 700);
        host->show();
        auto* dialog = new ShareDialog(client, DatabaseCredential::fromJson(credential("c1", "Admin Password")), host);
        dialog->setClock([] { return now.toLocalTime(); });
        dialog->show();
        return dialog;
    }

private slots:
    void initTestCase() { AppTheme::apply(); }
    void init()
    {
        startFake();
        // The owner is in the directory, but cy, who holds a grant below, is not. The three grants
        // cover no expiry, an expiry 60 seconds in the past and one two days ahead.
        fake->onJson("GET", "/api/users/directory",
            FakeJson::array({{{"id", "u-owner"}, {"email", "owner@example.com"}},
                {{"id", "u-ann"}, {"email", "ann@example.com"}}, {{"id", "u-bob"}, {"email", "bob@example.com"}}}));
        fake->onJson("GET", "/api/secrets/c1/grants",
            FakeJson::array({grant("u-ann", "ann@example.com"), grant("u-bob", "bob@example.com", now.addSecs(-60)),
                grant("u-cy", "cy@example.com", now.addDays(2))}));
    }
    void cleanup()
    {
        delete host;
        host = nullptr;
        tearDown();
    }

    void grantsAndUsers()
    {
        auto* dialog = open();
        QVERIFY(test::showsText(dialog, "Share admin password"));
        QTRY_COMPARE(offered(dialog->userPicker()), QStringList({"ann@example.com", "bob@example.com"}));
        QTRY_VERIFY(test::showsText(dialog, "cy@example.com"));
        QVERIFY(test::showsText(dialog, "No expiry"));
        QVERIFY(test::showsText(dialog, "Expired ", true));
        QVERIFY(test::showsText(dialog, "Until ", true));
        QVERIFY(!dialog->findChild<QProgressBar*>()->isVisible());
        QCOMPARE(dialog->userPicker()->currentIndex(), -1);
        QVERIFY(!dialog->shareButton()->isEnabled());
        // Default expiry when no chip is clicked: 168 hours, that is seven days.
        QCOMPARE(dialog->expiry(), std::optional(std::chrono::hours(168)));
    }

    void notShared()
    {
        fake->onJson("GET", "/api/secrets/c1/grants", FakeJson::array());
        auto* dialog = open();
        QTRY_VERIFY(test::showsText(dialog, "Not shared with anyone."));
    }

    void share_data()
    {
        QTest::addColumn<QString>("chip");
        QTest::addColumn<QString>("body");
        QTest::newRow("no expiry") << "No expiry"
                                   << "{}";
        // Worked case: the fixed now plus 24 hours, written in UTC with a trailing Z.
        QTest::newRow("1 day") << "1 day"
                               << "2025-06-02T12:00:00Z";
    }
    void share()
    {
        QFETCH(QString, chip);
        QFETCH(QString, body);
        fake->onJson("PUT", "/api/secrets/c1/grants/{user}",
            FakeJson::array({grant("u-ann", "ann@example.com"), grant("u-bob", "bob@example.com")}));
        auto* dialog = open();
        QTRY_COMPARE(dialog->userPicker()->count(), 2);
        test::button(dialog, chip)->click();
        // Index 1 is bob, so the PUT goes to u-bob through the {user} route.
        dialog->userPicker()->setCurrentIndex(1);
        QVERIFY(dialog->shareButton()->isEnabled());
        dialog->shareButton()->click();
        QTRY_COMPARE(fake->countOf("PUT", "/api/secrets/c1/grants/u-bob"), 1);
        const FakeJson sent
            = FakeJson::parse(fake->requestsTo("PUT", "/api/secrets/c1/grants/u-bob").first().body.toStdString());
        if (body == "{}") {
            QCOMPARE(sent, FakeJson::object());
        } else {
            // The present moment plus 24 hours, in UTC.
            const QString until = QString::fromStdString(sent.at("expiresAt").get<std::string>());
            QVERIFY2(until.endsWith('Z'), qPrintable(until));
            QCOMPARE(QDateTime::fromString(until, Qt::ISODateWithMs), QDateTime::fromString(body, Qt::ISODate));
        }
        // After the share: the list is the answer, nobody is chosen, "Share" waits for a choice.
        QTRY_COMPARE(dialog->userPicker()->currentIndex(), -1);
        QVERIFY(!dialog->shareButton()->isEnabled());
        QTRY_VERIFY(!test::showsText(dialog, "cy@example.com"));
        // Still only the GET made on opening: the list after sharing comes from the PUT answer,
        // which lacks cy, and not from a reload.
        QCOMPARE(fake->countOf("GET", "/api/secrets/c1/grants"), 1);
        // The expiry chip chosen for the share stays checked afterwards.
        QVERIFY(test::button(dialog, chip)->isChecked());
    }

    void shareFails()
    {
        fake->on(
            "PUT", "/api/secrets/c1/grants/{user}", HttpResponse::json(403, {{"error", "Only the owner can share"}}));
        auto* dialog = open();
        QTRY_COMPARE(dialog->userPicker()->count(), 2);
        dialog->userPicker()->setCurrentIndex(0);
        dialog->shareButton()->click();
        // On refusal the server's error text is shown. The choice and the enabled button remain,
        // so the share can be tried again.
        QTRY_VERIFY(dialog->errorLabel()->isVisible());
        QCOMPARE(dialog->errorLabel()->text(), "Only the owner can share");
        QCOMPARE(dialog->userPicker()->currentIndex(), 0);
        QVERIFY(dialog->shareButton()->isEnabled());
    }

    void unshare()
    {
        fake->on("DELETE", "/api/secrets/c1/grants/{user}", HttpResponse::empty(204));
        auto* dialog = open();
        QTRY_VERIFY(test::showsText(dialog, "ann@example.com"));
        // Replaced before the click, so the reload that follows the DELETE serves only bob.
        fake->onJson("GET", "/api/secrets/c1/grants", FakeJson::array({grant("u-bob", "bob@example.com")}));
        // Each grant row is found by its object name: "grant:" followed by the user's id.
        auto* row = dialog->findChild<QWidget*>("grant:u-ann");
        row->findChild<QToolButton*>("stopSharing")->click();
        QTRY_COMPARE(fake->countOf("DELETE", "/api/secrets/c1/grants/u-ann"), 1);
        // Two GETs: the one made on opening and the reload after the DELETE.
        QTRY_COMPARE(fake->countOf("GET", "/api/secrets/c1/grants"), 2);
        QTRY_VERIFY(!dialog->findChild<QWidget*>("grant:u-ann"));
        QTRY_VERIFY(dialog->findChild<QWidget*>("grant:u-bob"));
    }
};

} // namespace tst_share_dialog

VORNICK_TEST_MAIN(tst_share_dialog, TestShareDialog)
#include "tst_share_dialog.moc"
