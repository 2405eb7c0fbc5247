/*
 * Drives AuditTrailView against a scripted fake control plane and checks both the GET
 * /api/audit-events requests it sends and the rows, loading flag, end flag and error it shows.
 * Each test installs a handler or a deferred responder on the fresh fake from init, opens a
 * 1024x700 view and compares the recorded requests with the view's state. Paging sends limit=100
 * plus a "before" id equal to the lowest id already loaded. The search text and the type filter
 * become "q" and "entityType". Deferred responses let a test answer an old and a new request in a
 * chosen order, to show that a superseded request changes nothing.
 */
#include "api/api_client.h"
#include "features/governance/audit_trail_view.h"
#include "models/formatters.h"
#include "screen_test.h"
#include "test_main.h"
#include "test_support.h"
#include "theme/app_theme.h"
#include "widgets/deployment_widgets.h"

#include <QLabel>
#include <QLayout>
#include <QListView>
#include <QScrollBar>
#include <QtTest>

namespace tst_audit_trail {

namespace {

// `count` events with ids counting down from `first`.
FakeJson page(qint64 first, int count, const char* type = "deployment")
{
    // Ids run first, first-1, and so on, so page(500, 100) holds ids 500 down to 401. Every other
    // field is fixed except entityType.
    FakeJson list = FakeJson::array();
    for (int i = 0; i < count; ++i)
        list.push_back({{"id", first - i}, {"actorEmail", "ann@x.io"}, {"action", "deployment.redeploy"},
            {"entityType", type}, {"summary", "Redeployed shop"}, {"createdAt", "2026-12-01T10:00:00Z"}});
    return list;
}

} // namespace

// `view` is created by open() and deleted in cleanup, so each test starts with no view.
class TestAuditTrail : public test::ScreenTest {
    Q_OBJECT

    AuditTrailView* view = nullptr;

    AuditTrailView* open()
    {
        // Built on the ScreenTest's client, so every request goes to the fake that init started.
        view = new AuditTrailView(client);
        view->resize(1024, 700);
        view->show();
        return view;
    }
    // Every audit page request the fake recorded, in the order sent. Tests index it to check what
    // each page asked for.
    QList<HttpRequest> pages() const { return fake->requestsTo("GET", "/api/audit-events"); }
    void scrollToEnd()
    {
        QScrollBar* bar = view->list()->verticalScrollBar();
        // Waits until loaded rows make the list scrollable; before that the maximum is 0 and
        // setting it would not reach the end.
        QTRY_VERIFY(bar->maximum() > 0);
        bar->setValue(bar->maximum());
    }
    // Selects the entry whose text is `label` and then emits activated by hand, so the change
    // reaches the view as a user's choice and not only as a new current index.
    void choose(const QString& label)
    {
        FilterDropdown* filter = view->typeFilter();
        const int at = filter->findText(label);
        filter->setCurrentIndex(at);
        emit filter->activated(at);
    }

private slots:
    void initTestCase() { AppTheme::apply(); }
    void init() { startFake(); }
    void cleanup()
    {
        // The view is deleted before tearDown, so it is gone before the fake it talks to stops.
        delete view;
        view = nullptr;
        tearDown();
    }

    // Pages of 100, then 0: the next page asks before the hundredth id, and an empty page ends paging.
    void pagesUntilAShortPage()
    {
        // Only the first request, which has no "before", gets ids 500..401. Any later request gets
        // an empty array.
        fake->on("GET", "/api/audit-events", [](const HttpRequest& r, const QHash<QString, QString>&) {
            return HttpResponse::json(200, r.queryValue("before").isEmpty() ? page(500, 100) : FakeJson::array());
        });
        open();
        QTRY_COMPARE(view->model()->rowCount(), 100);
        // The first page carries only the limit, with no search, type or cursor.
        QCOMPARE(pages().constFirst().target, QByteArray("/api/audit-events?limit=100"));
        QVERIFY(!view->reachedEnd());
        scrollToEnd();
        QTRY_COMPARE(pages().size(), 2);
        // 401 is the last and lowest id of the first page, so the next page starts just below it.
        QCOMPARE(pages().at(1).queryValue("before"), QStringLiteral("401"));
        QCOMPARE(pages().at(1).queryValue("limit"), QStringLiteral("100"));
        QTRY_VERIFY(view->reachedEnd());
        // The empty page adds no rows but marks the end.
        QCOMPARE(view->model()->rowCount(), 100);
        // Past the end a scroll starts no page.
        view->list()->verticalScrollBar()->setValue(0);
        // Scrolling back up and down again after the end must start no third request.
        scrollToEnd();
        QVERIFY(!view->isLoading());
        QCOMPARE(pages().size(), 2);
    }

    // A first page shorter than the limit (99 < 100) ends paging at once. A full page of 100 needs
    // an extra empty page to end.
    void pageOfNinetyNineEndsAtOnce()
    {
        fake->onJson("GET", "/api/audit-events", page(99, 99));
        open();
        QTRY_COMPARE(view->model()->rowCount(), 99);
        QTRY_VERIFY(view->reachedEnd());
        QTRY_VERIFY(!view->isLoading());
        scrollToEnd();
        QVERIFY(!view->isLoading());
        QCOMPARE(pages().size(), 1);
    }

    // What the search and the filter send: blanks are trimmed (the field keeps them), blanks alone and
    // "Everything" send nothing.
    void queryFollowsSearchAndFilter()
    {
        fake->onJson("GET", "/api/audit-events", FakeJson::array());
        open();
        QTRY_COMPARE(pages().size(), 1);
        QTest::keyClicks(view->searchField(), "  shop web ");
        // The search is sent on Return, which starts the second request.
        QTest::keyClick(view->searchField(), Qt::Key_Return);
        QTRY_COMPARE(pages().size(), 2);
        QCOMPARE(pages().at(1).queryValue("q"), QStringLiteral("shop web"));
        // Only the query is trimmed; the field still holds the typed spaces.
        QCOMPARE(view->searchField()->text(), QStringLiteral("  shop web "));
        choose("Environment policies");
        QTRY_COMPARE(pages().size(), 3);
        // The label "Environment policies" maps to entityType "environment".
        QCOMPARE(pages().at(2).queryValue("entityType"), QStringLiteral("environment"));
        view->searchField()->setText("   ");
        choose("Everything");
        QTRY_COMPARE(pages().size(), 4);
        // A blank search together with "Everything" leaves only the limit in the target.
        QCOMPARE(pages().at(3).target, QByteArray("/api/audit-events?limit=100"));
    }

    // A failed page keeps what was loaded and shows the failure; the next scroll asks for the same page.
    // The list moving because its loading footer went and the error line came is no scroll: it asks
    // nothing and leaves the failure on screen.
    void failedPageKeepsTheListAndRetries()
    {
        // `calls` counts requests: the first gets ids 500..401, the second gets a 503, and any
        // later one gets ids 400..398.
        int calls = 0;
        fake->on("GET", "/api/audit-events", [&calls](const HttpRequest&, const QHash<QString, QString>&) {
            ++calls;
            if (calls == 2)
                return HttpResponse::json(503, {{"error", "audit store offline"}});
            return HttpResponse::json(200, calls == 1 ? page(500, 100) : page(400, 3));
        });
        open();
        QTRY_COMPARE(view->model()->rowCount(), 100);
        scrollToEnd();
        QTRY_COMPARE(view->error(), std::optional<QString>("ApiException(503): audit store offline"));
        // Forces the footer-to-error layout change now, so any scroll it causes has happened
        // before the checks that no request started.
        view->layout()->activate();
        QVERIFY(!view->isLoading());
        QCOMPARE(view->error(), std::optional<QString>("ApiException(503): audit store offline"));
        QVERIFY(test::showsText(view, "ApiException(503): audit store offline"));
        QCOMPARE(view->model()->rowCount(), 100);
        // After a failure the end flag stays false, so a later scroll may retry.
        QVERIFY(!view->reachedEnd());
        view->list()->verticalScrollBar()->setValue(0);
        scrollToEnd();
        QTRY_COMPARE(view->model()->rowCount(), 103);
        QCOMPARE(pages().size(), 3);
        // The retry repeats the failed request's cursor (401) rather than moving on.
        QCOMPARE(pages().at(2).queryValue("before"), pages().at(1).queryValue("before"));
        // The successful retry clears the error.
        QVERIFY(!view->error());
    }

    void rowsShowTitleActorAndIcon_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<QString>("icon");
        // The expected time uses the same formatter as the rows, so the test follows its format.
        const QString at = " • " + formatTimestamp(QDateTime::fromString("2026-12-01T10:00:00Z", Qt::ISODate));
        // With no summary the title falls back to the action. With no actorEmail the subtitle says
        // "system", and localSession adds " (local session)". An unknown entityType such as
        // "backup" gets the "history" icon.
        QTest::newRow("system") << QByteArray(R"({"action":"backup.completed","entityType":"deployment"})")
                                << "backup.completed"
                                << "backup.completed • system" + at << "rocket_launch";
        QTest::newRow("local session") << QByteArray(
            R"({"action":"policy.update","entityType":"environment","summary":"Changed production",)"
            R"("actorEmail":"ann@x.io","localSession":true})")
                                       << "Changed production"
                                       << "policy.update • ann@x.io (local session)" + at << "policy";
        QTest::newRow("unknown type") << QByteArray(R"({"action":"x","entityType":"backup","actorEmail":"bo@x.io"})")
                                      << "x"
                                      << "x • bo@x.io" + at << "history";
    }
    void rowsShowTitleActorAndIcon()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, title);
        QFETCH(QString, subtitle);
        QFETCH(QString, icon);
        FakeJson e = FakeJson::parse(json.toStdString());
        // id and createdAt are added to each row so the JSON parses as a full event with a known
        // time.
        e["id"] = 1;
        e["createdAt"] = "2026-12-01T10:00:00Z";
        fake->onJson("GET", "/api/audit-events", FakeJson::array({e}));
        open();
        QTRY_COMPARE(view->model()->rowCount(), 1);
        const QModelIndex row = view->model()->index(0);
        QCOMPARE(row.data().toString(), title);
        QCOMPARE(row.data(AuditEventModel::SubtitleRole).toString(), subtitle);
        // The icon is checked through the static iconFor on the row's entity type, not through a
        // role.
        QCOMPARE(AuditEventModel::iconFor(row.data(AuditEventModel::EntityTypeRole).toString()), icon);
    }

    // A reload while a page is in flight: the late page, asked for the old query, changes nothing, and
    // the first page of the new query is asked for at once.
    void reloadSupersedesThePageInFlight()
    {
        // The fake holds each matching request until a release answers it; count() is how many
        // have arrived.
        auto held = fake->defer("GET", "/api/audit-events");
        open();
        QTRY_COMPARE(held->count(), 1);
        choose("Users");
        QTRY_COMPARE(held->count(), 2);
        QCOMPARE(pages().at(1).queryValue("entityType"), QStringLiteral("user"));
        // The new query's first page has no cursor.
        QVERIFY(!pages().at(1).queryValue("before").size());
        // The old page comes back first, then fails late; neither touches the new list.
        held->release(HttpResponse::json(200, page(900, 100, "deployment")));
        // Accepting the 100 deployment rows would have left 100 rows and no end. The checks below
        // show that only the 2 user rows of the new query count.
        held->release(HttpResponse::json(200, page(40, 2, "user")));
        QTRY_VERIFY(view->reachedEnd());
        QTRY_VERIFY(!view->isLoading());
        QCOMPARE(view->model()->rowCount(), 2);
        for (const AuditEvent& e : view->model()->events())
            QCOMPARE(e.entityType, QStringLiteral("user"));
        // The 2-row reply is shorter than the limit, so paging ends with no third request.
        QCOMPARE(pages().size(), 2);
    }

    void lateFailureOfASupersededPageShowsNothing()
    {
        auto held = fake->defer("GET", "/api/audit-events");
        open();
        QTRY_COMPARE(held->count(), 1);
        // Return with the search unchanged still reloads and supersedes the first request. Its
        // late 500 must set no error and show no error label.
        QTest::keyClick(view->searchField(), Qt::Key_Return);
        QTRY_COMPARE(held->count(), 2);
        held->release(HttpResponse::json(500, {{"error", "old query failed"}}));
        held->release(HttpResponse::json(200, FakeJson::array()));
        QTRY_VERIFY(view->reachedEnd());
        QTRY_VERIFY(!view->isLoading());
        QVERIFY(!view->error());
        // The error label is found by its object name.
        QVERIFY(!view->findChild<QLabel*>("auditError")->isVisible());
    }
};

} // namespace tst_audit_trail

VORNICK_TEST_MAIN(tst_audit_trail, TestAuditTrail)
#include "tst_audit_trail.moc"
