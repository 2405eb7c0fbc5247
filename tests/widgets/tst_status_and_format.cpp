/*
 * Table-driven checks of the status and formatting helpers the widgets use: tone colours,
 * container and server status labels, usage tones, relative-age and duration text, the
 * compact-width threshold and the messages for load errors. Each _data slot adds named rows, and
 * the slot of the same name reads them with QFETCH and compares them with the helper's result, so
 * a new case is one more newRow line. Time cases are pinned to the fixed `now` and build their
 * instants with before(), so their boundaries hold whenever the test runs; only
 * heartbeatComparedAcrossTimeZones reads the real clock.
 */
#include "api/api_exception.h"
#include "models/json.h"
#include "widgets/describe_load_error.h"
#include "widgets/formatting.h"
#include "widgets/status_helpers.h"

#include "test_main.h"
#include <QtTest>

namespace tst_status_and_format {

using namespace std::chrono;

namespace {

// Holds a heartbeat and a status so the record-taking helpers can be checked against
// serverStatusFrom on the same values.
struct FakeServer {
    std::optional<Instant> lastHeartbeatAt;
    QString status;
};

// A fixed UTC reference from which every age in the tables is measured.
const QDateTime now = QDateTime::fromString(QStringLiteral("2024-05-01T12:00:00Z"), Qt::ISODate);

// `now` less an age in microseconds.
Instant before(qint64 ageUs)
{
    // Milliseconds times 1000 give microseconds before the age is taken off, e.g. 5'000'000 gives
    // five seconds before `now`; a negative age gives an instant after it.
    return Instant::fromMicrosecondsSinceEpoch(now.toMSecsSinceEpoch() * 1000 - ageUs, Qt::UTC);
}

} // namespace

class TestStatusAndFormat : public QObject {
    Q_OBJECT

private slots:
    void toneColours_data()
    {
        QTest::addColumn<StatusTone>("tone");
        QTest::addColumn<uint>("argb");
        QTest::newRow("healthy") << StatusTone::Healthy << 0xFF4CC26Au;
        QTest::newRow("warning") << StatusTone::Warning << 0xFFE0A93Bu;
        QTest::newRow("failed") << StatusTone::Failed << 0xFFF0625Au;
        QTest::newRow("neutral") << StatusTone::Neutral << 0xFF8D98A5u;
    }
    void toneColours()
    {
        QFETCH(StatusTone, tone);
        QFETCH(uint, argb);
        // rgba() includes the alpha byte, so the alpha channel is compared as well as the colour.
        QCOMPARE(toneColor(tone).rgba(), QRgb(argb));
    }

    void containerStates_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("statusText");
        QTest::addColumn<bool>("detailed");
        QTest::addColumn<QString>("label");
        QTest::addColumn<StatusTone>("tone");
        // Rows with `detailed` false call containerStatus with the state alone, and their status
        // text is unused.
        QTest::newRow("running") << "running"
                                 << "" << false << "Running" << StatusTone::Healthy;
        QTest::newRow("paused") << "paused"
                                << "" << false << "Paused" << StatusTone::Warning;
        QTest::newRow("restarting") << "restarting"
                                    << "" << false << "Restarting" << StatusTone::Warning;
        QTest::newRow("exited is stopped") << "exited"
                                           << "" << false << "Stopped" << StatusTone::Neutral;
        QTest::newRow("created") << "created"
                                 << "" << false << "Created" << StatusTone::Neutral;
        QTest::newRow("removing") << "removing"
                                  << "" << false << "Removing" << StatusTone::Neutral;
        QTest::newRow("dead") << "dead"
                              << "" << false << "Failed" << StatusTone::Failed;
        QTest::newRow("empty") << ""
                               << "" << false << "Unknown" << StatusTone::Neutral;
        // State matching is case-sensitive: an unmatched state, here "Running" or "pending", gets
        // its first letter capitalised as the label and the Neutral tone.
        QTest::newRow("case matters") << "Running"
                                      << "" << false << "Running" << StatusTone::Neutral;
        QTest::newRow("other capitalised") << "pending"
                                           << "" << false << "Pending" << StatusTone::Neutral;
        // Health text turns a running container into Warning, and "Health: Starting" matches in
        // any case.
        QTest::newRow("health starting") << "running"
                                         << "Up 3 s (Health: Starting)" << true << "Starting" << StatusTone::Warning;
        // "unhealthy" wins over "starting" when both appear.
        QTest::newRow("unhealthy wins") << "running"
                                        << "Up (unhealthy) health: starting" << true << "Unhealthy"
                                        << StatusTone::Warning;
        // Health text is ignored once the state is not running.
        QTest::newRow("paused ignores health") << "paused"
                                               << "health: starting" << true << "Paused" << StatusTone::Warning;
        // An empty status text is passed as std::nullopt, so this row checks that the detailed
        // form with no text matches the plain one.
        QTest::newRow("running no status") << "running"
                                           << "" << true << "Running" << StatusTone::Healthy;
    }
    void containerStates()
    {
        QFETCH(QString, state);
        QFETCH(QString, statusText);
        QFETCH(bool, detailed);
        QFETCH(QString, label);
        QFETCH(StatusTone, tone);
        const StatusResult r = detailed
            ? containerStatusDetailed(state, statusText.isEmpty() ? std::nullopt : std::optional(statusText))
            : containerStatus(state);
        QCOMPARE(r.label, label);
        QCOMPARE(r.tone, tone);
    }

    void serverStates_data()
    {
        // -1 stands for no heartbeat at all; other negative ages are heartbeats in the future.
        QTest::addColumn<qint64>("ageUs"); // -1: no heartbeat
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("label");
        QTest::addColumn<StatusTone>("tone");
        QTest::newRow("fresh") << qint64(5'000'000) << "online"
                               << "Online" << StatusTone::Healthy;
        // 180 s old still counts as online, and a single microsecond more is Disconnected, so the
        // age is compared at microsecond precision.
        QTest::newRow("exactly 180 s") << qint64(180'000'000) << "online"
                                       << "Online" << StatusTone::Healthy;
        QTest::newRow("a microsecond later") << qint64(180'000'001) << "online"
                                             << "Disconnected" << StatusTone::Failed;
        QTest::newRow("a millisecond later") << qint64(180'001'000) << "online"
                                             << "Disconnected" << StatusTone::Failed;
        // A heartbeat ahead of `now` counts as fresh rather than stale.
        QTest::newRow("future heartbeat") << qint64(-60'000'000) << "online"
                                          << "Online" << StatusTone::Healthy;
        QTest::newRow("no heartbeat") << qint64(-1) << "online"
                                      << "Waiting for agent" << StatusTone::Neutral;
        // With a fresh heartbeat, any status other than "online" still shows as a capitalised
        // label with the Failed tone.
        QTest::newRow("other status") << qint64(1'000'000) << "maintenance"
                                      << "Maintenance" << StatusTone::Failed;
        QTest::newRow("empty status") << qint64(-1) << ""
                                      << "Unknown" << StatusTone::Failed;
    }
    void serverStates()
    {
        QFETCH(qint64, ageUs);
        QFETCH(QString, status);
        QFETCH(QString, label);
        QFETCH(StatusTone, tone);
        std::optional<Instant> heartbeat;
        if (ageUs != -1)
            heartbeat = before(ageUs);
        const StatusResult r = serverStatusFrom(heartbeat, status, now);
        QCOMPARE(r.label, label);
        QCOMPARE(r.tone, tone);
        // The record form gives the same, and "online" means exactly the healthy tone.
        const FakeServer server{heartbeat, status};
        // The record overload must give the very same StatusResult, label and tone alike.
        QCOMPARE(serverStatus(server, now), r);
        // Online is exactly the Healthy tone, so "Waiting for agent" and the Failed rows are all
        // offline.
        QCOMPARE(isServerOnline(server, now), tone == StatusTone::Healthy);
    }

    // A beat 30 s old must read Online both through the two-argument overload and when given in
    // local time against a UTC `now`, so the age is taken between instants, not clock fields.
    void heartbeatComparedAcrossTimeZones()
    {
        // A UTC instant from the control plane against the local clock.
        const QDateTime beat = QDateTime::currentDateTimeUtc().addSecs(-30);
        QCOMPARE(serverStatusFrom(beat, QStringLiteral("online")).label, QStringLiteral("Online"));
        QCOMPARE(serverStatusFrom(beat.toLocalTime(), QStringLiteral("online"), QDateTime::currentDateTimeUtc()).label,
            QStringLiteral("Online"));
    }

    void usageTones_data()
    {
        QTest::addColumn<double>("percent");
        QTest::addColumn<StatusTone>("tone");
        // The rows pin the bounds: below 74.5 is Healthy, 74.5 up to just under 89.5 is Warning,
        // and 89.5 or more is Failed.
        QTest::newRow("74.49") << 74.49 << StatusTone::Healthy;
        QTest::newRow("74.5") << 74.5 << StatusTone::Warning;
        QTest::newRow("89.49") << 89.49 << StatusTone::Warning;
        QTest::newRow("89.5") << 89.5 << StatusTone::Failed;
        QTest::newRow("100") << 100.0 << StatusTone::Failed;
        QTest::newRow("0") << 0.0 << StatusTone::Healthy;
    }
    void usageTones()
    {
        QFETCH(double, percent);
        QFETCH(StatusTone, tone);
        QCOMPARE(usageTone(percent), tone);
    }

    void ago_data()
    {
        QTest::addColumn<qint64>("ageUs");
        QTest::addColumn<QString>("text");
        // Any age under 10 s, even a microsecond short of it, reads "just now"; from there seconds
        // are truncated, so 59.9 s gives "59 s ago".
        QTest::newRow("9.9 s") << qint64(9'900'000) << "just now";
        QTest::newRow("a microsecond short of 10 s") << qint64(9'999'999) << "just now";
        QTest::newRow("10 s") << qint64(10'000'000) << "10 s ago";
        QTest::newRow("59.9 s") << qint64(59'900'000) << "59 s ago";
        // Each unit is floored: 3599 s is "59 min", 23 h 59 min is "23 h", and only a full 24 h
        // becomes "1 d".
        QTest::newRow("60 s") << qint64(60'000'000) << "1 min ago";
        QTest::newRow("3599 s") << qint64(3'599'000'000) << "59 min ago";
        QTest::newRow("3600 s") << qint64(3'600'000'000) << "1 h ago";
        QTest::newRow("23 h 59 min") << qint64((23 * 60 + 59) * 60'000'000LL) << "23 h ago";
        QTest::newRow("24 h") << qint64(24 * 3'600'000'000LL) << "1 d ago";
        // An instant in the future also reads "just now".
        QTest::newRow("future") << qint64(-3'600'000'000) << "just now";
    }
    void ago()
    {
        QFETCH(qint64, ageUs);
        QFETCH(QString, text);
        QCOMPARE(formatAgo(before(ageUs), now), text);
    }

    void durations_data()
    {
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("go");
        QTest::addColumn<QString>("range");
        // Both forms truncate: below an hour to whole minutes (59 s gives 0), from an hour up to
        // whole hours (90 min gives 1 h), and they have no day unit, so 7 days is 168 h.
        QTest::newRow("under a minute") << qint64(59000) << "0m"
                                        << "0 min";
        QTest::newRow("30 min") << qint64(30 * 60000) << "30m"
                                << "30 min";
        QTest::newRow("45 min") << qint64(45 * 60000) << "45m"
                                << "45 min";
        QTest::newRow("59 min 59 s") << qint64(3599000) << "59m"
                                     << "59 min";
        QTest::newRow("1 h") << qint64(3600000) << "1h"
                             << "1 h";
        QTest::newRow("90 min") << qint64(90 * 60000) << "1h"
                                << "1 h";
        QTest::newRow("6 h") << qint64(6 * 3600000) << "6h"
                             << "6 h";
        QTest::newRow("7 days") << qint64(7 * 24 * 3600000LL) << "168h"
                                << "168 h";
    }
    void durations()
    {
        QFETCH(qint64, ms);
        QFETCH(QString, go);
        QFETCH(QString, range);
        QCOMPARE(goDuration(milliseconds(ms)), go);
        QCOMPARE(formatRange(milliseconds(ms)), range);
    }

    void compactWidth()
    {
        // The threshold is strict: anything below 600 is compact, and 600 itself is not.
        QVERIFY(isCompactWidth(599.9));
        QVERIFY(!isCompactWidth(600.0));
        QWidget window;
        window.resize(599, 300);
        // Only the window is resized, never the child, so the widget form must judge by the window
        // it sits in.
        auto* child = new QWidget(&window);
        QVERIFY(isCompactWidth(child));
        window.resize(600, 300);
        QVERIFY(!isCompactWidth(child));
    }

    void loadErrors_data()
    {
        QTest::addColumn<std::exception_ptr>("error");
        QTest::addColumn<QString>("text");
        // 401 and 403 share one access message, and the server's own text is dropped.
        const QString access = QStringLiteral("You don't have access to this. Try signing in again.");
        QTest::newRow("401") << std::make_exception_ptr(ApiException(401, QStringLiteral("bad token"))) << access;
        QTest::newRow("403 with text") << std::make_exception_ptr(ApiException(403, QStringLiteral("nope"))) << access;
        QTest::newRow("text") << std::make_exception_ptr(ApiException(500, QStringLiteral("disk full"))) << "disk full";
        // Other status codes show the server's text, and with empty text a generic message naming
        // the code.
        QTest::newRow("empty text") << std::make_exception_ptr(ApiException(409, QString()))
                                    << "The server returned an error (409).";
        QTest::newRow("maintenance window")
            << std::make_exception_ptr(MaintenanceWindowException(409, QStringLiteral("outside window"), {}, false))
            << "outside window";
        // Network failures get a fixed message whatever the exception's text.
        QTest::newRow("network") << std::make_exception_ptr(NetworkException(QStringLiteral("Connection refused")))
                                 << "Couldn't reach the control plane. Check your connection and try again.";
        // The format-error row uses a real exception from parsing malformed JSON, and its expected
        // text is whatever errorText gives for it.
        std::exception_ptr parse;
        try {
            const Json parsed = Json::parse("{oops");
            QVERIFY(parsed.is_null());
        } catch (...) {
            parse = std::current_exception();
        }
        QTest::newRow("format error") << parse << errorText(parse);
        // Exceptions of other types are described by their what() text.
        QTest::newRow("other") << std::make_exception_ptr(std::runtime_error("boom")) << "boom";
    }
    void loadErrors()
    {
        QFETCH(std::exception_ptr, error);
        QFETCH(QString, text);
        QCOMPARE(describeLoadError(error), text);
        // Every expected text is non-empty, so no row can pass with a blank message.
        QVERIFY(!text.isEmpty());
    }
};

} // namespace tst_status_and_format

VORNICK_TEST_MAIN(tst_status_and_format, TestStatusAndFormat)
#include "tst_status_and_format.moc"
