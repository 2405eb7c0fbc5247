/*
 * Tests the alerts page, its alert cards and rule rows, and the alert-rule dialog against a fake
 * control plane. Each test serves canned JSON for the alerts, rules and servers endpoints, drives
 * the widgets with QTest, and checks both what is shown and which requests were sent. Helpers
 * build alert and rule JSON from short specs, fill dialog fields by their labels, and run a new
 * rule's save through to its outcome. init() starts a fresh fake in which rule creates and updates
 * already succeed, and cleanup() tears it down.
 */
#include "api/api_client.h"
#include "features/alerts/alert_card.h"
#include "features/alerts/alert_rule_dialog.h"
#include "features/alerts/alert_rule_row.h"
#include "features/alerts/alerts_screen.h"
#include "screen_test.h"
#include "test_support.h"
#include "theme/app_theme.h"
#include "widgets/confirm_dialog.h"
#include "widgets/page_intro.h"
#include "widgets/snack_bar.h"
#include "widgets/state_message.h"
#include "widgets/status_pill.h"
#include "widgets/summary_stat.h"
#include "widgets/text_field.h"
#include "widgets/toggle_switch.h"
#include "widgets/value_label.h"

#include "test_main.h"
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPointer>
#include <QScopeGuard>
#include <QTabWidget>
#include <QToolButton>

namespace tst_alerts {

namespace {

// One instant is read when the test starts, so all the times of every alert are offsets from a
// single clock reading, and relative texts such as "5 min ago" come out the same on each run.
const QDateTime now = QDateTime::currentDateTimeUtc();

// Returns an ISO-8601 UTC time `seconds` before that instant: ago(300) is five minutes before it.
QString ago(qint64 seconds)
{
    return now.addSecs(-seconds).toString(Qt::ISODate);
}

// Builds a server in which only the id and name vary, with no heartbeat and no resources.
FakeJson serverJson(const char* id, const char* name)
{
    return {{"id", id}, {"name", name}, {"hostname", ""}, {"os", "linux"}, {"arch", "amd64"}, {"agentVersion", "1.0"},
        {"status", "online"}, {"lastHeartbeatAt", nullptr}, {"lastResources", nullptr},
        {"createdAt", "2024-01-01T00:00:00Z"}};
}

// srv-1 is edge-1 and srv-2 is db-2. srv-gone, which some rules and alerts use, is not in this
// list, so the page must show that server by its id or as a removed server.
FakeJson twoServers()
{
    return FakeJson::array({serverJson("srv-1", "edge-1"), serverJson("srv-2", "db-2")});
}

// Holds the fields of one alert. By default it is an open, unacknowledged warning from a rule, on
// web at edge-1, that started five minutes ago. Designated initialisers override only the fields a
// test needs.
struct AlertSpec {
    const char* id;
    const char* kind = "rule";
    FakeJson ruleName = nullptr;
    FakeJson anomalyKind = nullptr;
    const char* serverId = "srv-1";
    const char* serverName = "edge-1";
    const char* containerName = "web";
    const char* metric = "cpu";
    const char* severity = "warning";
    qint64 startedAgo = 300;
    // Unset means the alert is still open; when set, the alert resolved that many seconds ago.
    std::optional<qint64> resolvedAgo = std::nullopt;
    bool acknowledged = false;
};

// A rule alert gets ruleId "r1" only when it has a rule name, so a rule alert without a name also
// has a null ruleId; card a2 shows this case as "Deleted rule". Threshold 90 and value 95 are
// fixed for every alert, the message is "message of <id>", and lastSeenAt is ten seconds ago.
FakeJson alertJson(const AlertSpec& a)
{
    return {{"id", a.id}, {"kind", a.kind}, {"ruleId", a.ruleName.is_null() ? FakeJson(nullptr) : FakeJson("r1")},
        {"ruleName", a.ruleName}, {"anomalyKind", a.anomalyKind}, {"serverId", a.serverId},
        {"serverName", a.serverName}, {"containerId", std::string("c-") + a.containerName},
        {"containerName", a.containerName}, {"metric", a.metric}, {"severity", a.severity}, {"threshold", 90.0},
        {"value", 95.0}, {"message", std::string("message of ") + a.id}, {"startedAt", ago(a.startedAgo).toStdString()},
        {"lastSeenAt", ago(10).toStdString()},
        {"resolvedAt", a.resolvedAgo ? FakeJson(ago(*a.resolvedAgo).toStdString()) : FakeJson(nullptr)},
        {"acknowledgedAt", a.acknowledged ? FakeJson(ago(60).toStdString()) : FakeJson(nullptr)}};
}

// Builds a rule as the server stores it. The threshold is in stored units, so cpu 90 is 0.9 cores
// in the dialog, and the duration is in seconds. A null serverId or containerName means all of
// them.
FakeJson ruleJson(const char* id, const char* name, FakeJson serverId, FakeJson containerName, const char* metric,
    double threshold, qint64 duration, const char* severity = "warning", bool enabled = true)
{
    return {{"id", id}, {"name", name}, {"serverId", serverId}, {"containerName", containerName}, {"metric", metric},
        {"threshold", threshold}, {"durationSeconds", duration}, {"severity", severity}, {"enabled", enabled}};
}

// r1 covers all servers and containers. r2 names a server that twoServers() does not list, and has
// no duration. r3 is disabled, limited to web on edge-1, and has a 45-second duration.
FakeJson threeRules()
{
    return FakeJson::array({ruleJson("r1", "High CPU", nullptr, nullptr, "cpu", 90, 300),
        ruleJson("r2", "DB memory", "srv-gone", "postgres", "memory", 85, 0, "critical"),
        ruleJson("r3", "Forks", "srv-1", "web", "pids", 500, 45, "warning", false)});
}

ContainerAlertRule ruleOf(const FakeJson& json)
{
    return ContainerAlertRule::fromJson(json);
}

// Returns the colour of the stat's number, taken from the child label whose text equals the stat's
// value; the result is an invalid QColor when no label matches.
QColor labelColor(const SummaryStat* stat)
{
    for (QLabel* label : stat->findChildren<QLabel*>())
        if (label->text() == stat->value())
            return label->palette().color(QPalette::WindowText);
    return {};
}

using test::field;

// Replaces the text of the field labelled `label` as a user would: it selects all, deletes, then
// types key by key, so the edit's handling of each text change runs.
void setField(QWidget* root, const QString& label, const QString& text)
{
    QLineEdit* edit = field(root, label)->edit();
    edit->selectAll();
    edit->del();
    QTest::keyClicks(edit, text);
}

// Picks the metric whose item data is `value`, then emits activated by hand, because
// setCurrentIndex alone does not emit that user-interaction signal. An unknown metric gives index
// -1.
void chooseMetric(QWidget* dialog, const QString& value)
{
    auto* box = dialog->findChild<QComboBox*>(QStringLiteral("metric"));
    const int index = box->findData(value);
    box->setCurrentIndex(index);
    emit box->activated(index);
}

// Returns the page's refresh button, found by its tooltip, or null when there is none.
QToolButton* refreshButton(QWidget* screen)
{
    for (QToolButton* b : screen->findChildren<QToolButton*>())
        if (b->toolTip() == QLatin1String("Refresh"))
            return b;
    return nullptr;
}

// Returns the unit label (object name "suffix") inside the labelled field, such as "cores" or "%".
QString suffixOf(QWidget* dialog, const QString& fieldLabel)
{
    return field(dialog, fieldLabel)->findChild<QLabel*>(QStringLiteral("suffix"))->text();
}

} // namespace

// Every test gets its own fake and client from ScreenTest; the fake starts in init() and is torn
// down in cleanup(), so answers set in one test never carry over to the next.
class TestAlerts : public test::ScreenTest {
    Q_OBJECT

    void serve(const FakeJson& alerts, const FakeJson& rules, const FakeJson& servers = twoServers())
    {
        // Sets the three GET answers that a page load needs. Called again in the middle of a test,
        // it changes what the next load gets.
        fake->onJson("GET", "/api/container-alerts", alerts);
        fake->onJson("GET", "/api/container-alert-rules", rules);
        fake->onJson("GET", "/api/servers", servers);
    }

    std::unique_ptr<AlertsScreen> makeScreen(bool admin)
    {
        // The page is shown at 900×700 so its cards and rows get a real layout. It starts loading
        // by itself, without any call from the test.
        auto screen = std::make_unique<AlertsScreen>(client, admin);
        screen->resize(900, 700);
        screen->show();
        return screen;
    }

    // A page whose alerts and rules have loaded.
    std::unique_ptr<AlertsScreen> loadedScreen(bool admin)
    {
        auto screen = makeScreen(admin);
        // The tabs appear only once every request of the load has answered (see
        // newRuleWaitsForTheRules). A timeout only warns, so the test's own checks are left to
        // fail.
        if (!QTest::qWaitFor([&] { return screen->tabs()->isVisible(); }))
            qWarning("the page did not load");
        return screen;
    }

    // The page's loads so far (each load asks for the alerts once).
    int loads() const { return fake->countOf("GET", "/api/container-alerts"); }

    // Returns a shown 800×700 widget to hold a dialog; the unique_ptr frees it at the end of the
    // scope.
    std::unique_ptr<QWidget> dialogParent()
    {
        auto parent = std::make_unique<QWidget>();
        parent->resize(800, 700);
        parent->show();
        return parent;
    }

    // Fills a new rule's fields, saves, and returns the dialog's error text and the request body sent.
    std::pair<QString, QByteArray> saveNewRule(
        const QString& name, const QString& metric, const QString& threshold, const QString& duration)
    {
        auto parent = dialogParent();
        // Opens the dialog with no stored rule, which means a new rule, and with no server names.
        auto task = showAlertRuleDialog(parent.get(), client, std::nullopt, {});
        auto* dialog = test::shown<AlertRuleDialog>(parent.get());
        setField(dialog, QStringLiteral("Name"), name);
        chooseMetric(dialog, metric);
        setField(dialog, QStringLiteral("Above"), threshold);
        setField(dialog, QStringLiteral("For at least"), duration);
        // POSTs are counted before Save, so a form that validation stopped can be told apart from
        // one that was sent and then refused.
        const int before = fake->countOf("POST", "/api/container-alert-rules");
        test::button(dialog, QStringLiteral("Save"))->click();
        // A refusal shows under the fields, a failed check at its field.
        const auto said = [dialog] {
            for (const char* label : {"Name", "Above", "For at least"})
                if (const std::optional<QString> error = test::field(dialog, QString::fromLatin1(label))->error())
                    return *error;
            return test::dialogError(dialog);
        };
        // The wait ends when the dialog closes, which is a successful save, or when an error
        // shows.
        if (!QTest::qWaitFor([&] { return !test::shown<AlertRuleDialog>(parent.get()) || !said().isEmpty(); }))
            return {QStringLiteral("timed out"), {}};
        if (test::shown<AlertRuleDialog>(parent.get())) {
            const QString error = said();
            // An error shown after a POST went out means validation let the form through.
            if (fake->countOf("POST", "/api/container-alert-rules") != before)
                return {QStringLiteral("sent despite ") + error, {}};
            // Rejecting the dialog that stayed open lets its task finish before the parent is
            // freed.
            dialog->reject();
            test::await(std::move(task));
            return {error, {}};
        }
        if (test::await(std::move(task)) != true)
            return {QStringLiteral("did not answer true"), {}};
        // Returns the body of the last POST, for the caller to parse.
        return {QString(), fake->requestsTo("POST", "/api/container-alert-rules").constLast().body};
    }

private slots:
    // The theme is applied once for all tests; it gives the colours that the counters are checked
    // against.
    void initTestCase() { AppTheme::apply(); }
    void init()
    {
        startFake();
        // Saves succeed unless a test says otherwise: a new rule gets id r-new with status 201,
        // and an update gets 204.
        fake->onJson("POST", "/api/container-alert-rules", {{"id", "r-new"}}, 201);
        fake->on("PUT", "/api/container-alert-rules/{id}", HttpResponse::empty(204));
    }
    void cleanup() { tearDown(); }

    // ---- the page

    void alertCardsShowStateTitlePlaceAndTime()
    {
        // Serves six alerts in list order. a1 is an open warning with a rule. a2 is critical and
        // acknowledged, has lost its rule, and has an empty server name on srv-2. a3 is a leak on
        // an unlisted server. a4 to a6 are resolved spikes that lasted 45 s, 750 s and 7500 s.
        serve(FakeJson::array({
                  alertJson({.id = "a1", .ruleName = "High CPU"}),
                  alertJson({.id = "a2",
                      .serverId = "srv-2",
                      .serverName = "",
                      .containerName = "postgres",
                      .metric = "memory",
                      .severity = "critical",
                      .acknowledged = true}),
                  alertJson({.id = "a3",
                      .kind = "anomaly",
                      .anomalyKind = "leak",
                      .serverId = "srv-gone",
                      .serverName = "",
                      .containerName = "worker",
                      .metric = "memory"}),
                  alertJson({.id = "a4",
                      .kind = "anomaly",
                      .anomalyKind = "spike",
                      .metric = "pids",
                      .severity = "critical",
                      .startedAgo = 3600 + 45,
                      .resolvedAgo = 3600,
                      .acknowledged = true}),
                  alertJson({.id = "a5",
                      .kind = "anomaly",
                      .anomalyKind = "spike",
                      .metric = "cpu",
                      .startedAgo = 7200 + 750,
                      .resolvedAgo = 7200}),
                  alertJson({.id = "a6",
                      .kind = "anomaly",
                      .anomalyKind = "spike",
                      .metric = "disk",
                      .startedAgo = 10 * 3600 + 7500,
                      .resolvedAgo = 10 * 3600}),
              }),
            threeRules());
        auto screen = loadedScreen(true);
        // The first load asks only for open alerts; status=all comes only with "Show resolved".
        QCOMPARE(fake->requestsTo("GET", "/api/container-alerts").constFirst().target,
            QByteArray("/api/container-alerts?status=open"));

        // Resolved alerts count in neither counter, whatever their severity.
        const QList<SummaryStat*> stats = screen->findChild<PageIntro*>()->findChildren<SummaryStat*>();
        // a1, a2 and a3 are firing, so the first counter reads 3. Only a2 among them is critical,
        // so the second reads 1; a2 counts although it is acknowledged. a4 is critical but
        // resolved and counts in neither.
        QCOMPARE(stats.size(), 2);
        QCOMPARE(stats[0]->value() + ' ' + stats[0]->label(), QStringLiteral("3 firing"));
        QCOMPARE(labelColor(stats[0]), QColor::fromRgba(0xFFE0A93B));
        QCOMPARE(stats[1]->value() + ' ' + stats[1]->label(), QStringLiteral("1 critical"));
        QCOMPARE(labelColor(stats[1]), QColor::fromRgba(0xFFF0625A));

        // `time` only has to begin the card's time text, while the other texts are looked for as
        // shown.
        struct Expected {
            QString pill;
            QString title;
            QString place;
            QString time; // the start of the time text
            bool acknowledgedMark;
            bool acknowledgeButton;
        };
        // A rule alert's title is its rule's name, or "Deleted rule" when it has none. An
        // anomaly's title is "Possible memory leak" or "Abnormal <metric> usage", with pids
        // written as "processes". An empty server name is looked up in the server list, and an
        // unlisted id is shown as it is. Durations read "45s", "12 min" for 750 s, and "2h 5m" for
        // 7500 s. Only open, unacknowledged alerts get Acknowledge.
        const QList<Expected> expected{
            {"Warning", "High CPU", "web on edge-1", "Firing since 5 min ago", false, true},
            {"Critical", "Deleted rule", "postgres on db-2", "Firing since 5 min ago", true, false},
            {"Warning", "Possible memory leak", "worker on srv-gone", "Firing since 5 min ago", false, true},
            {"Resolved", "Abnormal processes usage", "web on edge-1", "Resolved 1 h ago · lasted 45s", false, false},
            {"Resolved", "Abnormal cpu usage", "web on edge-1", "Resolved 2 h ago · lasted 12 min", false, false},
            {"Resolved", "Abnormal disk usage", "web on edge-1", "Resolved 10 h ago · lasted 2h 5m", false, false},
        };
        const QList<AlertCard*> cards = screen->alertCards();
        QCOMPARE(cards.size(), expected.size());
        for (int i = 0; i < cards.size(); ++i) {
            const Expected& e = expected[i];
            AlertCard* card = cards[i];
            // Each failure message carries all the card's visible texts, to show what was drawn
            // instead.
            const QString at
                = QStringLiteral("card %1: ").arg(i) + test::visibleTexts(card).join(QStringLiteral(" | "));
            QVERIFY2(card->findChild<StatusPill*>()->label() == e.pill, qPrintable(at));
            QVERIFY2(test::showsText(card, e.title), qPrintable(at));
            QVERIFY2(test::showsText(card, e.place), qPrintable(at));
            // Card i must show "message of a<i+1>", which also checks the order of the cards.
            QVERIFY2(test::showsText(card, QStringLiteral("message of a%1").arg(i + 1)), qPrintable(at));
            QVERIFY2(test::showsText(card, e.time), qPrintable(at));
            QVERIFY2(test::showsText(card, QStringLiteral("· acknowledged")) == e.acknowledgedMark, qPrintable(at));
            QVERIFY2(
                (test::button(card, QStringLiteral("Acknowledge")) != nullptr) == e.acknowledgeButton, qPrintable(at));
        }
        // A critical open alert is Failed, and a resolved one is Healthy whatever its severity.
        QCOMPARE(cards[1]->findChild<StatusPill*>()->tone(), StatusTone::Failed);
        QCOMPARE(cards[3]->findChild<StatusPill*>()->tone(), StatusTone::Healthy);
        // Cards with and without "Acknowledge" are equally tall (one-line messages), so acknowledging one
        // does not move the list; "· acknowledged" stands on the title's baseline.
        QCOMPARE(cards[1]->sizeHint().height(), cards[0]->sizeHint().height());
        QLabel* title = nullptr;
        QLabel* mark = nullptr;
        // The title and the mark are found by their text, and neither may be missing.
        for (QLabel* l : cards[1]->findChildren<QLabel*>()) {
            if (l->text() == QLatin1String("Deleted rule"))
                title = l;
            else if (l->text() == QStringLiteral("· acknowledged"))
                mark = l;
        }
        QVERIFY(title && mark);
        // A label's baseline in card coordinates is the top of its contents mapped into the card,
        // plus the font's ascent.
        const int titleBaseline
            = title->mapTo(cards[1], QPoint(0, title->contentsRect().top())).y() + title->fontMetrics().ascent();
        const int markBaseline
            = mark->mapTo(cards[1], QPoint(0, mark->contentsRect().top())).y() + mark->fontMetrics().ascent();
        // The two baselines may differ by at most one pixel.
        QVERIFY2(std::abs(titleBaseline - markBaseline) <= 1,
            qPrintable(QStringLiteral("%1 vs %2").arg(titleBaseline).arg(markBaseline)));
    }

    void emptyAlertTextsFollowShowResolved()
    {
        // A reader's page with no alerts: only the firing counter shows, and it is drawn in the
        // plain onSurface colour rather than a warning colour.
        serve(FakeJson::array(), threeRules());
        auto screen = loadedScreen(false);
        QVERIFY(test::showsText(screen.get(), QStringLiteral("No alerts firing")));
        QVERIFY(test::showsText(
            screen.get(), QStringLiteral("Every running container is within its rules and usual usage.")));
        const QList<SummaryStat*> stats = screen->findChild<PageIntro*>()->findChildren<SummaryStat*>();
        QCOMPARE(stats.size(), 1);
        QCOMPARE(stats[0]->value() + ' ' + stats[0]->label(), QStringLiteral("0 firing"));
        QCOMPARE(labelColor(stats[0]), AppTheme::current().colors.onSurface);

        // "Show resolved" reloads with status=all, and the empty text changes to suit the wider
        // filter.
        test::button(screen.get(), QStringLiteral("Show resolved"))->click();
        QTRY_VERIFY(test::showsText(screen.get(), QStringLiteral("No alerts yet")));
        QCOMPARE(fake->requestsTo("GET", "/api/container-alerts").constLast().target,
            QByteArray("/api/container-alerts?status=all"));
        QVERIFY(!test::showsText(screen.get(), QStringLiteral("No alerts firing")));
    }

    void ruleRowsShowConditionAndScope()
    {
        // Stored thresholds are read in operator units: cpu 90 is "0.90 cores" and memory 85 is
        // "85.0%". A zero duration drops the "for" part, 300 s reads "5 min", and 45 s stays in
        // seconds. The scope line says all servers and containers, names the server and container,
        // or says "Removed server" for an unlisted id.
        serve(FakeJson::array(), threeRules());
        auto screen = loadedScreen(true);
        screen->tabs()->setCurrentIndex(1);
        const QList<AlertRuleRow*> rows = screen->ruleRows();
        QCOMPARE(rows.size(), 3);
        const QStringList subtitles{
            "CPU > 0.90 cores for 5 min\nAll servers · all containers",
            "Memory > 85.0%\nRemoved server · postgres",
            "Processes > 500 for 45 s\nedge-1 · web",
        };
        for (int i = 0; i < rows.size(); ++i)
            QCOMPARE(rows[i]->findChild<ValueLabel*>(QStringLiteral("ruleSubtitle"))->value(), subtitles[i]);
        // The object name of the severity icon tells warning from critical.
        QVERIFY(rows[0]->findChild<QLabel*>(QStringLiteral("warningIcon")));
        QVERIFY(rows[1]->findChild<QLabel*>(QStringLiteral("criticalIcon")));
        // The switch follows each rule's enabled flag: r1 is on and r3 is off.
        QCOMPARE(rows[0]->enabledSwitch()->isOn(), true);
        QCOMPARE(rows[2]->enabledSwitch()->isOn(), false);
    }

    // On a non-admin page there are no new-rule buttons and no Acknowledge. Rule rows have no
    // switch and no delete button, and clicking a row opens no dialog.
    void readersGetNoActions()
    {
        serve(FakeJson::array({alertJson({.id = "a1", .ruleName = "High CPU"})}), threeRules());
        auto screen = loadedScreen(false);
        QVERIFY(screen->newRuleButtons().isEmpty());
        QVERIFY(!test::button(screen.get(), QStringLiteral("Acknowledge")));
        screen->tabs()->setCurrentIndex(1);
        QCOMPARE(screen->ruleRows().size(), 3);
        for (AlertRuleRow* row : screen->ruleRows()) {
            QVERIFY(!row->enabledSwitch());
            QVERIFY(!row->deleteButton());
        }
        QTest::mouseClick(screen->ruleRows()[0], Qt::LeftButton);
        QVERIFY(!test::shown<AlertRuleDialog>(screen.get()));

        // When emptied, the rules tab explains what rules are for, but offers a reader no "New
        // rule".
        serve(FakeJson::array(), FakeJson::array());
        refreshButton(screen.get())->click();
        QTRY_VERIFY(screen->findChild<StateMessage*>());
        StateMessage* empty = screen->findChild<StateMessage*>();
        QCOMPARE(empty->title(), QStringLiteral("No alert rules yet"));
        QCOMPARE(empty->message(),
            QStringLiteral("Add a rule like \"CPU above 90% for 5 minutes\" to be alerted when a container runs hot. "
                           "Abnormal-usage detection works without any rules."));
        QVERIFY(!test::button(empty, QStringLiteral("New rule")));
    }

    void newRuleWaitsForTheRules()
    {
        fake->onJson("GET", "/api/container-alerts", FakeJson::array());
        fake->onJson("GET", "/api/servers", twoServers());
        // The rules answer is held back, so the page stays between requesting and having loaded.
        auto rules = fake->defer("GET", "/api/container-alert-rules");
        auto screen = makeScreen(true);
        QTRY_VERIFY(rules->pending());
        // All three requests are out together; the lists wait for the last one.
        QTRY_COMPARE(fake->countOf("GET", "/api/servers"), 1);
        QCOMPARE(loads(), 1);
        // Both new-rule buttons already exist, but they stay disabled until the rules arrive, and
        // the tabs stay hidden until then.
        QCOMPARE(screen->newRuleButtons().size(), 2);
        for (QAbstractButton* button : screen->newRuleButtons())
            QVERIFY(!button->isEnabled());
        QVERIFY(!screen->tabs()->isVisible());

        // An empty rule list also counts as loaded, and it enables the buttons.
        rules->release(HttpResponse::json(200, FakeJson::array()));
        QTRY_VERIFY(screen->tabs()->isVisible());
        for (QAbstractButton* button : screen->newRuleButtons())
            QVERIFY(button->isEnabled());

        // The empty rule state offers "New rule" to administrators.
        screen->tabs()->setCurrentIndex(1);
        // Only an administrator's empty rule state carries this button; compare
        // readersGetNoActions.
        QAbstractButton* add = test::button(screen->findChild<StateMessage*>(), QStringLiteral("New rule"));
        QVERIFY(add);
        add->click();
        QTRY_VERIFY(test::shown<AlertRuleDialog>(screen.get()));
        QCOMPARE(test::shown<AlertRuleDialog>(screen.get())->windowTitle(), QStringLiteral("New alert rule"));
    }

    // A first load fails as soon as any one of its three requests fails, and the server's body
    // text becomes the error state's message.
    void loadFailures()
    {
        fake->onJson("GET", "/api/container-alerts", FakeJson::array());
        fake->onJson("GET", "/api/container-alert-rules", threeRules());
        fake->on("GET", "/api/servers", HttpResponse::text(500, "db down"));
        auto screen = makeScreen(true);
        QTRY_VERIFY(screen->findChild<StateMessage*>() && screen->findChild<StateMessage*>()->isVisible());
        // QPointer, because the error state may be destroyed once the lists are shown.
        QPointer<StateMessage> error = screen->findChild<StateMessage*>();
        QCOMPARE(error->title(), QStringLiteral("Couldn't load alerts"));
        QCOMPARE(error->message(), QStringLiteral("db down"));

        fake->onJson("GET", "/api/servers", twoServers());
        // Retry loads again, and this time every answer succeeds.
        test::button(screen.get(), QStringLiteral("Retry"))->click();
        QTRY_VERIFY(screen->tabs()->isVisible());
        screen->tabs()->setCurrentIndex(1);
        QCOMPARE(screen->ruleRows().size(), 3);

        // A later failure keeps the lists and says nothing.
        fake->on("GET", "/api/container-alert-rules", HttpResponse::text(500, "db down"));
        const int before = loads();
        refreshButton(screen.get())->click();
        // The test waits for the failed request itself before it changes the answer, so the next
        // refresh is the one that succeeds and shows a single row.
        QTRY_COMPARE(fake->countOf("GET", "/api/container-alert-rules"), before + 1);
        fake->onJson("GET", "/api/container-alert-rules", FakeJson::array({threeRules()[0]}));
        refreshButton(screen.get())->click();
        QTRY_COMPARE(screen->ruleRows().size(), 1);
        QVERIFY(!SnackBar::current(screen.get()));
        QVERIFY(!error || !error->isVisible());
    }

    // Lists each administrator action twice, once answered 204 and once 409 with an error body.
    // Each row gives the method, the route and the exact target, the body sent, and the snack text
    // shown on failure.
    void adminActions_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("snack");
        // Rule r3 in full with only enabled flipped to true. A toggle sends every field back in a
        // PUT, with the threshold written as a double (500.0).
        const QByteArray toggled = R"({"name":"Forks","serverId":"srv-1","containerName":"web","metric":"pids",)"
                                   R"("threshold":500.0,"durationSeconds":45,"severity":"warning","enabled":true})";
        for (bool fails : {false, true}) {
            const char* how = fails ? " fails" : " succeeds";
            QTest::addRow("acknowledge%s", how)
                << "acknowledge" << fails << QByteArray("POST") << "/api/container-alerts/{id}/acknowledge"
                << QByteArray("/api/container-alerts/a1/acknowledge") << QByteArray()
                << "Couldn't acknowledge: ApiException(409): already resolved";
            QTest::addRow("toggle%s", how)
                << "toggle" << fails << QByteArray("PUT") << "/api/container-alert-rules/{id}"
                << QByteArray("/api/container-alert-rules/r3") << toggled
                << "Couldn't update rule: ApiException(409): already resolved";
            QTest::addRow("delete%s", how)
                << "delete" << fails << QByteArray("DELETE") << "/api/container-alert-rules/{id}"
                << QByteArray("/api/container-alert-rules/r3") << QByteArray()
                << "Couldn't delete rule: ApiException(409): already resolved";
        }
    }

    void adminActions()
    {
        QFETCH(QString, action);
        QFETCH(bool, fails);
        QFETCH(QByteArray, method);
        QFETCH(QString, pattern);
        QFETCH(QByteArray, target);
        QFETCH(QByteArray, body);
        QFETCH(QString, snack);
        serve(FakeJson::array({alertJson({.id = "a1", .ruleName = "High CPU"})}), threeRules());
        // The action's route answers 204, or 409 with {"error":"already resolved"}, which the
        // snack reports as "ApiException(409): already resolved".
        fake->on(method, pattern,
            fails ? HttpResponse::json(409, {{"error", "already resolved"}}) : HttpResponse::empty(204));
        auto screen = loadedScreen(true);
        // Loads are counted from here: a success reloads once, and a failure does not reload at
        // all.
        const int before = loads();

        if (action == QLatin1String("acknowledge")) {
            test::button(screen->alertCards()[0], QStringLiteral("Acknowledge"))->click();
        } else {
            screen->tabs()->setCurrentIndex(1);
            // Row 2 is r3, the disabled "Forks" rule.
            AlertRuleRow* row = screen->ruleRows()[2];
            if (action == QLatin1String("toggle")) {
                row->enabledSwitch()->click();
                // The switch shows the stored flag until the reload brings the new one.
                QCOMPARE(row->enabledSwitch()->isOn(), false);
            } else {
                row->deleteButton()->click();
                QTRY_VERIFY(test::shown<ConfirmDialog>(screen.get()));
                ConfirmDialog* confirm = test::shown<ConfirmDialog>(screen.get());
                QVERIFY(test::showsText(confirm, QStringLiteral("Delete \"Forks\"?")));
                QVERIFY(test::showsText(
                    confirm, QStringLiteral("Its open alerts are resolved; past alerts stay in the history.")));
                // Dismissing deletes nothing.
                QTest::keyClick(confirm, Qt::Key_Escape);
                QTRY_VERIFY(!test::shown<ConfirmDialog>(screen.get()));
                QCOMPARE(fake->countOf(method, pattern), 0);
                row->deleteButton()->click();
                QTRY_VERIFY(test::shown<ConfirmDialog>(screen.get()));
                test::button(test::shown<ConfirmDialog>(screen.get()), QStringLiteral("Delete"))->click();
            }
        }
        // There is exactly one request on the action's route, with the expected target and body;
        // the body is empty for acknowledge and delete.
        QTRY_COMPARE(fake->countOf(method, pattern), 1);
        const HttpRequest sent = fake->requestsTo(method, pattern).constFirst();
        QCOMPARE(sent.target, target);
        QCOMPARE(sent.body, body);
        if (fails) {
            QTRY_VERIFY(SnackBar::current(screen.get()));
            QCOMPARE(SnackBar::current(screen.get())->text(), snack);
            // A failed action leaves the list as it was, with no reload.
            QCOMPARE(loads(), before);
        } else {
            QTRY_COMPARE(loads(), before + 1);
            QVERIFY(!SnackBar::current(screen.get()));
        }
    }

    // "Acknowledge" and a rule's switch take one press per request: a double click sends one, also when
    // the answer and the reload come between its presses and the second lands on the redrawn list.
    void onePressOneRequest_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("reloadBetween");
        for (const char* action : {"acknowledge", "toggle"}) {
            QTest::addRow("%s, double click", action) << action << false;
            QTest::addRow("%s, second press on the redrawn list", action) << action << true;
        }
    }
    // Both presses go to the same logical control. When reloadBetween is set, the first press's
    // answer and reload come in between, so the second press goes to a freshly built widget.
    void onePressOneRequest()
    {
        QFETCH(QString, action);
        QFETCH(bool, reloadBetween);
        // The double-click interval is raised to 5 s and restored on every exit from the test, so
        // both presses fall inside one interval even with a reload between them.
        const auto restore = qScopeGuard(
            [interval = QApplication::doubleClickInterval()] { QApplication::setDoubleClickInterval(interval); });
        QApplication::setDoubleClickInterval(5000);
        serve(FakeJson::array({alertJson({.id = "a1", .ruleName = "High CPU"})}), threeRules());
        fake->on("POST", "/api/container-alerts/{id}/acknowledge", HttpResponse::empty(204));
        auto screen = loadedScreen(true);
        const bool acknowledging = action == QLatin1String("acknowledge");
        if (!acknowledging)
            screen->tabs()->setCurrentIndex(1);
        // The control is looked up afresh on each use, because a reload rebuilds the cards and
        // rows and destroys the old widgets.
        const auto control = [&]() -> QWidget* {
            return acknowledging
                ? static_cast<QWidget*>(test::button(screen->alertCards()[0], QStringLiteral("Acknowledge")))
                : screen->ruleRows()[2]->enabledSwitch();
        };
        const int before = loads();
        if (reloadBetween) {
            // QPointer shows when the redraw destroyed the first control.
            QPointer<QWidget> first = control();
            QTest::mouseClick(first, Qt::LeftButton);
            QTRY_COMPARE(loads(), before + 1);
            // The second press waits for the new control to be shown.
            QTRY_VERIFY(!first && control() && control()->isVisible());
            QTest::mouseClick(control(), Qt::LeftButton);
        } else {
            test::doubleClick(control());
        }
        QTRY_COMPARE(loads(), before + 1);
        // Once the client has settled, the acknowledge POSTs and the rule PUTs together must
        // number exactly one.
        QVERIFY(test::settle(client));
        QCOMPARE(fake->countOf("POST", "/api/container-alerts/{id}/acknowledge")
                + fake->countOf("PUT", "/api/container-alert-rules/{id}"),
            1);
    }

    // Acknowledged by Space, an alert's card is drawn again without its button: the focus goes to the next
    // alert's Acknowledge (never to "Show resolved", whose Space would reload with another filter), or nowhere
    // when no alert is left to acknowledge, and a second Space meant for the first press presses nothing.
    void acknowledgeHandsTheFocusToTheNextAlert_data()
    {
        QTest::addColumn<bool>("another");
        QTest::newRow("another alert to acknowledge") << true;
        QTest::newRow("none left") << false;
    }
    void acknowledgeHandsTheFocusToTheNextAlert()
    {
        QFETCH(bool, another);
        const auto restore = qScopeGuard(
            [interval = QApplication::doubleClickInterval()] { QApplication::setDoubleClickInterval(interval); });
        QApplication::setDoubleClickInterval(5000);
        // The set is shared by the two handlers: acknowledging inserts an id, and each alerts load
        // after that marks the alert acknowledged.
        auto acknowledged = std::make_shared<QSet<QString>>();
        fake->on("GET", "/api/container-alerts", [acknowledged, another](const HttpRequest&, const auto&) {
            FakeJson alerts = FakeJson::array();
            for (const char* id : {"a1", "a2"})
                alerts.push_back(alertJson({.id = id,
                    .ruleName = "High CPU",
                    .acknowledged = acknowledged->contains(QLatin1String(id)) || (!another && id[1] == '2')}));
            return HttpResponse::json(200, alerts);
        });
        fake->onJson("GET", "/api/container-alert-rules", threeRules());
        fake->onJson("GET", "/api/servers", twoServers());
        fake->on("POST", "/api/container-alerts/{id}/acknowledge",
            [acknowledged](const HttpRequest&, const QHash<QString, QString>& params) {
                // The id is the {id} parameter taken from the acknowledge path.
                acknowledged->insert(params.value(QStringLiteral("id")));
                return HttpResponse::empty(204);
            });
        auto screen = loadedScreen(true);
        // Keyboard focus needs an active window.
        screen->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(screen.get()));
        QTRY_COMPARE(screen->alertCards().size(), 2);
        QPointer<QAbstractButton> first = test::button(screen->alertCards()[0], QStringLiteral("Acknowledge"));
        first->setFocus();
        QTRY_VERIFY(first->hasFocus());
        QTest::keyClick(first, Qt::Key_Space);
        // Two loads counted from the start: the first one, and the one the acknowledgement caused.
        QTRY_COMPARE(loads(), 2);
        // The old button is destroyed with its redrawn card, and both cards are back and visible.
        QTRY_VERIFY(!first && screen->alertCards().size() == 2 && screen->alertCards()[1]->isVisible());
        QAbstractButton* next = test::button(screen->alertCards()[1], QStringLiteral("Acknowledge"));
        QCOMPARE(next != nullptr, another);
        if (!another) {
            QVERIFY(test::settle(client));
            // No Acknowledge is left, so nothing holds the focus.
            QCOMPARE(QApplication::focusWidget(), nullptr);
            return;
        }
        QTRY_COMPARE(QApplication::focusWidget(), next);
        // This Space comes within the 5 s interval after the first one, so it must not acknowledge
        // a2.
        QTest::keyClick(next, Qt::Key_Space);
        QVERIFY(test::settle(client));
        QCOMPARE(fake->countOf("POST", "/api/container-alerts/{id}/acknowledge"), 1);
        // A deliberate press once the interval has passed goes through.
        QApplication::setDoubleClickInterval(100);
        // Waits until the button takes presses again, now that the 100 ms interval has passed.
        QTRY_VERIFY(test::takesPress(next));
        QTest::keyClick(next, Qt::Key_Space);
        QTRY_COMPARE(fake->countOf("POST", "/api/container-alerts/{id}/acknowledge"), 2);
    }

    // Cancelling the edit of r2 must not reload. Saving it, even unchanged, sends a PUT to r2 and
    // reloads exactly once.
    void editingARuleReloadsOnlyAfterASave()
    {
        serve(FakeJson::array(), threeRules());
        auto screen = loadedScreen(true);
        screen->tabs()->setCurrentIndex(1);
        const int before = loads();

        QTest::mouseClick(screen->ruleRows()[1], Qt::LeftButton);
        QTRY_VERIFY(test::shown<AlertRuleDialog>(screen.get()));
        AlertRuleDialog* dialog = test::shown<AlertRuleDialog>(screen.get());
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Edit alert rule"));
        test::button(dialog, QStringLiteral("Cancel"))->click();
        QTRY_VERIFY(!test::shown<AlertRuleDialog>(screen.get()));
        // Lets any queued reload start before the loads are counted.
        QCoreApplication::processEvents();
        QCOMPARE(loads(), before);

        QTest::mouseClick(screen->ruleRows()[1], Qt::LeftButton);
        QTRY_VERIFY(test::shown<AlertRuleDialog>(screen.get()));
        test::button(test::shown<AlertRuleDialog>(screen.get()), QStringLiteral("Save"))->click();
        QTRY_COMPARE(loads(), before + 1);
        QCOMPARE(fake->requestsTo("PUT", "/api/container-alert-rules/{id}").constFirst().target,
            QByteArray("/api/container-alert-rules/r2"));
    }

    // Esc and the window's close button wait while a save runs; the saved rule then reloads the list.
    void aSaveRunningKeepsTheDialogAndReloadsAfter()
    {
        serve(FakeJson::array(), threeRules());
        // The update is held, so the save stays running while Escape and close are tried.
        auto held = fake->defer("PUT", "/api/container-alert-rules/{id}");
        auto screen = loadedScreen(true);
        screen->tabs()->setCurrentIndex(1);
        const int before = loads();
        QTest::mouseClick(screen->ruleRows()[1], Qt::LeftButton);
        QPointer<AlertRuleDialog> dialog;
        // QPointer, because the dialog may be deleted once it closes.
        QTRY_VERIFY((dialog = test::shown<AlertRuleDialog>(screen.get())));
        test::button(dialog, QStringLiteral("Save"))->click();
        QTRY_VERIFY(held->pending());

        QTest::keyClick(dialog, Qt::Key_Escape);
        dialog->close();
        QVERIFY(dialog && dialog->isVisible());
        held->release(HttpResponse::empty(204));
        QTRY_VERIFY(!dialog || !dialog->isVisible());
        QTRY_COMPARE(loads(), before + 1);
    }

    // ---- the rule dialog

    void newRuleWithDefaults()
    {
        // A new rule opens with cpu above 0.9 cores for 5 min on all servers. The server box lists
        // "All servers" first, then each server by name in the order given.
        auto parent = dialogParent();
        const ServerNameList servers{{"srv-1", "edge-1"}, {"srv-2", "db-2"}};
        auto task = showAlertRuleDialog(parent.get(), client, std::nullopt, servers);
        auto* dialog = test::shown<AlertRuleDialog>(parent.get());
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("New alert rule"));
        QCOMPARE(field(dialog, QStringLiteral("Above"))->text(), QStringLiteral("0.9"));
        QCOMPARE(suffixOf(dialog, QStringLiteral("Above")), QStringLiteral("cores"));
        QCOMPARE(field(dialog, QStringLiteral("For at least"))->text(), QStringLiteral("5"));
        QCOMPARE(suffixOf(dialog, QStringLiteral("For at least")), QStringLiteral("min"));
        auto* server = dialog->findChild<QComboBox*>(QStringLiteral("server"));
        QCOMPARE(server->currentText(), QStringLiteral("All servers"));
        QCOMPARE(server->count(), 3);
        QCOMPARE(server->itemText(2), QStringLiteral("db-2"));
        // A container name of blanks means all containers.
        setField(dialog, QStringLiteral("Name"), QStringLiteral("  High CPU "));
        setField(dialog, QStringLiteral("Container name (blank = all containers)"), QStringLiteral("   "));
        test::button(dialog, QStringLiteral("Save"))->click();
        QCOMPARE(test::await(std::move(task)), std::optional<bool>(true));
        QVERIFY(fake->received("/api/container-alert-rules"));
        QCOMPARE(fake->last().body,
            QByteArray(R"({"name":"High CPU","serverId":null,"containerName":null,"metric":"cpu","threshold":90.0,)"
                       R"("durationSeconds":300,"severity":"warning","enabled":true})"));
    }

    // Each metric brings its own default while the threshold is still one: memory 90 %, pids 500
    // processes, cpu 0.9 cores. Once a value is typed, here 85, a metric change keeps it.
    void metricChangeSwapsOnlyDefaultThresholds()
    {
        auto parent = dialogParent();
        auto task = showAlertRuleDialog(parent.get(), client, std::nullopt, {});
        auto* dialog = test::shown<AlertRuleDialog>(parent.get());
        const QList<std::pair<QString, QString>> steps{
            {"memory", "90"}, {"pids", "500"}, {"cpu", "0.9"}, {"memory", "90"}};
        const QStringList suffixes{"%", "processes", "cores", "%"};
        for (int i = 0; i < steps.size(); ++i) {
            chooseMetric(dialog, steps[i].first);
            QCOMPARE(field(dialog, QStringLiteral("Above"))->text(), steps[i].second);
            QCOMPARE(suffixOf(dialog, QStringLiteral("Above")), suffixes[i]);
        }
        setField(dialog, QStringLiteral("Above"), QStringLiteral("85"));
        chooseMetric(dialog, QStringLiteral("pids"));
        QCOMPARE(field(dialog, QStringLiteral("Above"))->text(), QStringLiteral("85"));
        // reject() answers nullopt, unlike Cancel, which answers false.
        dialog->reject();
        QVERIFY(!test::await(std::move(task)).has_value());
    }

    // Each row gives the fields as typed, the error expected (empty for a valid form), and on
    // success the stored threshold and the duration in seconds. Only the first error shows, in the
    // order name, threshold, memory's range, duration. Cores are stored times 100, so 0.5 gives 50
    // and 150 gives 15000. Minutes must be whole, from 0 to 180, and are stored times 60.
    void validation_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("metric");
        QTest::addColumn<QString>("threshold");
        QTest::addColumn<QString>("duration");
        QTest::addColumn<QString>("error");
        QTest::addColumn<double>("stored");
        QTest::addColumn<qint64>("seconds");
        const QString number = QStringLiteral("Threshold must be a non-negative number.");
        const QString memory = QStringLiteral("Memory is a percentage of the limit (0–100).");
        const QString duration = QStringLiteral("Duration must be 0–180 minutes.");
        QTest::newRow("blank name before a bad threshold") << "   "
                                                           << "cpu"
                                                           << "x"
                                                           << "x"
                                                           << "Give the rule a name." << 0.0 << 0ll;
        QTest::newRow("not a number") << "n"
                                      << "cpu"
                                      << "abc"
                                      << "5" << number << 0.0 << 0ll;
        QTest::newRow("empty threshold") << "n"
                                         << "cpu"
                                         << ""
                                         << "5" << number << 0.0 << 0ll;
        QTest::newRow("negative") << "n"
                                  << "memory"
                                  << "-1"
                                  << "5" << number << 0.0 << 0ll;
        QTest::newRow("memory 100.5 before the duration") << "n"
                                                          << "memory"
                                                          << "100.5"
                                                          << "2.5" << memory << 0.0 << 0ll;
        QTest::newRow("duration 2.5") << "n"
                                      << "memory"
                                      << "50"
                                      << "2.5" << duration << 0.0 << 0ll;
        QTest::newRow("duration 181") << "n"
                                      << "cpu"
                                      << "1"
                                      << "181" << duration << 0.0 << 0ll;
        QTest::newRow("duration -1") << "n"
                                     << "cpu"
                                     << "1"
                                     << "-1" << duration << 0.0 << 0ll;
        // An empty duration is not taken as zero: it fails like an out-of-range one.
        QTest::newRow("duration empty") << "n"
                                        << "cpu"
                                        << "1"
                                        << "" << duration << 0.0 << 0ll;
        QTest::newRow("memory 100") << "n"
                                    << "memory"
                                    << "100"
                                    << "5"
                                    << "" << 100.0 << 300ll;
        // Blanks around the number are allowed, and zero minutes is a valid duration.
        QTest::newRow("memory 50") << "n"
                                   << "memory"
                                   << " 50 "
                                   << "0"
                                   << "" << 50.0 << 0ll;
        QTest::newRow("cpu 0.5 cores") << "n"
                                       << "cpu"
                                       << "0.5"
                                       << "180"
                                       << "" << 50.0 << 10800ll;
        // CPU has no upper bound: 150 cores are stored as 15000.
        QTest::newRow("cpu 150 cores") << "n"
                                       << "cpu"
                                       << "150"
                                       << "1"
                                       << "" << 15000.0 << 60ll;
        QTest::newRow("pids") << "n"
                              << "pids"
                              << "250"
                              << "2"
                              << "" << 250.0 << 120ll;
    }

    void validation()
    {
        QFETCH(QString, name);
        QFETCH(QString, metric);
        QFETCH(QString, threshold);
        QFETCH(QString, duration);
        QFETCH(QString, error);
        QFETCH(double, stored);
        QFETCH(qint64, seconds);
        const auto [shown, body] = saveNewRule(name, metric, threshold, duration);
        QCOMPARE(shown, error);
        if (!error.isEmpty())
            return;
        // Only the metric, threshold and duration are checked in the sent body.
        const FakeJson sent = FakeJson::parse(body.toStdString());
        QCOMPARE(sent["metric"].get<std::string>(), metric.toStdString());
        QCOMPARE(sent["threshold"].get<double>(), stored);
        QCOMPARE(sent["durationSeconds"].get<qint64>(), seconds);
    }

    // Stored values are shown in the dialog's units. cpu is divided by 100 and shown with at most
    // two decimals and no trailing zeros (150 gives 1.5, 200 gives 2, 12.345 gives 0.12). Memory
    // and pids show as stored. Seconds become whole minutes rounded down (59 gives 0, 90 gives 1,
    // 45 gives 0).
    void storedRuleOpensInOperatorUnits_data()
    {
        QTest::addColumn<QString>("metric");
        QTest::addColumn<double>("threshold");
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("thresholdText");
        QTest::addColumn<QString>("durationText");
        QTest::newRow("cpu 90") << "cpu" << 90.0 << 300ll << "0.9"
                                << "5";
        QTest::newRow("cpu 150") << "cpu" << 150.0 << 0ll << "1.5"
                                 << "0";
        QTest::newRow("cpu 200") << "cpu" << 200.0 << 59ll << "2"
                                 << "0";
        QTest::newRow("cpu 12.345") << "cpu" << 12.345 << 90ll << "0.12"
                                    << "1";
        QTest::newRow("memory 85.5") << "memory" << 85.5 << 3600ll << "85.5"
                                     << "60";
        QTest::newRow("memory 90") << "memory" << 90.0 << 120ll << "90"
                                   << "2";
        QTest::newRow("pids 500") << "pids" << 500.0 << 45ll << "500"
                                  << "0";
    }

    void storedRuleOpensInOperatorUnits()
    {
        QFETCH(QString, metric);
        QFETCH(double, threshold);
        QFETCH(qint64, seconds);
        QFETCH(QString, thresholdText);
        QFETCH(QString, durationText);
        auto parent = dialogParent();
        // Opens a stored rule on all servers and containers, with this row's metric, threshold and
        // duration.
        auto task = showAlertRuleDialog(parent.get(), client,
            ruleOf(ruleJson("r1", "R", nullptr, nullptr, metric.toUtf8().constData(), threshold, seconds)), {});
        auto* dialog = test::shown<AlertRuleDialog>(parent.get());
        QCOMPARE(field(dialog, QStringLiteral("Above"))->text(), thresholdText);
        QCOMPARE(field(dialog, QStringLiteral("For at least"))->text(), durationText);
        dialog->reject();
        test::await(std::move(task));
    }

    // Editing keeps the rule's id (a PUT to r9), its disabled flag and its container. A server
    // that is no longer listed shows as "All servers" and is sent as null. Only the severity is
    // changed here.
    void editKeepsIdentityFlagAndScope()
    {
        auto parent = dialogParent();
        const ServerNameList servers{{"srv-1", "edge-1"}};
        // A disabled rule on a server that is no longer listed.
        auto task = showAlertRuleDialog(parent.get(), client,
            ruleOf(ruleJson("r9", "Old", "srv-gone", "db", "memory", 80, 120, "critical", false)), servers);
        auto* dialog = test::shown<AlertRuleDialog>(parent.get());
        QCOMPARE(dialog->findChild<QComboBox*>(QStringLiteral("server"))->currentText(), QStringLiteral("All servers"));
        QCOMPARE(dialog->findChild<QComboBox*>(QStringLiteral("metric"))->currentText(),
            QStringLiteral("Memory (% of limit)"));
        QVERIFY(test::button(dialog, QStringLiteral("Critical"))->isChecked());
        test::button(dialog, QStringLiteral("Warning"))->click();
        test::button(dialog, QStringLiteral("Save"))->click();
        QCOMPARE(test::await(std::move(task)), std::optional<bool>(true));
        QCOMPARE(fake->last().method, QByteArray("PUT"));
        QVERIFY(fake->received("/api/container-alert-rules/r9"));
        QCOMPARE(fake->last().body,
            QByteArray(R"({"name":"Old","serverId":null,"containerName":"db","metric":"memory","threshold":80.0,)"
                       R"("durationSeconds":120,"severity":"warning","enabled":false})"));
    }

    // The fields show rounded values; saving must not write the rounding back over what is stored.
    void untouchedFieldsKeepStoredValues()
    {
        // The stored 12.345 shows as 0.12, and 90 s shows as 1 min. Each case renames the rule and
        // then changes some of the fields.
        const ContainerAlertRule stored = ruleOf(ruleJson("r1", "CPU", "srv-1", nullptr, "cpu", 12.345, 90));
        const ServerNameList servers{{"srv-1", "edge-1"}};
        struct Case {
            QString threshold; // empty: leave the field alone
            QString duration;
            QString metric;
            double sentThreshold;
            qint64 sentSeconds;
        };
        // 0.2 cores stores 20, and 2 min stores 120 seconds. Fields left alone, or retyped as they
        // were shown, keep 12.345 and 90. After the switch to memory, the shown 0.12 is sent as it
        // stands.
        const QList<Case> cases{
            {{}, {}, {}, 12.345, 90},
            {QStringLiteral("0.12 "), QStringLiteral("1"), {}, 12.345, 90}, // retyped as shown
            {QStringLiteral("0.2"), {}, {}, 20, 90}, {{}, QStringLiteral("2"), {}, 12.345, 120},
            {{}, {}, QStringLiteral("memory"), 0.12, 90}, // the same text now means percent
        };
        for (const Case& c : cases) {
            auto parent = dialogParent();
            auto task = showAlertRuleDialog(parent.get(), client, stored, servers);
            auto* dialog = test::shown<AlertRuleDialog>(parent.get());
            QCOMPARE(field(dialog, QStringLiteral("Above"))->text(), QStringLiteral("0.12"));
            setField(dialog, QStringLiteral("Name"), QStringLiteral("CPU renamed"));
            if (!c.metric.isEmpty())
                chooseMetric(dialog, c.metric);
            if (!c.threshold.isEmpty())
                setField(dialog, QStringLiteral("Above"), c.threshold);
            if (!c.duration.isEmpty())
                setField(dialog, QStringLiteral("For at least"), c.duration);
            test::button(dialog, QStringLiteral("Save"))->click();
            QCOMPARE(test::await(std::move(task)), std::optional<bool>(true));
            const FakeJson sent = FakeJson::parse(fake->last().body.toStdString());
            QCOMPARE(sent["name"].get<std::string>(), std::string("CPU renamed"));
            QCOMPARE(sent["threshold"].get<double>(), c.sentThreshold);
            QCOMPARE(sent["durationSeconds"].get<qint64>(), c.sentSeconds);
            // The server scope is kept in every case.
            QCOMPARE(sent["serverId"].get<std::string>(), std::string("srv-1"));
        }
    }

    // Covers saves that fail at the server. A refusal's error text shows as it is, and so does a
    // maintenance-window one. A 201 whose body is not JSON shows "Couldn't save rule: " followed
    // by further text.
    void saveFailuresStayInTheDialog_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("shown");
        QTest::newRow("refusal") << 422 << QByteArray(R"({"error":"name already used"})") << "name already used";
        QTest::newRow("maintenance window")
            << 409 << QByteArray(R"({"error":"closed","outsideMaintenanceWindow":true})") << "closed";
        QTest::newRow("not json") << 201 << QByteArray("oops") << "Couldn't save rule: ";
    }

    void saveFailuresStayInTheDialog()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, reply);
        QFETCH(QString, shown);
        // The POST is held, so the dialog's saving state can be checked.
        auto pending = fake->defer("POST", "/api/container-alert-rules");
        auto parent = dialogParent();
        auto task = showAlertRuleDialog(parent.get(), client, std::nullopt, {});
        auto* dialog = test::shown<AlertRuleDialog>(parent.get());
        setField(dialog, QStringLiteral("Name"), QStringLiteral("Hot"));
        setField(dialog, QStringLiteral("Above"), QStringLiteral("1.25"));
        test::button(dialog, QStringLiteral("Save"))->click();
        QTRY_VERIFY(pending->pending());
        QAbstractButton* cancel = test::button(dialog, QStringLiteral("Cancel"));
        // Cancel is disabled while the save runs.
        QVERIFY(!cancel->isEnabled());
        QVERIFY(!test::button(dialog, QStringLiteral("Save"))); // the spinner stands in for the label

        pending->release(reply.startsWith('{') ? HttpResponse::json(status, FakeJson::parse(reply.toStdString()))
                                               : HttpResponse::text(status, reply));
        QTRY_VERIFY(!test::dialogError(dialog).isEmpty());
        // A row ending in ": " is only a prefix, and some text must follow it.
        if (shown.endsWith(QLatin1String(": "))) {
            QVERIFY2(test::dialogError(dialog).startsWith(shown), qPrintable(test::dialogError(dialog)));
            QVERIFY(test::dialogError(dialog).size() > shown.size());
        } else {
            QCOMPARE(test::dialogError(dialog), shown);
        }
        QVERIFY(cancel->isEnabled());
        QVERIFY(test::button(dialog, QStringLiteral("Save"))->isEnabled());
        // The typed threshold survives the failure.
        QCOMPARE(field(dialog, QStringLiteral("Above"))->text(), QStringLiteral("1.25"));
        test::button(dialog, QStringLiteral("Cancel"))->click();
        // Cancel after a failed save answers false.
        QCOMPARE(test::await(std::move(task)), std::optional<bool>(false));
    }

    void cancelAnswersFalseAndAClickOutsideDoesNothing()
    {
        auto parent = dialogParent();
        auto task = showAlertRuleDialog(parent.get(), client, std::nullopt, {});
        auto* dialog = test::shown<AlertRuleDialog>(parent.get());
        setField(dialog, QStringLiteral("Name"), QStringLiteral("Hot"));
        // A click on the parent at (5, 5), outside the dialog, must leave the dialog open.
        QTest::mouseClick(parent.get(), Qt::LeftButton, {}, QPoint(5, 5));
        QCoreApplication::processEvents();
        QVERIFY(dialog->isVisible());
        test::button(dialog, QStringLiteral("Cancel"))->click();
        QCOMPARE(test::await(std::move(task)), std::optional<bool>(false));

        auto dismissed = showAlertRuleDialog(parent.get(), client, std::nullopt, {});
        QTest::keyClick(test::shown<AlertRuleDialog>(parent.get()), Qt::Key_Escape);
        QVERIFY(!test::await(std::move(dismissed)).has_value());
        // Neither dialog sent anything, so no request reached the fake.
        QCOMPARE(fake->requests.size(), 0);
    }

    // ---- how it looks

    void renderLook()
    {
        // Saves screenshots into VORNICK_LOOK_DIR: the alerts tab, the rules tab wide and at 420
        // px, and the rule dialog with an error and when new. The test is skipped when the
        // variable is unset.
        const QString dir = qEnvironmentVariable("VORNICK_LOOK_DIR");
        if (dir.isEmpty())
            QSKIP("VORNICK_LOOK_DIR is not set");
        QDir().mkpath(dir);
        serve(FakeJson::array({
                  alertJson({.id = "a1", .ruleName = "High CPU", .startedAgo = 45 * 60}),
                  alertJson({.id = "a2",
                      .ruleName = "DB memory",
                      .serverId = "srv-2",
                      .serverName = "",
                      .containerName = "postgres",
                      .metric = "memory",
                      .severity = "critical",
                      .acknowledged = true}),
                  alertJson({.id = "a3",
                      .kind = "anomaly",
                      .anomalyKind = "leak",
                      .serverId = "srv-gone",
                      .serverName = "",
                      .containerName = "worker",
                      .metric = "memory",
                      .startedAgo = 6 * 3600}),
                  alertJson({.id = "a4",
                      .kind = "anomaly",
                      .anomalyKind = "spike",
                      .containerName = "api",
                      .startedAgo = 3 * 3600,
                      .resolvedAgo = 3 * 3600 - 750}),
              }),
            threeRules());
        auto screen = loadedScreen(true);
        screen->resize(900, 820);
        QTRY_VERIFY(screen->alertCards().size() == 4);
        QCoreApplication::processEvents();
        QVERIFY(screen->grab().save(QDir(dir).filePath(QStringLiteral("alerts_tab.png"))));
        screen->tabs()->setCurrentIndex(1);
        QCoreApplication::processEvents();
        QVERIFY(screen->grab().save(QDir(dir).filePath(QStringLiteral("rules_tab.png"))));
        screen->resize(420, 760);
        QCoreApplication::processEvents();
        QVERIFY(screen->grab().save(QDir(dir).filePath(QStringLiteral("rules_tab_compact.png"))));

        auto task = showAlertRuleDialog(
            screen.get(), client, ruleOf(threeRules()[1]), {{"srv-1", "edge-1"}, {"srv-2", "db-2"}});
        auto* dialog = test::shown<AlertRuleDialog>(screen.get());
        // 120 is above memory's limit of 100, so Save shows an error for the screenshot.
        setField(dialog, QStringLiteral("Above"), QStringLiteral("120"));
        test::button(dialog, QStringLiteral("Save"))->click();
        QTRY_VERIFY(!test::dialogError(dialog).isEmpty());
        QCoreApplication::processEvents();
        QVERIFY(dialog->grab().save(QDir(dir).filePath(QStringLiteral("rule_dialog_error.png"))));
        dialog->reject();
        test::await(std::move(task));
        auto fresh = showAlertRuleDialog(screen.get(), client, std::nullopt, {{"srv-1", "edge-1"}});
        QCoreApplication::processEvents();
        QVERIFY(test::shown<AlertRuleDialog>(screen.get())
                    ->grab()
                    .save(QDir(dir).filePath(QStringLiteral("rule_dialog_new.png"))));
        test::shown<AlertRuleDialog>(screen.get())->reject();
        test::await(std::move(fresh));
    }
};

} // namespace tst_alerts

VORNICK_TEST_MAIN(tst_alerts, TestAlerts)
#include "tst_alerts.moc"
