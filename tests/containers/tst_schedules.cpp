/*
 * Tests the container schedule dialog and the schedules list screen against a fake control plane,
 * driving real widgets and checking both what they show and the JSON they send. Every test runs
 * with the process time zone forced to UTC by the ZoneScope made in init. Some tests nest a second
 * ZoneScope to test conversion from another local zone, and it restores UTC when it goes out of
 * scope. Dialog tests open showScheduleDialog over a shown host widget, find it with shown, click
 * its buttons by label and await its result: true after a created schedule, false after Cancel,
 * and empty after a failed request followed by reject. Screen tests register canned answers before
 * the screen is built, so its first load finds them.
 */
#include "api/api_client.h"
#include "api/containers_api.h"
#include "fake_control_plane.h"
#include "features/containers/container_schedules_screen.h"
#include "features/containers/schedule_dialog.h"
#include "screen_test.h"
#include "test_support.h"
#include "widgets/confirm_dialog.h"
#include "widgets/field_checks.h"
#include "widgets/selectable_text.h"
#include "widgets/snack_bar.h"
#include "widgets/toggle_switch.h"

#include "test_main.h"
#include <QApplication>
#include <QCalendarWidget>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTimeEdit>
#include <QToolButton>
#include <cstdlib>
#include <ctime>

namespace tst_schedules {

namespace {

// What a dialog says of its fields: the message at a field, else its error line.
QString said(QWidget* dialog)
{
    // A visible per-field message takes precedence over the dialog-wide error line, so one call
    // covers both places a refusal can appear; with neither, the result is whatever dialogError
    // returns.
    for (FieldMessage* m : dialog->findChildren<FieldMessage*>())
        if (m->isVisible())
            return m->text();
    return test::dialogError(dialog);
}

} // namespace

namespace {

// Sets the process's time zone for one test and puts the old one back afterwards.
class ZoneScope {
public:
    explicit ZoneScope(const char* zone)
    {
        // Remembers whether TZ was set at all: an unset variable stays an empty optional, which
        // the destructor turns back into unsetenv rather than an empty TZ.
        if (const char* old = std::getenv("TZ"))
            old_ = QByteArray(old);
        setenv("TZ", zone, 1);
        // tzset makes the C library reread TZ now, so the local-time conversions made next see the
        // new zone.
        tzset();
    }
    ~ZoneScope()
    {
        if (old_)
            setenv("TZ", old_->constData(), 1);
        else
            unsetenv("TZ");
        // The same reread after restoring, so the enclosing scope's zone, or the machine's, is in
        // force again.
        tzset();
    }

private:
    // Empty when TZ was unset before this scope.
    std::optional<QByteArray> old_;
};

// Builds one schedule row as the list endpoint returns it, with fixed server, container and
// next-run fields. Keys in extra are added or overwrite the defaults; for example, extra
// {"enabled": false} gives a row the screen shows as switched off.
FakeJson schedule(const char* id, const char* action, const char* type, FakeJson extra = FakeJson::object())
{
    FakeJson s{{"id", id}, {"serverId", "srv-1"}, {"containerId", "c1"}, {"containerName", "web"}, {"action", action},
        {"scheduleType", type}, {"nextRunAt", "2025-03-01T20:00:00Z"}};
    for (const auto& [key, value] : extra.items())
        s[key] = value;
    return s;
}

// Serialises JSON to a QString so QCOMPARE can compare bodies and print both sides when they
// differ.
QString js(const FakeJson& json)
{
    return QString::fromStdString(json.dump());
}

using test::shown;

// The time a picker row of the schedule dialog shows ("weeklyTime", "oneTimeTime").
QString rowTime(QDialog* dialog, const char* row)
{
    // The time is the last label inside the row's button; a button with no labels gives an empty
    // string.
    const QList<QLabel*> labels = dialog->findChild<QPushButton*>(QLatin1String(row))->findChildren<QLabel*>();
    return labels.isEmpty() ? QString() : labels.constLast()->text();
}

// Whether `text` is a time of day to the minute, 24-hour ("20:00", "06:45") or 12-hour ("8:00 PM"), with no
// seconds.
bool isShortTime(const QString& text, QTime time)
{
    // Maps 0..23 to the 12-hour dial: 0 and 12 become 12, 13 becomes 1, and 20 becomes 8.
    const int h12 = time.hour() % 12 == 0 ? 12 : time.hour() % 12;
    // For 20:00 the pattern is ^(0?20:00|8:00[\s\x{202F}]?PM)$, which matches "20:00" or "8:00
    // PM". The optional 0 lets 06:45 match both "06:45" and "6:45". The separator class accepts no
    // space, an ordinary space or the narrow no-break space some locales put before AM/PM, and the
    // anchors reject any seconds.
    const QString pattern = QStringLiteral("^(0?%1:%2|%3:%2[\\s\\x{202F}]?%4)$")
                                .arg(time.hour())
                                .arg(time.minute(), 2, 10, QLatin1Char('0'))
                                .arg(h12)
                                .arg(time.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM"));
    return QRegularExpression(pattern).match(text).hasMatch();
}

} // namespace

// The fake and client used here come from ScreenTest; init starts the fake and cleanup tears it
// down around every test, and the UTC zone is held in utc.
class TestSchedules : public test::ScreenTest {
    Q_OBJECT

    std::unique_ptr<ZoneScope> utc;

    // One answered request: what the page sent before it has been answered too.
    void roundTrip() { test::await(client->aiConfigured()); }

    // A shown, sized top-level widget to parent dialogs, so they open over a visible window and
    // the test can look for them under it.
    std::unique_ptr<QWidget> host()
    {
        auto w = std::make_unique<QWidget>();
        w->resize(900, 700);
        w->show();
        return w;
    }

private slots:
    void init()
    {
        // The zone is fixed before the fake starts, so no part of a test sees the machine's own
        // zone.
        utc = std::make_unique<ZoneScope>("UTC");
        startFake();
    }
    void cleanup()
    {
        // The fake goes first and the zone last, the reverse order of init.
        tearDown();
        utc.reset();
    }

    // Weekdays 0 = Monday .. 6 = Sunday; the expression is in UTC.
    void cronFromLocalTime_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QList<int>>("weekdays");
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QString>("cron");
        // The fixed-offset zones below have no clock change, so for them only the offset matters;
        // the DST rows supply their own dates.
        const QDate winter(2025, 1, 15);
        const QList<int> workdays{0, 1, 2, 3, 4};
        // POSIX TZ strings count west of UTC as positive, so XST-2 is UTC+2. Monday 01:30 local is
        // Sunday 23:30 UTC, so Monday..Friday (0..4 here) become cron days 0..4, Sunday..Thursday,
        // since cron counts from Sunday = 0.
        QTest::newRow("UTC+2, Mon-Fri 01:30: the day before")
            << QByteArray("XST-2") << winter << workdays << QTime(1, 30) << "30 23 * * 0,1,2,3,4";
        // EST5 is UTC-5: 20:00 local is 01:00 UTC the next day, so Monday..Friday move to
        // Tuesday..Saturday, cron 2..6.
        QTest::newRow("UTC-5, Mon-Fri 20:00: the day after")
            << QByteArray("EST5") << winter << workdays << QTime(20, 0) << "0 1 * * 2,3,4,5,6";
        // Saturday (5) 21:00 at UTC-5 is Sunday 02:00 UTC, cron 0.
        QTest::newRow("UTC-5, Sat 21:00 wraps to Sunday")
            << QByteArray("EST5") << winter << QList<int>{5} << QTime(21, 0) << "0 2 * * 0";
        // Monday 08:00 at UTC+9 is Sunday 23:00 UTC, cron 0.
        QTest::newRow("UTC+9, Mon 08:00 wraps back to Sunday")
            << QByteArray("JST-9") << winter << QList<int>{0} << QTime(8, 0) << "0 23 * * 0";
        // With no offset each input day maps to its own cron number, and the output is sorted
        // whatever order the days were given in.
        QTest::newRow("UTC, all days 00:05")
            << QByteArray("UTC") << winter << QList<int>{6, 0, 1, 2, 3, 4, 5} << QTime(0, 5) << "5 0 * * 0,1,2,3,4,5,6";
        // On the day the clock changes the local day has 23 or 25 hours; the dates still decide.
        QTest::newRow("New York, spring-forward day, 20:00 is 00:00 UTC the next day")
            << QByteArray("America/New_York") << QDate(2025, 3, 9) << QList<int>{6} << QTime(20, 0) << "0 0 * * 1";
        // By 23:30 the clock has gone back to UTC-5, so Sunday 23:30 is Monday 04:30 UTC, cron 1.
        QTest::newRow("New York, fall-back day, 23:30 is 04:30 UTC the next day")
            << QByteArray("America/New_York") << QDate(2025, 11, 2) << QList<int>{6} << QTime(23, 30) << "30 4 * * 1";
        // 00:30 comes before that day's change, still UTC+1. Sunday (6) 00:30 is Saturday 23:30
        // UTC, cron 6, and Monday (0) 00:30 is Sunday 23:30, cron 0.
        QTest::newRow("Berlin, spring-forward day, 00:30 is 23:30 UTC the day before")
            << QByteArray("Europe/Berlin") << QDate(2025, 3, 30) << QList<int>{0, 6} << QTime(0, 30) << "30 23 * * 0,6";
    }
    void cronFromLocalTime()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QDate, date);
        QFETCH(QList<int>, weekdays);
        QFETCH(QTime, time);
        QFETCH(QString, cron);
        // The row's own zone nests inside the UTC of init and gives it back when the row ends.
        ZoneScope scope(zone.constData());
        // The date tells the conversion which day's offset to use.
        QCOMPARE(weeklyCronExpression(QSet<int>(weekdays.begin(), weekdays.end()), time, date), cron);
    }

    void defaultDialogCreatesWeekdayStopAtEight()
    {
        fake->onJson("POST", "/api/schedules", {{"id", "s9"}}, 201);
        auto owner = host();
        auto result = showScheduleDialog(owner.get(), client, "c1", "web", "srv-1");
        ScheduleDialog* dialog = shown<ScheduleDialog>(owner.get());
        QVERIFY(dialog);
        // The dialog opens with 20:00 in its weekly time row.
        QVERIFY2(isShortTime(rowTime(dialog, "weeklyTime"), QTime(20, 0)), qPrintable(rowTime(dialog, "weeklyTime")));
        test::button(dialog, "Create")->click();
        // await yields true once the server accepted the schedule.
        QCOMPARE(test::await(std::move(result)), std::optional<bool>(true));
        QCOMPARE(fake->requestsTo("POST", "/api/schedules").size(), 1);
        // With the zone at UTC, the default Monday-to-Friday 20:00 maps straight to cron hour 20
        // and days 1..5; a recurring schedule sends no runOnceAt.
        QCOMPARE(js(fake->lastTo("POST", "/api/schedules").json()),
            js({{"serverId", "srv-1"}, {"containerId", "c1"}, {"containerName", "web"}, {"action", "stop"},
                {"scheduleType", "recurring"}, {"cronExpr", "0 20 * * 1,2,3,4,5"}}));
    }

    // Times show to the minute in the short format, never with seconds; the time picker asks for none.
    void timesShowToTheMinute()
    {
        auto owner = host();
        auto result = showScheduleDialog(owner.get(), client, "c1", "web", "srv-1");
        ScheduleDialog* dialog = shown<ScheduleDialog>(owner.get());
        // Exactly one colon rules out an hours:minutes:seconds display, whatever clock style the
        // locale uses.
        QCOMPARE(rowTime(dialog, "weeklyTime").count(QLatin1Char(':')), 1);
        QVERIFY2(isShortTime(rowTime(dialog, "weeklyTime"), QTime(20, 0)), qPrintable(rowTime(dialog, "weeklyTime")));
        dialog->findChild<QPushButton*>("weeklyTime")->click();
        QDialog* picker = nullptr;
        // The picker may open after the click returns, so QTRY waits; the assignment inside the
        // condition keeps the dialog it found.
        QTRY_VERIFY((picker = shown<QDialog>(dialog, "timePicker")));
        QVERIFY2(!picker->findChild<QTimeEdit*>()->displayFormat().contains(QLatin1Char('s')),
            qPrintable(picker->findChild<QTimeEdit*>()->displayFormat()));
        // Rejecting the picker closes only the picker; the schedule dialog stays open for the
        // Cancel below.
        picker->reject();
        QTRY_VERIFY(!shown<QDialog>(dialog, "timePicker"));
        test::button(dialog, "Cancel")->click();
        // Cancel gives false, not an empty result.
        QCOMPARE(test::await(std::move(result)), std::optional<bool>(false));
    }

    void missingChoicesAreRefusedWithoutARequest()
    {
        auto owner = host();
        auto result = showScheduleDialog(owner.get(), client, "c1", "web", "srv-1");
        ScheduleDialog* dialog = shown<ScheduleDialog>(owner.get());
        // The dialog starts with Monday to Friday on, so clicking each one turns them all off.
        for (const char* day : {"Mon", "Tue", "Wed", "Thu", "Fri"})
            test::button(dialog, day)->click();
        test::button(dialog, "Create")->click();
        // The refusal is shown instead of a request being sent; QTRY because it may appear after
        // the click returns.
        QTRY_COMPARE(said(dialog), QStringLiteral("Select at least one day"));

        // The refusal was about the weekdays: it goes with them.
        test::button(dialog, "One-time")->click();
        QCOMPARE(said(dialog), QString());
        QVERIFY(test::showsText(dialog, "Pick a date"));
        QVERIFY(test::showsText(dialog, "Pick a time"));
        // A date alone is not enough.
        dialog->findChild<QPushButton*>("oneTimeDate")->click();
        QDialog* picker = nullptr;
        QTRY_VERIFY((picker = shown<QDialog>(dialog, "datePicker")));
        auto* calendar = picker->findChild<QCalendarWidget*>();
        // The calendar allows dates from today up to 365 days ahead.
        QCOMPARE(calendar->minimumDate(), QDate::currentDate());
        QCOMPARE(calendar->maximumDate(), QDate::currentDate().addDays(365));
        calendar->setSelectedDate(QDate::currentDate().addDays(3));
        picker->accept();
        const QDate chosen = QDate::currentDate().addDays(3);
        // Once the picker closes, the date row shows the chosen date in ISO form.
        QTRY_VERIFY(test::showsText(dialog, chosen.toString("yyyy-MM-dd")));
        test::button(dialog, "Create")->click();
        // With only the date set, the one-time refusal asks for both.
        QTRY_COMPARE(said(dialog), QStringLiteral("Pick a date and time"));
        // The time still wanted takes the focus.
        QCOMPARE(dialog->focusWidget(), dialog->findChild<QPushButton*>("oneTimeTime"));
        // None of the refusals sent anything.
        QCOMPARE(fake->countOf("POST", "/api/schedules"), 0);

        // Switching back keeps the weekday choice (none) and the date.
        test::button(dialog, "Recurring")->click();
        // Recurring still has no days, so the same weekday refusal comes back.
        test::button(dialog, "Create")->click();
        QTRY_COMPARE(said(dialog), QStringLiteral("Select at least one day"));
        test::button(dialog, "One-time")->click();
        // The one-time date survived both mode switches.
        QVERIFY(test::showsText(dialog, chosen.toString("yyyy-MM-dd")));

        test::button(dialog, "Cancel")->click();
        QCOMPARE(test::await(std::move(result)), std::optional<bool>(false));
    }

    void oneTimeRunIsSentInUtc()
    {
        // The time picked in Berlin differs from UTC by one or two hours, depending on tomorrow's
        // offset. expected uses the same rule, so the test holds on either side of a clock change.
        ZoneScope berlin("Europe/Berlin");
        fake->onJson("POST", "/api/schedules", {{"id", "s9"}}, 201);
        auto owner = host();
        auto result = showScheduleDialog(owner.get(), client, "c1", "web", "srv-1");
        ScheduleDialog* dialog = shown<ScheduleDialog>(owner.get());
        test::button(dialog, "Start")->click();
        test::button(dialog, "One-time")->click();
        // Tomorrow lies inside the calendar's range of today to a year ahead.
        const QDate day = QDate::currentDate().addDays(1);
        dialog->findChild<QPushButton*>("oneTimeDate")->click();
        QDialog* picker = nullptr;
        QTRY_VERIFY((picker = shown<QDialog>(dialog, "datePicker")));
        picker->findChild<QCalendarWidget*>()->setSelectedDate(day);
        picker->accept();
        dialog->findChild<QPushButton*>("oneTimeTime")->click();
        QTRY_VERIFY((picker = shown<QDialog>(dialog, "timePicker")));
        picker->findChild<QTimeEdit*>()->setTime(QTime(6, 45));
        picker->accept();
        QTRY_VERIFY2(
            isShortTime(rowTime(dialog, "oneTimeTime"), QTime(6, 45)), qPrintable(rowTime(dialog, "oneTimeTime")));
        test::button(dialog, "Create")->click();
        QCOMPARE(test::await(std::move(result)), std::optional<bool>(true));
        const FakeJson body = fake->last().json();
        QCOMPARE(js(body["action"]), js("start"));
        QCOMPARE(js(body["scheduleType"]), js("once"));
        // A one-time schedule carries runOnceAt instead of a cron expression.
        QVERIFY(!body.contains("cronExpr"));
        // Built from the same local date and time and converted with Qt; with tomorrow at UTC+1,
        // 06:45 local must arrive as 05:45 UTC.
        const QDateTime expected = QDateTime(day, QTime(6, 45), Qt::LocalTime).toUTC();
        // Parsed and compared as a QDateTime, so the check compares the instant, not the exact
        // text the dialog wrote.
        QCOMPARE(QDateTime::fromString(QString::fromStdString(body["runOnceAt"].get<std::string>()), Qt::ISODateWithMs),
            expected);
    }

    void refusedRequestShowsTheFailureAndStaysOpen()
    {
        // The shown error is built from the status and the body's error field, as the expected
        // message below shows.
        fake->onJson("POST", "/api/schedules", {{"error", "container not found"}}, 404);
        auto owner = host();
        auto result = showScheduleDialog(owner.get(), client, "c1", "web", "srv-1");
        ScheduleDialog* dialog = shown<ScheduleDialog>(owner.get());
        auto* create = test::button(dialog, "Create");
        create->click();
        QTRY_COMPARE(test::dialogError(dialog),
            QStringLiteral("Failed to create schedule: ApiException(404): container not found"));
        // Create is enabled again once the failure is in, so the same dialog can retry.
        QTRY_VERIFY(create->isEnabled());
        QVERIFY(dialog->isVisible());
        dialog->reject();
        // After a failed request, reject yields an empty result, unlike Cancel on an untouched
        // dialog.
        QCOMPARE(test::await(std::move(result)), std::nullopt);
    }

    void rowsShowTimingStatusAndFlag()
    {
        // s1 has no enabled key; s2 is disabled with a null last status; s3 has a failed last run.
        // Each row covers one of these cases.
        fake->onJson("GET", "/api/schedules",
            FakeJson::array({schedule("s1", "stop", "recurring", {{"cronExpr", "0 1 * * 2,3,4,5,6"}}),
                schedule("s2", "start", "once",
                    {{"runOnceAt", "2025-03-01T20:00:00Z"}, {"lastRunAt", "2025-02-28T20:00:00.250Z"},
                        {"lastRunStatus", nullptr}, {"enabled", false}}),
                schedule("s3", "start", "recurring",
                    {{"cronExpr", "5 0 * * 0"}, {"lastRunAt", "2025-02-28T20:00:00Z"}, {"lastRunStatus", "failed"}})}));
        ContainerSchedulesScreen screen(client, "srv-1", "c1", "web");
        screen.resize(900, 600);
        screen.show();
        // Three switches means the list has loaded and every row is drawn.
        QTRY_COMPARE(screen.switches().size(), 3);
        // The list request filters by container id in its query.
        QVERIFY(fake->received("/api/schedules?containerId=c1"));
        QVERIFY(test::showsText(&screen, "Schedules — web"));
        // Recurring rows show the cron expression as stored, marked UTC, with no conversion back
        // to local time.
        QVERIFY(test::showsText(&screen, "Stop — Recurring (0 1 * * 2,3,4,5,6, UTC)"));
        // A row with no lastRunAt reads "Never run". Times show to the millisecond, and here in
        // UTC because the zone is UTC.
        QVERIFY(test::showsText(&screen, "Never run • next: 2025-03-01 20:00:00.000"));
        QVERIFY(test::showsText(&screen, "Start — Once at 2025-03-01 20:00:00.000"));
        // A null lastRunStatus shows as a dash.
        QVERIFY(test::showsText(&screen, "Last run: 2025-02-28 20:00:00.250 (—) • next: 2025-03-01 20:00:00.000"));
        QVERIFY(test::showsText(&screen, "Last run: 2025-02-28 20:00:00.000 (failed) • next: 2025-03-01 20:00:00.000"));
        // No "enabled" in the JSON counts as on.
        QCOMPARE(screen.switches()[0]->isOn(), true);
        QCOMPARE(screen.switches()[1]->isOn(), false);
        // One row is off, so there is one disabled icon and two enabled ones.
        QCOMPARE(screen.findChildren<QLabel*>("disabledIcon").size(), 1);
        QCOMPARE(screen.findChildren<QLabel*>("enabledIcon").size(), 2);
    }

    void listStates_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("text");
        // An empty list gives the placeholder text.
        QTest::newRow("empty") << 200 << QByteArray("[]") << "No schedules for this container.";
        // A failure body that is not JSON still ends up verbatim in the message, after the status.
        QTest::newRow("refused") << 500 << QByteArray("database down")
                                 << "Failed to load schedules: ApiException(500): database down";
    }
    void listStates()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, text);
        // Answers with raw text, so the success row and the failure row share one path.
        fake->on("GET", "/api/schedules", HttpResponse::text(status, body));
        ContainerSchedulesScreen screen(client, "srv-1", "c1", "web");
        screen.show();
        QTRY_VERIFY(test::showsText(&screen, text));
    }

    void toggleReloadsOrKeepsTheSwitch()
    {
        fake->onJson("GET", "/api/schedules",
            FakeJson::array({schedule("s1", "stop", "recurring", {{"cronExpr", "0 1 * * 2"}})}));
        // The first PATCH fails, whatever the id.
        fake->on("PATCH", "/api/schedules/{id}", HttpResponse::text(500, "store locked"));
        ContainerSchedulesScreen screen(client, "srv-1", "c1", "web");
        screen.resize(900, 600);
        screen.show();
        QTRY_COMPARE(screen.switches().size(), 1);
        screen.switches()[0]->click();
        // A failed toggle is reported in a snack bar, not in the list.
        QTRY_VERIFY(SnackBar::current(&screen));
        QCOMPARE(SnackBar::current(&screen)->text(),
            QStringLiteral("Failed to update schedule: ApiException(500): store locked"));
        // The switch goes back to on and no reload is made (still one GET), though the body shows
        // the flip that was tried.
        QCOMPARE(screen.switches()[0]->isOn(), true);
        QCOMPARE(fake->countOf("GET", "/api/schedules"), 1);
        QCOMPARE(js(fake->last().json()), js({{"enabled", false}}));

        // Second round: the PATCH succeeds and the reload returns the row disabled.
        fake->on("PATCH", "/api/schedules/{id}", HttpResponse::empty(204));
        fake->onJson("GET", "/api/schedules",
            FakeJson::array({schedule("s1", "stop", "recurring", {{"cronExpr", "0 1 * * 2"}, {"enabled", false}})}));
        screen.switches()[0]->click();
        // A successful toggle starts a reload, and the switch state then comes from the reloaded
        // row.
        QTRY_COMPARE(fake->countOf("GET", "/api/schedules"), 2);
        QTRY_VERIFY(!screen.isLoading() && screen.switches().size() == 1 && !screen.switches()[0]->isOn());
    }

    // A schedule's switch drawn again by the reload that its answer starts, under the pointer: the second
    // press of a double click lands on the new switch and sends nothing, as long as the double-click
    // interval since the first runs.
    void aSecondPressOnTheRedrawnSwitchSendsNothing()
    {
        // The guard restores the application-wide double-click interval however the test ends, so
        // later tests see the usual value.
        const auto restore = qScopeGuard(
            [interval = QApplication::doubleClickInterval()] { QApplication::setDoubleClickInterval(interval); });
        // Five seconds: the reload and relayout fit within it, so the second click still counts as
        // the second press of a double click.
        QApplication::setDoubleClickInterval(5000);
        fake->onJson("GET", "/api/schedules",
            FakeJson::array({schedule("s1", "stop", "recurring", {{"cronExpr", "0 1 * * 2"}})}));
        fake->on("PATCH", "/api/schedules/{id}", HttpResponse::empty(204));
        ContainerSchedulesScreen screen(client, "srv-1", "c1", "web");
        screen.resize(900, 600);
        screen.show();
        QTRY_COMPARE(screen.switches().size(), 1);
        QPointer<ToggleSwitch> first = screen.switches()[0];
        // A widget's rectangle in screen coordinates, used to compare the old and new switch
        // positions.
        const auto placeOf = [&screen](const QWidget* w) { return QRect(w->mapTo(&screen, QPoint(0, 0)), w->size()); };
        QTRY_VERIFY(first->isVisible());
        // Flushes pending layout so the first switch has its final geometry before it is measured.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const QRect firstAt = placeOf(first);
        QTest::mouseClick(first, Qt::LeftButton);
        QTRY_COMPARE(fake->countOf("GET", "/api/schedules"), 2);
        // The reload replaced the switch widget; comparing with the QPointer confirms the switch
        // is a new object.
        QTRY_VERIFY(!screen.isLoading() && screen.switches().size() == 1 && screen.switches()[0] != first.data()
            && screen.switches()[0]->isVisible());
        // Once laid out, the new switch stands where the first was: the second press lands on it.
        QTRY_COMPARE(placeOf(screen.switches()[0]), firstAt);
        // The same spot, still inside the double-click interval: this press must not send a PATCH.
        QTest::mouseClick(screen.switches()[0], Qt::LeftButton);
        // Lets anything the click started reach the fake before counting.
        QVERIFY(test::settle(client));
        // Only the first click's PATCH arrived.
        QCOMPARE(fake->countOf("PATCH", "/api/schedules/{id}"), 1);
    }

    void deleteAsksThenReloads()
    {
        fake->onJson("GET", "/api/schedules",
            FakeJson::array({schedule("s1", "stop", "recurring", {{"cronExpr", "0 1 * * 2"}})}));
        fake->on("DELETE", "/api/schedules/{id}", HttpResponse::empty(204));
        ContainerSchedulesScreen screen(client, "srv-1", "c1", "web");
        screen.resize(900, 600);
        screen.show();
        QTRY_COMPARE(screen.switches().size(), 1);
        auto* remove = screen.findChild<QToolButton*>("deleteSchedule");
        // The icon button is found by object name, and its tooltip labels it.
        QVERIFY(remove && remove->toolTip() == "Delete");
        remove->click();
        ConfirmDialog* confirm = nullptr;
        QTRY_VERIFY((confirm = shown<ConfirmDialog>(&screen)));
        QVERIFY(test::showsText(confirm, "Delete schedule?"));
        // The prompt names both the action and the container.
        QVERIFY(test::showsText(confirm, "Remove the stop schedule for web?"));
        test::button(confirm, "Cancel")->click();
        // Any DELETE the Cancel had started would have reached the fake by now.
        roundTrip();
        QCOMPARE(fake->countOf("DELETE", "/api/schedules/{id}"), 0);

        remove->click();
        QTRY_VERIFY((confirm = shown<ConfirmDialog>(&screen)));
        test::button(confirm, "Delete")->click();
        // Confirming deletes the schedule and then reloads the list; the reload is the second GET.
        QTRY_COMPARE(fake->countOf("GET", "/api/schedules"), 2);
        // The schedule id goes in the path.
        QCOMPARE(fake->requestsTo("DELETE", "/api/schedules/{id}").first().path(), QByteArray("/api/schedules/s1"));
    }

    void addReloadsOnlyAfterCreation()
    {
        fake->onJson("GET", "/api/schedules", FakeJson::array());
        fake->onJson("POST", "/api/schedules", {{"id", "s9"}}, 201);
        ContainerSchedulesScreen screen(client, "srv-1", "c1", "web");
        screen.resize(900, 600);
        screen.show();
        QTRY_VERIFY(test::showsText(&screen, "No schedules for this container."));
        screen.addButton()->click();
        ScheduleDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = shown<ScheduleDialog>(&screen)));
        test::button(dialog, "Cancel")->click();
        // Cancel closes the dialog, and so does reject below.
        QTRY_VERIFY(!shown<ScheduleDialog>(&screen));
        screen.addButton()->click();
        QTRY_VERIFY((dialog = shown<ScheduleDialog>(&screen)));
        dialog->reject();
        QTRY_VERIFY(!shown<ScheduleDialog>(&screen));
        roundTrip();
        // Neither close started a reload, so the initial load is still the only GET.
        QCOMPARE(fake->countOf("GET", "/api/schedules"), 1);

        screen.addButton()->click();
        QTRY_VERIFY((dialog = shown<ScheduleDialog>(&screen)));
        test::button(dialog, "Create")->click();
        // Creating a schedule reloads the list.
        QTRY_COMPARE(fake->countOf("GET", "/api/schedules"), 2);
    }
};

} // namespace tst_schedules

// Entry point that runs this test class.
VORNICK_TEST_MAIN(tst_schedules, TestSchedules)
#include "tst_schedules.moc"
