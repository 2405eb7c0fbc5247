// Renders the Logs tab (colours, prefixes, analysis panel, status strip) and a running and an ended
// terminal to PNG so that their look can be checked by eye:
//   VORNICK_LOOK_DIR=/tmp/look build/dev/tests/tests_containers tst_container_logs_look
// With VORNICK_LOOK_CONTROL_PLANE=http://127.0.0.1:8080 the Logs tab and the shell come from the demo
// control plane instead of a scripted one. Without VORNICK_LOOK_DIR nothing is written.
#include "api/api_client.h"
#include "fake_control_plane.h"
#include "features/containers/container_logs_screen.h"
#include "features/containers/container_terminal_screen.h"
#include "features/containers/log_line_model.h"
#include "features/containers/log_pane.h"
#include "features/shell/host_terminal_page.h"
#include "look_support.h"
#include "test_main.h"
#include "test_support.h"
#include "theme/app_theme.h"

#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QToolButton>
#include <QtTest>

namespace tst_container_logs_look {

namespace {

// Builds one stream entry whose timestamp is in nanoseconds: milliseconds since the epoch minus
// the age, times a million. For secondsAgo 300 that is now minus 300000 ms. The stream is always
// "stdout".
FakeJson logLine(const char* container, const std::string& message, int secondsAgo)
{
    const qint64 nanos = (QDateTime::currentMSecsSinceEpoch() - secondsAgo * 1000LL) * 1000000LL;
    return {{"timestampUnixNano", nanos}, {"containerId", container}, {"stream", "stdout"}, {"message", message}};
}

// Searches the top-level widgets, where a dialog shown as its own window is found. Only a visible
// dialog with the given object name matches, and the nullptr result lets QTRY_VERIFY keep retrying
// until the dialog appears.
QDialog* openDialog(const QString& name)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible() && d->objectName() == name)
            return d;
    return nullptr;
}

} // namespace

// The fake, the client and save() come from test::LookTest. demo is set when
// test::openLookControlPlane does not report a scripted fake, and then the ids below are replaced
// with the demo control plane's ones.
class TestContainerLogsLook : public test::LookTest {
    Q_OBJECT

    bool demo = false;
    // These ids match the scripted answers. In demo mode initTestCase replaces server and
    // container, but hostName stays as it is.
    QString server = "s1";
    QString container = "c0ffee02b2c3";
    QString hostName = "edge-01";

    // The AI status reports configured so the tab can offer analysis. Both listed containers share
    // deployment dep-shop, which gives the combine dialog two entries to tick.
    void script()
    {
        fake->onJson("GET", "/api/ai/status", {{"configured", true}});
        fake->onJson("POST", "/api/servers/{sid}/containers/{cid}/logs/analyze",
            {{"summary", "api serves requests normally; a burst of 5xx answers followed a database failover at 12:04."},
                {"rootCause", "The connection pool kept sockets to the old primary for 40 s after the failover."},
                {"recommendation", "Lower the pool's idle timeout, or let the pool re-resolve the host on error."}});
        fake->onJson("GET", "/api/containers",
            FakeJson::array({{{"serverId", "s1"}, {"serverName", "edge-01"}, {"containerId", "c0ffee01a1b2"},
                                 {"name", "web"}, {"state", "running"}, {"deploymentId", "dep-shop"}},
                {{"serverId", "s1"}, {"serverName", "edge-01"}, {"containerId", "c0ffee02b2c3"}, {"name", "api"},
                    {"state", "running"}, {"deploymentId", "dep-shop"}}}));
        // On connect the socket sends one batch of lines and then an error message, so the
        // rendered tab shows both lines and a stopped stream.
        fake->onSocket("/api/servers/{sid}/containers/{cid}/logs/stream", [](QWebSocket* s, const HttpRequest&) {
            FakeJson lines = FakeJson::array();
            const char* messages[] = {"GET /healthz 200 0.4ms", "POST /api/orders 201 31.2ms",
                "WARN pool: 3 idle connections closed by peer", "GET /api/orders 200 12.8ms",
                "ERROR upstream timed out after 30s: GET /api/orders?status=open&limit=500&include=items,customer,"
                "payments,shipping — the request is retried once with a fresh connection from the pool",
                "connection from 10.0.3.17 accepted", "java.lang.IllegalStateException: pool closed",
                "cache hit ratio 0.93"};
            // 60 lines: every third one (i % 3 == 0) comes from the web container and the rest
            // from api. Messages cycle through the eight texts, and ages run from 300 s (i = 0)
            // down to 5 s (i = 59).
            for (int i = 0; i < 60; ++i)
                lines.push_back(logLine(i % 3 ? "c0ffee02b2c3" : "c0ffee01a1b2", messages[i % 8], 300 - 5 * i));
            // A zero timestamp and no stream field give the rendering a line with no time to show.
            lines.push_back(
                {{"timestampUnixNano", 0}, {"containerId", "c0ffee02b2c3"}, {"message", "a line without a time"}});
            s->sendTextMessage(QString::fromStdString(FakeJson{{"lines", lines}}.dump()));
            s->sendTextMessage(R"({"error":"agent on edge-01 restarted; the stream stopped"})");
        });
        // The first message ends partway through a UTF-8 sequence that the second message
        // finishes, so the terminal has to join bytes across messages. The output also mixes ANSI
        // colour escapes with a carriage-return progress bar that overwrites itself.
        const auto shell = [](QWebSocket* s, const HttpRequest&) {
            s->sendBinaryMessage(QByteArray("Welcome to the demo shell \xE2\x9C"));
            s->sendBinaryMessage(
                QByteArray("\x93\r\n\x1b[1;32mroot@c0ffee02b2c3\x1b[0m:\x1b[1;34m/app\x1b[0m# ls -l\r\n"
                           "total 24\r\n"
                           "drwxr-xr-x 2 root root 4096 Mar  4 12:00 \x1b[1;34mbin\x1b[0m\r\n"
                           "-rw-r--r-- 1 root root  912 Mar  4 12:00 config.yaml\r\n"
                           "-rwxr-xr-x 1 root root  204 Mar  4 12:00 \x1b[1;32mstart.sh\x1b[0m\r\n"
                           "\x1b[1;32mroot@c0ffee02b2c3\x1b[0m:\x1b[1;34m/app\x1b[0m# progress\r\n"
                           "[####      ] 40%\r[##########] 100%\r\n"
                           "\x1b[1;32mroot@c0ffee02b2c3\x1b[0m:\x1b[1;34m/app\x1b[0m# "));
        };
        // The same shell serves both container exec and host exec, so both terminal tests wait for
        // the same "start.sh" text.
        fake->onSocket("/api/servers/{sid}/containers/{cid}/exec", shell);
        fake->onSocket("/api/servers/{sid}/exec", shell);
    }

private slots:
    void initTestCase()
    {
        // The theme is applied before any widget is built, so the images use the app's look.
        AppTheme::apply();
        if (test::openLookControlPlane(fake, client)) {
            script();
        } else {
            demo = true;
            server = "srv-edge-01";
            container = "c0ffee02b2c3d4e5f6a7";
        }
    }

    void logs_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("logs-1024") << QSize(1024, 700);
        QTest::newRow("logs-1440") << QSize(1440, 900);
    }
    void logs()
    {
        QFETCH(QSize, size);
        // The deployment id differs between the demo control plane and the scripted one.
        ContainerLogsScreen screen(client.get(), server, container, "api",
            demo ? QStringLiteral("dep-stack-shop") : QStringLiteral("dep-shop"));
        screen.resize(size);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        auto* combine = screen.findChild<QToolButton*>("logCombine");
        combine->click();
        QDialog* dialog = nullptr;
        // The assignment sits inside double parentheses, so dialog is set on the attempt that
        // finds the dialog.
        QTRY_VERIFY((dialog = openDialog("combineDialog")));
        for (QCheckBox* box : dialog->findChildren<QCheckBox*>())
            box->setChecked(true);
        test::button(dialog, "Apply")->click();
        // More than 20 rows means the streamed batch has arrived, not just a few lines.
        QTRY_VERIFY(screen.pane()->model()->rowCount() > 20);
        QTRY_VERIFY(screen.aiAvailable().value_or(false));
        screen.findChild<QToolButton*>("logAnalyze")->click();
        // The analysis answer gets up to 8 s, longer than QTRY's default wait.
        QTRY_VERIFY_WITH_TIMEOUT(screen.analysis().has_value(), 8000);
        if (demo)
            QVERIFY(test::settleLook(&screen));
        // Each PNG is named after the data row, e.g. "logs-1024".
        save(&screen, QTest::currentDataTag());
    }

    void terminal_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("ended");
        QTest::newRow("terminal-running-1024") << QSize(1024, 700) << false;
        QTest::newRow("terminal-ended-1440") << QSize(1440, 900) << true;
    }
    // The "ended" row closes the session with exit code 137, so the captured screen shows a
    // finished terminal.
    void terminal()
    {
        QFETCH(QSize, size);
        QFETCH(bool, ended);
        ContainerTerminalScreen screen(client.get(), server, container, "api", false);
        screen.resize(size);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        QTRY_VERIFY(screen.socket() && screen.socket()->state() == QAbstractSocket::ConnectedState);
        // The demo shell prints the listing only after a command is typed. The scripted shell
        // sends it on connect.
        if (demo) {
            screen.inputField()->setText("ls");
            QTest::keyClick(screen.inputField(), Qt::Key_Return);
        }
        QTRY_VERIFY(screen.outputText().contains(QLatin1String("start.sh")));
        if (ended) {
            if (demo) {
                screen.inputField()->setText("exit 137");
                QTest::keyClick(screen.inputField(), Qt::Key_Return);
            } else {
                // The newest socket opened on the fake is this terminal's exec socket, and the
                // "done" message ends it with code 137.
                fake->sockets.constLast()->sendTextMessage(R"({"done":true,"exitCode":137})");
            }
            QTRY_VERIFY(screen.ended());
        }
        save(&screen, QTest::currentDataTag());
    }

    void hostTerminal_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("host-terminal-1440") << QSize(1440, 900);
        QTest::newRow("host-terminal-1024") << QSize(1024, 700);
    }
    void hostTerminal()
    {
        QFETCH(QSize, size);
        Server s;
        s.id = server;
        s.name = hostName;
        HostTerminalPage page(client.get(), s);
        page.resize(size);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        if (demo) {
            // In demo mode the test waits for the connection before typing the command.
            QTRY_VERIFY(page.terminal()->socket()->state() == QAbstractSocket::ConnectedState);
            page.terminal()->inputField()->setText("ls");
            QTest::keyClick(page.terminal()->inputField(), Qt::Key_Return);
        }
        QTRY_VERIFY(page.terminal()->outputText().contains(QLatin1String("start.sh")));
        save(&page, QTest::currentDataTag());
    }
};

} // namespace tst_container_logs_look

// The .moc include is needed because the Q_OBJECT class is declared in this .cpp file.
VORNICK_TEST_MAIN(tst_container_logs_look, TestContainerLogsLook)
#include "tst_container_logs_look.moc"
