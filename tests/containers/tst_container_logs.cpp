/*
 * Tests the container log screen against a fake control plane. Each test opens a
 * ContainerLogsScreen and catches every log WebSocket it opens, with its request, in streams. The
 * test then feeds JSON chunks through the newest socket and checks the pane's rows, the status
 * text, the dialogs and the requests the screen makes. init starts a fresh fake for each test and
 * registers the socket and AI status routes before any screen exists; cleanup deletes the screen
 * before tearing the fake down. sendAndSettle ends each batch with a marker line, so a test knows
 * every earlier frame has been taken in before it checks anything.
 */
#include "api/api_client.h"
#include "features/containers/container_logs_screen.h"
#include "features/containers/log_line_model.h"
#include "features/containers/log_pane.h"
#include "screen_test.h"
#include "test_main.h"
#include "test_support.h"
#include "theme/app_theme.h"
#include "widgets/snack_bar.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QClipboard>
#include <QDialog>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QtTest>

namespace tst_container_logs {

namespace {

// QPointer makes a socket that has since been deleted read as null instead of leaving a dangling
// pointer.
struct Stream {
    QPointer<QWebSocket> socket;
    // The request that opened the socket, kept so tests can read its query for since, until and
    // with.
    HttpRequest request;
};

// One log line shaped as the stream sends it. A nanos value of 0 means no timestamp, which the
// pane shows with no time (see timeAndPrefix). The default container is the screen's own id.
FakeJson line(const QString& message, qint64 nanos = 0, const char* container = "c1aaaaaaaaaa")
{
    return {{"timestampUnixNano", nanos}, {"containerId", container}, {"stream", "stdout"},
        {"message", message.toStdString()}};
}

// Messages run from m<from> upward, so the rows show which lines the ring kept; for example
// numbered(5, 3) gives m5, m6 and m7.
FakeJson numbered(int from, int count)
{
    FakeJson lines = FakeJson::array();
    for (int i = from; i < from + count; ++i)
        lines.push_back(line(QStringLiteral("m%1").arg(i)));
    return lines;
}

// Wraps lines in a chunk frame, serialised to the text a WebSocket message carries.
QString chunk(const FakeJson& lines)
{
    return QString::fromStdString(FakeJson{{"containerId", "c1"}, {"lines", lines}}.dump());
}

// The open dialog with this object name, once it is shown.
QDialog* dialogNamed(const QString& name)
{
    // Only visible top-level dialogs count, so a picker that has already closed is not matched
    // while the next one with the same object name is awaited.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible() && d->objectName() == name)
            return d;
    return nullptr;
}

// Same search by window title, for the confirmation and download dialogs, which are told apart by
// their titles.
QDialog* dialogTitled(const QString& title)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible() && d->windowTitle() == title)
            return d;
    return nullptr;
}

// The screen's query times are compared in UTC with milliseconds. Converting the local picker
// times the same way here keeps the checks independent of the machine's time zone.
QString utcIso(const QDateTime& local)
{
    return local.toUTC().toString(Qt::ISODateWithMs);
}

} // namespace

// streams records every log socket the screen opens, in order. A reconnect therefore shows up as a
// new entry, and the last entry is the socket the screen currently reads.
class TestContainerLogs : public test::ScreenTest {
    Q_OBJECT

    QList<Stream> streams;
    // Deleted and reset in cleanup. open overwrites it without deleting, so each test calls open
    // at most once.
    ContainerLogsScreen* screen = nullptr;

    // dep-1 by default, so the combine dialog has a deployment whose other containers it can
    // offer; nullopt leaves the screen without one.
    ContainerLogsScreen* open(std::optional<QString> deployment = QStringLiteral("dep-1"))
    {
        screen = new ContainerLogsScreen(client, "s1", "c1aaaaaaaaaa", "web", deployment);
        screen->resize(900, 600);
        screen->show();
        return screen;
    }
    // Precondition: at least one stream has arrived. Tests wait for streams.size() before calling
    // this, since constLast on an empty list is invalid.
    QWebSocket* stream() { return streams.constLast().socket; }
    int rows() const { return screen->pane()->model()->rowCount(); }
    QToolButton* tool(const char* name) const { return screen->findChild<QToolButton*>(QLatin1String(name)); }

    // Sends the frames, then a marker line, and waits until the marker is taken in.
    void sendAndSettle(const QStringList& frames)
    {
        // Frames and marker go over the same socket in order, so once the marker is the last row,
        // every earlier frame has been handled.
        for (const QString& f : frames)
            stream()->sendTextMessage(f);
        stream()->sendTextMessage(chunk(FakeJson::array({line("marker")})));
        // rows() > 0 is tested first, so entry is never read from an empty model.
        QTRY_VERIFY(rows() > 0 && screen->pane()->model()->entry(rows() - 1).line.message == "marker");
    }

private slots:
    void initTestCase() { AppTheme::apply(); }
    void init()
    {
        startFake();
        streams.clear();
        // Registered before any screen opens, so the first connection is not missed; each
        // connection appends its socket and request.
        fake->onSocket("/api/servers/{sid}/containers/{cid}/logs/stream", [this](QWebSocket* s, const HttpRequest& r) {
            streams.append({s, r});
        });
        // AI is reported as not configured by default, keeping the analyze button hidden unless a
        // test replaces this reply.
        fake->onJson("GET", "/api/ai/status", {{"configured", false}});
    }
    void cleanup()
    {
        // The screen is deleted before tearDown and then set to null, so its sockets go away while
        // the fake still runs.
        delete screen;
        screen = nullptr;
        tearDown();
    }

    // The expectations imply a capacity of 5000. Sending 4999 and then 3 gives 5002 lines, so the
    // two oldest go and the first row is m2. Sending 6000 at once keeps m1000 to m5999. Thirty
    // lines stay whole, from m0 to m29.
    void ring_data()
    {
        QTest::addColumn<QList<int>>("chunks");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::newRow("4999 and 3") << QList<int>{4999, 3} << "m2"
                                    << "m5001";
        QTest::newRow("6000 at once") << QList<int>{6000} << "m1000"
                                      << "m5999";
        QTest::newRow("under the bound") << QList<int>{10, 20} << "m0"
                                         << "m29";
    }
    void ring()
    {
        QFETCH(QList<int>, chunks);
        QFETCH(QString, first);
        QFETCH(QString, last);
        open();
        QTRY_COMPARE(streams.size(), 1);
        int next = 0;
        for (int n : chunks) {
            stream()->sendTextMessage(chunk(numbered(next, n)));
            next += n;
            // After each chunk the row count is the running total capped at the capacity. Waiting
            // per chunk keeps the chunks from being counted as one.
            QTRY_COMPARE(rows(), std::min(next, LogLineModel::capacity));
        }
        QCOMPARE(screen->pane()->model()->entry(0).line.message, first);
        QCOMPARE(screen->pane()->model()->entry(rows() - 1).line.message, last);
    }

    // The expectations set these rules. A frame with an error shows the error and drops its lines,
    // while an empty error counts as none and done still adds its lines. Text that is not a JSON
    // object, lines that are not an array or a line with a non-text message add nothing and set no
    // status, and a later error replaces an earlier one.
    void chunks_data()
    {
        QTest::addColumn<QStringList>("frames");
        QTest::addColumn<QStringList>("added");
        QTest::addColumn<std::optional<QString>>("status");
        const FakeJson two = FakeJson::array({line("a"), line("b")});
        QTest::newRow("lines with an error: status only")
            << QStringList{QString::fromStdString(FakeJson{{"lines", two}, {"error", "no such container"}}.dump())}
            << QStringList{} << std::optional<QString>("no such container");
        QTest::newRow("empty error: lines added")
            << QStringList{QString::fromStdString(FakeJson{{"lines", two}, {"error", ""}}.dump())}
            << QStringList{"a", "b"} << std::optional<QString>();
        QTest::newRow("done with lines: lines added")
            << QStringList{QString::fromStdString(FakeJson{{"lines", two}, {"done", true}}.dump())}
            << QStringList{"a", "b"} << std::optional<QString>();
        QTest::newRow("not a chunk: nothing")
            << QStringList{"not json", "[1]", R"({"lines": 5})", R"({"lines": [{"message": 3}]})"} << QStringList{}
            << std::optional<QString>();
        QTest::newRow("a later error replaces the status") << QStringList{R"({"error":"first"})",
            R"({"error":"second"})"} << QStringList{} << std::optional<QString>("second");
    }
    void chunks()
    {
        QFETCH(QStringList, frames);
        QFETCH(QStringList, added);
        QFETCH(std::optional<QString>, status);
        open();
        QTRY_COMPARE(streams.size(), 1);
        sendAndSettle(frames);
        // added << "marker" adds the marker to the expected rows, because sendAndSettle always
        // sends it last.
        QCOMPARE(screen->pane()->shownRows(), added << "marker");
        QCOMPARE(screen->statusText(), status);
        // With no status, the placeholder "-" must not appear on screen; with a status, the status
        // text itself must be visible.
        QCOMPARE(test::showsText(screen, status.value_or("-")), status.has_value());
    }

    void search_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("regex");
        QTest::addColumn<QStringList>("shown");
        // all is every row sent in search plus the marker, which is what a search that filters
        // nothing shows.
        const QStringList all{"GET /health 200", "get /lower", "POST /api (slow)", "an error occurred", "marker"};
        QTest::newRow("capitals match small letters") << "ERROR" << false << QStringList{"an error occurred"};
        QTest::newRow("plain text takes ( literally") << "(" << false << QStringList{"POST /api (slow)"};
        QTest::newRow("invalid expression shows all") << "(" << true << all;
        // Case is ignored in regex mode as well, so ^GET also matches "get /lower".
        QTest::newRow("caret anchors at the start") << "^GET" << true << QStringList{"GET /health 200", "get /lower"};
        QTest::newRow("empty shows all") << "" << true << all;
    }
    void search()
    {
        QFETCH(QString, text);
        QFETCH(bool, regex);
        QFETCH(QStringList, shown);
        open();
        QTRY_COMPARE(streams.size(), 1);
        sendAndSettle({chunk(FakeJson::array(
            {line("GET /health 200"), line("get /lower"), line("POST /api (slow)"), line("an error occurred")}))});
        // Regex mode is off when the screen opens; one click turns it on, and the tooltip and
        // placeholder below must follow.
        if (regex)
            tool("logRegex")->click();
        QCOMPARE(tool("logRegex")->toolTip(),
            regex ? QStringLiteral("Regex search on") : QStringLiteral("Plain text search"));
        QCOMPARE(screen->searchField()->placeholderText(),
            regex ? QStringLiteral("Search (regex)") : QStringLiteral("Search logs"));
        screen->searchField()->setText(text);
        // QTRY allows for any delay between the text change and the filtered rows.
        QTRY_COMPARE(screen->pane()->shownRows(), shown);
    }

    void severity_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("severity");
        // An error word wins over a warning word in the same line. The words are matched inside
        // longer words and regardless of case, so "warned" counts as a warning.
        QTest::newRow("warn and error is red") << "WARN: error budget low" << int(LogSeverity::Error);
        QTest::newRow("part of a longer word") << "3 errors so far" << int(LogSeverity::Error);
        QTest::newRow("fatal") << "Fatal signal" << int(LogSeverity::Error);
        QTest::newRow("exception") << "NullPointerException at" << int(LogSeverity::Error);
        QTest::newRow("panic") << "panic: runtime" << int(LogSeverity::Error);
        QTest::newRow("warned is amber") << "we warned you" << int(LogSeverity::Warning);
        QTest::newRow("plain") << "all good" << int(LogSeverity::Normal);
    }
    void severity()
    {
        QFETCH(QString, message);
        QFETCH(int, severity);
        // Severity is worked out by a bare LogLineModel, so no screen or stream is needed.
        LogLineModel model;
        model.append({LogLine{std::nullopt, "c", message}});
        QCOMPARE(int(model.entry(0).severity), severity);
        // Error and warning lines get fixed colours; a normal line gets no colour at all.
        const std::optional<QColor> colour = logSeverityColor(LogSeverity(severity));
        if (severity == int(LogSeverity::Error))
            QCOMPARE(colour, std::optional(QColor::fromRgba(0xFFF0625A)));
        else if (severity == int(LogSeverity::Warning))
            QCOMPARE(colour, std::optional(QColor::fromRgba(0xFFE0A93B)));
        else
            QVERIFY(!colour);
    }

    // Time 0 shows no time; the container prefix appears only once other containers are combined.
    void timeAndPrefix()
    {
        // Three containers share dep-1 with this one, and c4 is in dep-2, so it must not be
        // offered. c3 has an empty name, so the dialog has to label it some other way.
        fake->onJson("GET", "/api/containers",
            FakeJson::array({{{"serverId", "s1"}, {"serverName", "edge"}, {"containerId", "c1aaaaaaaaaa"},
                                 {"name", "web"}, {"state", "running"}, {"deploymentId", "dep-1"}},
                {{"serverId", "s1"}, {"serverName", "edge"}, {"containerId", "c2bbbbbbbbbb"}, {"name", "api"},
                    {"state", "running"}, {"deploymentId", "dep-1"}},
                {{"serverId", "s1"}, {"serverName", "edge"}, {"containerId", "c3cccccccccc"}, {"name", ""},
                    {"state", "running"}, {"deploymentId", "dep-1"}},
                {{"serverId", "s1"}, {"serverName", "edge"}, {"containerId", "c4dddddddddd"}, {"name", "other"},
                    {"state", "running"}, {"deploymentId", "dep-2"}}}));
        open();
        QTRY_COMPARE(streams.size(), 1);
        const QDateTime at(QDate(2025, 3, 4), QTime(13, 5, 9));
        // Milliseconds times 1,000,000 plus 123456 extra nanoseconds; the shown time drops the
        // fraction, giving 13:05:09 in local time.
        const qint64 nanos = at.toMSecsSinceEpoch() * 1000000 + 123456;
        sendAndSettle({chunk(FakeJson::array({line("no time"), line("timed", nanos, "c2bbbbbbbbbb")}))});
        // The line from c2 carries no prefix yet, because nothing is combined; the untimed line
        // shows no time.
        QCOMPARE(screen->pane()->shownRows(), (QStringList{"no time", "13:05:09 timed", "marker"}));

        tool("logCombine")->click();
        QDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = dialogNamed("combineDialog")));
        QStringList labels;
        for (QCheckBox* box : dialog->findChildren<QCheckBox*>())
            labels << box->text();
        // This container and the dep-2 one are left out; the unnamed container is labelled by its
        // id.
        QCOMPARE(labels, (QStringList{"api", "c3cccccccccc"}));
        // c3 is ticked before api, and the with parameter below follows that ticking order rather
        // than the list order.
        dialog->findChildren<QCheckBox*>().at(1)->setChecked(true);
        dialog->findChildren<QCheckBox*>().at(0)->setChecked(true);
        test::button(dialog, "Apply")->click();
        QTRY_COMPARE(streams.size(), 2);
        QCOMPARE(streams.constLast().request.queryValue("with"), QStringLiteral("c3cccccccccc,c2bbbbbbbbbb"));
        // Reconnecting with the combined set starts from an empty buffer.
        QCOMPARE(rows(), 0);
        sendAndSettle({chunk(FakeJson::array({line("timed", nanos, "c2bbbbbbbbbb")}))});
        // With others combined, every row gets the first 8 characters of its container id,
        // including this container's own marker.
        QCOMPARE(screen->pane()->shownRows(), (QStringList{"13:05:09 c2bbbbbb timed", "c1aaaaaa marker"}));

        // Applying an empty set returns to this container alone.
        tool("logCombine")->click();
        QTRY_VERIFY((dialog = dialogNamed("combineDialog")));
        for (QCheckBox* box : dialog->findChildren<QCheckBox*>())
            box->setChecked(false);
        test::button(dialog, "Apply")->click();
        QTRY_COMPARE(streams.size(), 3);
        // An empty set drops with from the query instead of sending it empty.
        QVERIFY(!streams.constLast().request.query().contains("with"));
        sendAndSettle({});
        QCOMPARE(screen->pane()->shownRows(), QStringList{"marker"});
    }

    void nothingToCombine_data()
    {
        QTest::addColumn<std::optional<QString>>("deployment");
        QTest::addColumn<int>("status");
        // Three ways to have no one to combine with: no deployment, a failed list reply, and a
        // deployment no listed container belongs to.
        QTest::newRow("no deployment id") << std::optional<QString>() << 200;
        QTest::newRow("list fails") << std::optional<QString>("dep-1") << 500;
        QTest::newRow("alone in its deployment") << std::optional<QString>("dep-9") << 200;
    }
    void nothingToCombine()
    {
        QFETCH(std::optional<QString>, deployment);
        QFETCH(int, status);
        fake->onJson("GET", "/api/containers",
            FakeJson::array({{{"serverId", "s1"}, {"serverName", "edge"}, {"containerId", "c2"}, {"name", "api"},
                {"state", "running"}, {"deploymentId", "dep-1"}}}),
            status);
        open(deployment);
        tool("logCombine")->click();
        QTRY_VERIFY(SnackBar::current(screen));
        QCOMPARE(SnackBar::current(screen)->text(), QStringLiteral("No other containers found in this deployment"));
        // In every row, including the one with no deployment, the list is still requested,
        // filtered by this screen's server.
        QCOMPARE(fake->requestsTo("GET", "/api/containers").constLast().queryValue("serverId"), QStringLiteral("s1"));
    }

    // Ctrl+C copies the selected rows whole; the selection stays on its lines while the ring trims.
    void copyKeepsSelectedLines()
    {
        open();
        QTRY_COMPARE(streams.size(), 1);
        const QString longTail = QString(400, QLatin1Char('x'));
        FakeJson lines = numbered(0, LogLineModel::capacity);
        lines[11]["message"] = ("m11 " + longTail).toStdString();
        stream()->sendTextMessage(chunk(lines));
        QTRY_COMPARE(rows(), LogLineModel::capacity);
        QListView* view = screen->pane()->view();
        const QModelIndex from = view->model()->index(10, 0);
        const QModelIndex to = view->model()->index(12, 0);
        // Selects rows 10 to 12, which hold m10, m11 and m12.
        view->selectionModel()->select(QItemSelection(from, to), QItemSelectionModel::ClearAndSelect);
        view->setFocus();
        // Five more lines push out m0 to m4; the selection has to move with its lines to rows 5 to
        // 7.
        stream()->sendTextMessage(chunk(numbered(LogLineModel::capacity, 5)));
        QTRY_COMPARE(screen->pane()->model()->entry(0).line.message, QStringLiteral("m5"));
        QApplication::clipboard()->clear();
        QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
        // The selected lines are joined by newlines, with no trailing newline.
        QCOMPARE(QApplication::clipboard()->text(), "m10\nm11 " + longTail + "\nm12");
        // Trimming a selected line takes it out of the selection.
        stream()->sendTextMessage(chunk(numbered(LogLineModel::capacity + 5, 6)));
        QTRY_COMPARE(screen->pane()->model()->entry(0).line.message, QStringLiteral("m11 ") + longTail);
        QCOMPARE(screen->pane()->selectedText(), "m11 " + longTail + "\nm12");
    }

    void range_data()
    {
        QTest::addColumn<bool>("setEnd");
        QTest::newRow("no end time") << false;
        QTest::newRow("with end time") << true;
    }
    // Dismissed time pickers: the start at 00:00, the end at 23:59. Download sends the stream's range
    // but never the combined containers.
    void range()
    {
        QFETCH(bool, setEnd);
        // Plain-text reply for the download, checked against the download dialog's contents below.
        fake->on("GET", "/api/servers/{sid}/containers/{cid}/logs/download",
            HttpResponse::text(200, "line one\nline two\n"));
        open();
        QTRY_COMPARE(streams.size(), 1);
        QCOMPARE(tool("logRange")->toolTip(), QStringLiteral("Set date/time range"));
        QVERIFY(!tool("logClearRange")->isVisible());
        const QDate day = QDate::currentDate().addDays(-2);

        tool("logRange")->click();
        QDialog* d = nullptr;
        QTRY_VERIFY((d = dialogNamed("datePicker")));
        QVERIFY(test::showsText(d, "Show logs since"));
        d->findChild<QCalendarWidget*>()->setSelectedDate(day);
        test::button(d, "OK")->click();
        QTRY_VERIFY((d = dialogNamed("timePicker")));
        // Rejecting the time picker keeps the default time for the start.
        d->reject();
        QTRY_VERIFY((d = dialogTitled("Set an end time too?")));
        test::button(d, setEnd ? "Set end time" : "No end time")->click();
        if (setEnd) {
            QTRY_VERIFY((d = dialogNamed("datePicker")));
            QVERIFY(test::showsText(d, "Show logs until"));
            // The end calendar cannot go earlier than the chosen start day.
            QCOMPARE(d->findChild<QCalendarWidget*>()->minimumDate(), day);
            d->findChild<QCalendarWidget*>()->setSelectedDate(day.addDays(1));
            test::button(d, "OK")->click();
            QTRY_VERIFY((d = dialogNamed("timePicker")));
            d->reject();
        }
        // The screen reconnects once, only after the whole dialog chain has finished.
        QTRY_COMPARE(streams.size(), 2);
        const QString since = utcIso(QDateTime(day, QTime(0, 0)));
        // Without an end time, until is compared as an empty string.
        const QString until = setEnd ? utcIso(QDateTime(day.addDays(1), QTime(23, 59))) : QString();
        QCOMPARE(streams.constLast().request.queryValue("since"), since);
        QCOMPARE(streams.constLast().request.queryValue("until"), until);
        QCOMPARE(tool("logRange")->toolTip(), QStringLiteral("Date/time range set"));
        QVERIFY(tool("logClearRange")->isVisible());

        tool("logDownload")->click();
        // The download dialog is titled with the container's name.
        QTRY_VERIFY((d = dialogTitled("web — logs")));
        QCOMPARE(d->findChild<QPlainTextEdit*>()->toPlainText(), QStringLiteral("line one\nline two\n"));
        const HttpRequest download
            = fake->requestsTo("GET", "/api/servers/{sid}/containers/{cid}/logs/download").constLast();
        QCOMPARE(download.path(), QByteArray("/api/servers/s1/containers/c1aaaaaaaaaa/logs/download"));
        QCOMPARE(download.queryValue("since"), since);
        QCOMPARE(download.queryValue("until"), until);
        QVERIFY(!download.query().contains("with"));
        test::button(d, "Close")->click();

        // The stream ends; clearing the range reopens it from the default with an empty buffer.
        sendAndSettle({});
        stream()->close();
        QTRY_COMPARE(screen->statusText(), std::optional<QString>("Log stream ended"));
        tool("logClearRange")->click();
        QTRY_COMPARE(streams.size(), 3);
        // Clearing the range also clears the "stream ended" status, and the new stream's request
        // has no query at all.
        QVERIFY(!screen->statusText());
        QVERIFY(!test::showsText(screen, "Log stream ended"));
        QCOMPARE(rows(), 0);
        QVERIFY(!streams.constLast().request.hasQuery());
    }

    void downloadFailure()
    {
        fake->onJson("GET", "/api/servers/{sid}/containers/{cid}/logs/download", {{"error", "gone"}}, 404);
        open();
        tool("logDownload")->click();
        QTRY_VERIFY(SnackBar::current(screen));
        // The snack bar text is a fixed prefix followed by the error, which includes the HTTP
        // status.
        QVERIFY(SnackBar::current(screen)->text().startsWith(QLatin1String("Failed to fetch logs: ")));
        QVERIFY(SnackBar::current(screen)->text().contains(QLatin1String("404")));
    }

    // The stream's end shows "Log stream ended" unless a status is already shown; an error shows
    // "Disconnected: " without the address, which carries the token.
    void streamEnd()
    {
        open();
        QTRY_COMPARE(streams.size(), 1);
        stream()->sendTextMessage(R"({"error":"container is gone"})");
        QTRY_COMPARE(screen->statusText(), std::optional<QString>("container is gone"));
        stream()->close();
        // Waits until the screen's own socket is unconnected, so its end handling has run before
        // the status is read.
        QTRY_VERIFY(screen->socket()->state() == QAbstractSocket::UnconnectedState);
        // The earlier error stays shown; the stream's end does not replace it.
        QCOMPARE(screen->statusText(), std::optional<QString>("container is gone"));

        // Port 1 on loopback, where the connection is expected to fail and produce the
        // "Disconnected: " status.
        ApiClient gone(QStringLiteral("http://127.0.0.1:1"));
        gone.token = QStringLiteral("s3cret");
        // A stack object, separate from screen, so cleanup's delete does not touch it and it is
        // destroyed when the test returns.
        ContainerLogsScreen failed(&gone, "s1", "c1", "web", std::nullopt);
        QTRY_VERIFY(failed.statusText().has_value());
        QVERIFY(failed.statusText()->startsWith(QLatin1String("Disconnected: ")));
        QVERIFY(!failed.statusText()->contains(QLatin1String("s3cret")));
    }

    void aiButton_data()
    {
        QTest::addColumn<HttpResponse>("reply");
        QTest::addColumn<bool>("shown");
        // Only a 200 JSON reply with configured true shows the button. A missing key, a body that
        // is not JSON or an error status all hide it, even when the body says true.
        QTest::newRow("configured") << HttpResponse::json(200, {{"configured", true}}) << true;
        QTest::newRow("not configured") << HttpResponse::json(200, {{"configured", false}}) << false;
        QTest::newRow("absent") << HttpResponse::json(200, FakeJson::object()) << false;
        QTest::newRow("not JSON") << HttpResponse::text(200, "yes") << false;
        QTest::newRow("refused") << HttpResponse::json(500, {{"configured", true}}) << false;
    }
    void aiButton()
    {
        QFETCH(HttpResponse, reply);
        QFETCH(bool, shown);
        fake->on("GET", "/api/ai/status", reply);
        open();
        QTRY_COMPARE(fake->countOf("GET", "/api/ai/status"), 1);
        // Waits for the client to finish handling the status reply before visibility is read; the
        // count check alone only proves that the request arrived.
        QVERIFY(test::settle(client));
        QCOMPARE(tool("logAnalyze")->isVisible(), shown);
    }

    void analysis()
    {
        fake->onJson("GET", "/api/ai/status", {{"configured", true}});
        // The analyze reply is held back until release, so the busy state can be looked at while
        // the request is pending.
        auto held = fake->defer("POST", "/api/servers/{sid}/containers/{cid}/logs/analyze");
        open();
        // Key clicks and focus checks need the window to be active.
        QVERIFY(QTest::qWaitForWindowActive(screen));
        QTRY_VERIFY(tool("logAnalyze")->isVisible());
        // The analysis runs with its button busy where it stands: it keeps the focus (Space does not reach
        // Download) and no toolbar action moves.
        const QRect download = tool("logDownload")->geometry();
        const QRect analyze = tool("logAnalyze")->geometry();
        tool("logAnalyze")->setFocus();
        QTest::keyClick(tool("logAnalyze"), Qt::Key_Space);
        QTRY_VERIFY(held->pending());
        QVERIFY(tool("logAnalyze")->isVisible() && tool("logAnalyze")->findChild<QWidget*>("busySpinner"));
        QVERIFY(tool("logAnalyze")->hasFocus());
        // Forces the layout to run, so any size change caused by the spinner would show in the
        // geometry checks.
        screen->layout()->activate();
        QCOMPARE(tool("logDownload")->geometry(), download);
        QCOMPARE(tool("logAnalyze")->geometry(), analyze);
        // A second Space while busy must not send another request; the count check below expects
        // one.
        QTest::keyClick(tool("logAnalyze"), Qt::Key_Space);
        held->release(HttpResponse::json(
            200, {{"summary", "It restarts."}, {"rootCause", ""}, {"recommendation", "Fix the URL."}}));
        QTRY_VERIFY(test::showsText(screen, "AI summary"));
        QVERIFY(test::showsText(screen, "It restarts."));
        // An empty rootCause hides its heading, while the other two sections are shown.
        QVERIFY(!test::showsText(screen, "Likely root cause"));
        QVERIFY(test::showsText(screen, "Recommendation"));
        QVERIFY(test::showsText(screen, "Fix the URL."));
        QVERIFY(tool("logAnalyze")->isVisible() && !tool("logAnalyze")->findChild<QWidget*>("busySpinner"));
        QCOMPARE(fake->countOf("POST", "/api/servers/{sid}/containers/{cid}/logs/analyze"), 1);

        // The next analysis drops the panel; its failure shows in a snack bar.
        tool("logAnalyze")->click();
        QTRY_VERIFY(held->pending());
        QVERIFY(!test::showsText(screen, "AI summary"));
        held->release(HttpResponse::json(503, {{"error", "model offline"}}));
        QTRY_VERIFY(SnackBar::current(screen));
        QCOMPARE(
            SnackBar::current(screen)->text(), QStringLiteral("AI analysis failed: ApiException(503): model offline"));
        QVERIFY(tool("logAnalyze")->isVisible());
    }
};

} // namespace tst_container_logs

VORNICK_TEST_MAIN(tst_container_logs, TestContainerLogs)
#include "tst_container_logs.moc"
