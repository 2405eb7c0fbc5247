/*
 * Tests the deployment history screen against a fake server answering GET /api/deployments. The
 * tests cover how the filters become query strings, that a stale answer is dropped, what each
 * row's texts and height are, and that closing a status page reloads the list. init() installs a
 * default two-row answer: dep-1 with a source and server name, and dep-2 failed at revision 0. A
 * test that needs other rows registers a new answer before open() or refresh(). loads() counts
 * list requests, and targetsSince() returns the request targets after a given count in sorted
 * order, because loads started together may reach the fake in either order.
 */
#include "api/api_client.h"
#include "features/deployments/deployment_history_screen.h"
#include "screen_test.h"
#include "test_main.h"
#include "test_support.h"
#include "theme/app_theme.h"
#include "widgets/deployment_widgets.h"
#include "widgets/page_navigator.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QtTest>
#include <algorithm>
#include <ctime>

namespace tst_deployment_history {

namespace {

// Builds a summary in the server's shape: server s1, phase running, health healthy, fixed
// timestamps and a compose file id. Each key in `extra` overwrites or adds a field. For example,
// {"phase", "failed"} turns dep-2 into a failed deployment while everything else keeps its
// default.
FakeJson summary(const char* id, qint64 revision = 3, FakeJson extra = FakeJson::object())
{
    FakeJson o{{"id", id}, {"serverId", "s1"}, {"phase", "running"}, {"currentRevision", revision},
        {"healthStatus", "healthy"}, {"createdAt", "2026-12-01T10:00:00Z"}, {"updatedAt", "2026-12-01T10:00:00Z"},
        {"composeFileId", "cf-1"}};
    for (const auto& [k, v] : extra.items())
        o[k] = v;
    return o;
}

// rowTexts takes a decoded summary, so each data row's JSON passes through
// DeploymentSummary::fromJson first.
DeploymentSummary decoded(const FakeJson& o)
{
    return DeploymentSummary::fromJson(o);
}

} // namespace

class TestDeploymentHistory : public test::ScreenTest {
    Q_OBJECT

    DeploymentHistoryScreen* screen = nullptr;

    void open()
    {
        screen = new DeploymentHistoryScreen(client, true);
        showNavigator({1024, 700}, screen);
    }
    int loads() const { return fake->countOf("GET", "/api/deployments"); }
    // The targets of the loads after the first `from`, sorted: loads sent at once reach the fake in any order.
    QList<QByteArray> targetsSince(int from) const
    {
        QList<QByteArray> targets = fake->targetsOf("GET", "/api/deployments").mid(from);
        std::sort(targets.begin(), targets.end());
        return targets;
    }
    // A sorted copy of an expected list, so it can be compared with targetsSince however the list
    // was written.
    static QList<QByteArray> sorted(QList<QByteArray> targets)
    {
        std::sort(targets.begin(), targets.end());
        return targets;
    }

private slots:
    void initTestCase()
    {
        // Pins the process to UTC, so the 10:00 UTC timestamps in the answers are shown as 10:00
        // whatever the machine's zone. tzset makes the C library pick up the new TZ at once.
        qputenv("TZ", "UTC");
        tzset();
        AppTheme::apply();
    }
    void init()
    {
        startFake();
        fake->onJson("GET", "/api/deployments",
            FakeJson::array({summary("dep-1", 3, {{"sourceName", "shop"}, {"serverName", "edge-01"}}),
                summary("dep-2", 0, {{"phase", "failed"}})}));
    }
    void cleanup() { tearDown(); }

    // The filters build the query; a cleared filter drops its key, and blanks count as no search.
    void queryFollowsFilters()
    {
        open();
        QTRY_COMPARE(loads(), 1);
        // An unfiltered load still ends in "?": the query is simply empty, with no keys.
        QCOMPARE(targetsSince(0), QList<QByteArray>({"/api/deployments?"}));

        auto* environment = screen->findChild<QComboBox*>("environmentFilter");
        auto* status = screen->findChild<QComboBox*>("statusFilter");
        auto* search = screen->findChild<QLineEdit*>();
        // Typing alone loads nothing, as the next count shows. The search is trimmed when a filter
        // change triggers the load, so "  shop  " goes out as q=shop.
        search->setText("  shop  ");
        environment->setCurrentIndex(3);
        // setCurrentIndex does not emit activated, so the test emits it as a user's pick would.
        // Index 3 of this combo is expected to mean environment=staging.
        emit environment->activated(3);
        QTRY_COMPARE(loads(), 2);
        QCOMPARE(targetsSince(1), QList<QByteArray>({"/api/deployments?environment=staging&q=shop"}));

        // Each change loads at once with every filter set so far.
        status->setCurrentIndex(4);
        // Index 4 of the status combo is expected to mean phase=awaiting_approval. The two loads
        // that follow are the status pick and the toggle, each carrying every filter set so far,
        // with includeRemoved last in the query.
        emit status->activated(4);
        test::button(screen, "Include removed")->click();
        QTRY_COMPARE(loads(), 4);
        QCOMPARE(targetsSince(2),
            sorted({"/api/deployments?environment=staging&phase=awaiting_approval&q=shop",
                "/api/deployments?environment=staging&phase=awaiting_approval&q=shop&includeRemoved=true"}));

        environment->setCurrentIndex(0);
        emit environment->activated(0);
        status->setCurrentIndex(0);
        emit status->activated(0);
        // A blank search sent with Return counts as no search. The four changes give four loads:
        // environment cleared, status cleared, q dropped, and finally the toggle switching
        // includeRemoved off again, which leaves a bare "?".
        search->setText("   ");
        QTest::keyClick(search, Qt::Key_Return);
        test::button(screen, "Include removed")->click();
        QTRY_COMPARE(loads(), 8);
        QCOMPARE(targetsSince(4),
            sorted({"/api/deployments?phase=awaiting_approval&q=shop&includeRemoved=true",
                "/api/deployments?q=shop&includeRemoved=true", "/api/deployments?includeRemoved=true",
                "/api/deployments?"}));
    }

    // Only the newest load is shown: an older answer arriving last is dropped.
    void olderAnswerIsDropped()
    {
        // The first list request is held in the fake and gets no answer until it is released.
        auto held = fake->defer("GET", "/api/deployments");
        open();
        QTRY_COMPARE(held->count(), 1);
        fake->onJson("GET", "/api/deployments", FakeJson::array({summary("newest")}));
        // The second load is answered at once with one row, so the list shows the newest answer
        // first.
        screen->refresh();
        QTRY_COMPARE(screen->list()->model()->rowCount(), 1);
        // The watch waits for the held answer to come back through the client, so the row count
        // below is checked after the stale answer has been handled, not before.
        test::AnswerWatch watch(client);
        held->release(HttpResponse::json(200, FakeJson::array({summary("old-a"), summary("old-b")})));
        QVERIFY(watch.waitFor(1));
        QCOMPARE(screen->list()->model()->rowCount(), 1);
        // The model's UserRole + 2 is read as the deployment id here; it is still "newest", so the
        // older answer changed nothing.
        QCOMPARE(screen->list()->model()->index(0, 0).data(Qt::UserRole + 2).toString(), QString("newest"));
    }

    void failureAndEmptyTexts()
    {
        // The "error" text of the body is what follows "ApiException(500): " in the shown message.
        fake->onJson("GET", "/api/deployments", {{"error", "boom"}}, 500);
        open();
        QTRY_VERIFY(test::showsText(screen, "Failed to load deployments: ApiException(500): boom"));
        fake->onJson("GET", "/api/deployments", FakeJson::array());
        // Swapping in an empty array and refreshing replaces the failure text with the empty-list
        // text.
        screen->refresh();
        QTRY_VERIFY(
            test::showsText(screen, "No deployments match.\nDeploy a Compose file from the Compose files tab."));
    }

    void rowTexts_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("environmentTag");
        QTest::addColumn<QString>("waiting");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<bool>("chip");
        QTest::addColumn<QString>("trailing");
        // Each summary is serialized, carried through the data table as a QByteArray and parsed
        // back in rowTexts.
        auto row = [](const char* name, FakeJson o, const char* title, const char* env, const char* waiting,
                       const char* detail, bool chip, const char* trailing) {
            QTest::newRow(name) << QByteArray::fromStdString(o.dump()) << QString(title) << QString(env)
                                << QString(waiting) << QString(detail) << chip << QString(trailing);
        };
        // With no sourceName the id is the title. With no environment, value_or in rowTexts gives
        // "-". At revision 0 the detail has no "Revision" part and the trailing text is a
        // "Running" chip instead of the health text.
        row("id as title, chip at revision 0", summary("dep-9", 0), "dep-9", "-", "", "by unknown • 2026-12-01 10:00",
            true, "Running");
        // An empty deployEnvironment still counts as a tag: it reads as "", not "-". With a
        // revision, the detail starts with "Revision 3" and the trailing text is the health text,
        // not a chip.
        row("empty environment still tagged", summary("dep-9", 3, {{"deployEnvironment", ""}}), "dep-9", "", "",
            "Revision 3 • by unknown • 2026-12-01 10:00", false, "Verified healthy");
        // Every optional field is set. The commit is cut to its first 7 characters and the pending
        // count becomes "2 waiting".
        row("everything",
            summary("dep-9", 3,
                {{"sourceName", "shop"}, {"deployEnvironment", "staging"}, {"pendingRequests", 2},
                    {"latestGitCommit", "0123456789abcdef"}, {"changeRequest", "CR-7"},
                    {"createdByEmail", "ops@example.com"}}),
            "shop", "staging", "2 waiting",
            "Revision 3 • commit 0123456 • CR-7 • by ops@example.com • 2026-12-01 10:00", false, "Verified healthy");
    }
    void rowTexts()
    {
        QFETCH(QByteArray, json);
        const auto t = DeploymentHistoryScreen::rowTexts(decoded(FakeJson::parse(json.toStdString())));
        QFETCH(QString, title);
        QCOMPARE(t.title, title);
        QFETCH(QString, environmentTag);
        // value_or("-") lets the table tell a missing tag ("-") from an empty one ("").
        QCOMPARE(t.environmentTag.value_or("-"), environmentTag);
        QFETCH(QString, waiting);
        QCOMPARE(t.waitingTag, waiting);
        QFETCH(QString, detail);
        QCOMPARE(t.detailLine, detail);
        QFETCH(bool, chip);
        QCOMPARE(t.trailingIsChip, chip);
        QFETCH(QString, trailing);
        QCOMPARE(t.trailing, trailing);
    }

    // A row takes a second line for its chips while its name would not show whole beside them: as its
    // name changes from one answer to the next, and as the list's width changes.
    void rowHeightFollowsNameAndWidth()
    {
        // Replaces the list answer: dep-1 gets the given name and a production environment tag,
        // while dep-2 keeps the defaults.
        const auto answer = [this](const std::string& name) {
            fake->onJson("GET", "/api/deployments",
                FakeJson::array({summary("dep-1", 3, {{"sourceName", name}, {"deployEnvironment", "production"}}),
                    summary("dep-2")}));
        };
        // The rows' heights, while the second starts where the first ends.
        const auto heights = [this] {
            QListView* list = screen->list();
            const QRect first = list->visualRect(list->model()->index(0, 0));
            const QRect second = list->visualRect(list->model()->index(1, 0));
            // Returns {-1, -1} unless the second row starts right below the first, so a read taken
            // mid-layout, with a gap or an overlap, never passes the checks.
            return second.top() == first.bottom() + 1 ? QList<int>{first.height(), second.height()}
                                                      : QList<int>{-1, -1};
        };
        answer("shop");
        open();
        QTRY_COMPARE(screen->list()->model()->rowCount(), 2);
        // With the short name both rows are one line high, and that height is the baseline for the
        // rest of the test.
        QTRY_VERIFY(heights().at(0) > 0 && heights().at(0) == heights().at(1));
        const int one = heights().at(0);

        // The same deployments, one renamed: only its row grows.
        answer(std::string(60, 'w'));
        screen->refresh();
        QTRY_VERIFY(heights().at(0) > one);
        QCOMPARE(heights().at(1), one);
        // At 2400 px the long name fits beside its chips and the row falls back to one line;
        // narrowing the window again brings the second line back.
        navigator->resize(2400, 700);
        QTRY_COMPARE(heights().at(0), one);
        navigator->resize(1024, 700);
        QTRY_VERIFY(heights().at(0) > one);

        // Going back to "shop" for the same deployment shrinks its row again, so the height
        // follows each answer and is not kept from an earlier one.
        answer("shop");
        screen->refresh();
        QTRY_COMPARE(heights().at(0), one);
    }

    // Opening a row pushes its status page; closing it reloads the list, changed or not.
    void closingStatusPageReloads()
    {
        open();
        QTRY_COMPARE(screen->list()->model()->rowCount(), 2);
        QListView* list = screen->list();
        // Clicking the first row pushes its status page onto the navigator, so the depth becomes
        // 1.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(0, 0)).center());
        QTRY_COMPARE(navigator->depth(), 1);
        QCOMPARE(loads(), 1);
        // Popping the status page triggers a second load even though nothing changed.
        navigator->pop();
        QTRY_COMPARE(loads(), 2);
    }
};

} // namespace tst_deployment_history

VORNICK_TEST_MAIN(tst_deployment_history, TestDeploymentHistory)
#include "tst_deployment_history.moc"
