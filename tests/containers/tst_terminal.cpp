/*
 * Tests the container and host terminal screens against a fake control plane that accepts their
 * WebSocket connections. init routes both exec paths to a handler that turns each accepted socket
 * into a Session, which records the request target and every frame the screen sends. Each Session
 * is appended to sessions, and tests read it back through session(). Tests type into the screen's
 * input field, press its buttons, push frames from the server side through the session's socket,
 * and check the output, status text and frames sent. open() creates a screen the test owns and
 * cleanup deletes, so a test that hands the screen to another owner clears screen first.
 */
#include "api/api_client.h"
#include "features/containers/container_terminal_screen.h"
#include "features/containers/socket_error_text.h"
#include "features/containers/terminal_output_view.h"
#include "features/shell/host_terminal_page.h"
#include "screen_test.h"
#include "test_main.h"
#include "test_support.h"
#include "theme/app_theme.h"
#include "widgets/app_bar.h"
#include "widgets/page_navigator.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>
#include <QtTest>

namespace tst_terminal {

namespace {

// One shell session as the control plane sees it: the request that opened it and what the panel sent.
struct Session {
    // The server-side socket; the QPointer becomes null once the socket is destroyed.
    QPointer<QWebSocket> socket;
    // The path and query the screen connected with.
    QByteArray target;
    // Binary frames from the screen, in arrival order: typed lines and control bytes.
    QList<QByteArray> binary;
    // Text frames from the screen, which is where size messages arrive.
    QStringList text;
};

} // namespace

class TestTerminal : public test::ScreenTest {
    Q_OBJECT

    QList<std::shared_ptr<Session>> sessions;
    ContainerTerminalScreen* screen = nullptr;

    void route(const QString& pattern)
    {
        // Each connection uses the socket as its context, so the handlers go away with it, while
        // the shared Session stays in sessions after the socket is gone.
        fake->onSocket(pattern, [this](QWebSocket* s, const HttpRequest& request) {
            auto session = std::make_shared<Session>();
            session->socket = s;
            session->target = request.target;
            QObject::connect(s, &QWebSocket::binaryMessageReceived, s,
                [session](const QByteArray& m) { session->binary.append(m); });
            QObject::connect(
                s, &QWebSocket::textMessageReceived, s, [session](const QString& m) { session->text.append(m); });
            sessions.append(session);
        });
    }

    ContainerTerminalScreen* open(bool host = false)
    {
        // Host mode has no container id and names the server instead of the container.
        screen = new ContainerTerminalScreen(client, "s1", host ? "" : "c1", host ? "edge-01" : "web", host);
        screen->resize(800, 500);
        screen->show();
        return screen;
    }

    // -1 means the latest session; after one reconnect, 0 is the first and 1 the second.
    Session& session(int i = -1) { return *sessions.value(i < 0 ? sessions.size() - 1 : i); }

    // Keeps only the size messages and drops any other text frame.
    QStringList resizes(const Session& s) const
    {
        QStringList out;
        for (const QString& t : s.text)
            if (t.startsWith(QLatin1String("resize:")))
                out << t;
        return out;
    }

    // Derives the expected message from the output view's current size with the screen's own
    // formula, so it follows whatever the layout gave; a view that fits 100 columns and 30 rows
    // gives "resize:100x30".
    QString expectedResize() const
    {
        const QSize size
            = ContainerTerminalScreen::terminalSize(screen->outputView()->size(), screen->outputView()->font());
        return QStringLiteral("resize:%1x%2").arg(size.width()).arg(size.height());
    }

private slots:
    // The theme is applied once, before any screen is built.
    void initTestCase() { AppTheme::apply(); }
    void init()
    {
        startFake();
        // Sessions from the previous test are dropped before the routes are registered again.
        sessions.clear();
        route("/api/servers/{sid}/containers/{cid}/exec");
        route("/api/servers/{sid}/exec");
    }
    void cleanup()
    {
        // The screen goes before the fake it talks to.
        delete screen;
        screen = nullptr;
        tearDown();
    }

    void endMessages_data()
    {
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<QString>("status");
        // A JSON object frame with done true ends the session and is not shown as output. A
        // non-empty error is shown instead of the exit code; an empty error falls back to the exit
        // code, and a missing exit code shows as "null".
        QTest::newRow("exit code") << QByteArray(R"({"done":true,"exitCode":137})") << "Session ended (exit code 137)";
        QTest::newRow("error") << QByteArray(R"({"done":true,"error":"exec failed","exitCode":1})")
                               << "Session ended: exec failed";
        QTest::newRow("empty error") << QByteArray(R"({"done":true,"error":"","exitCode":2})")
                                     << "Session ended (exit code 2)";
        QTest::newRow("neither") << QByteArray(R"({"done":true})") << "Session ended (exit code null)";
    }
    void endMessages()
    {
        QFETCH(QByteArray, frame);
        QFETCH(QString, status);
        open();
        QTRY_COMPARE(sessions.size(), 1);
        // Plain output comes first, so the test can check that it stays and that the end frame
        // does not join it.
        session().socket->sendTextMessage(QStringLiteral("bye\n"));
        session().socket->sendTextMessage(QString::fromUtf8(frame));
        QTRY_COMPARE(screen->statusText(), std::optional<QString>(status));
        QVERIFY(screen->ended());
        QVERIFY(!screen->inputField()->isEnabled());
        // An ended session offers Reconnect and no longer shows the ^C button.
        QVERIFY(test::button(screen, "Reconnect"));
        QVERIFY(!test::button(screen, "^C"));
        QTRY_COMPARE(screen->outputText(), QStringLiteral("bye\n"));
        // The close that follows changes nothing.
        session().socket->close();
        // The socket's close after the end frame leaves the end status in place.
        QTRY_VERIFY(screen->socket()->state() == QAbstractSocket::UnconnectedState);
        QCOMPARE(screen->statusText(), std::optional<QString>(status));
    }

    // `exit` disables the input the user typed in: the focus stays in the terminal, on its output, not on
    // the page's Back (where the next Space would close the page), and goes back to the input once
    // reconnected.
    void endedSessionKeepsTheFocusInTheTerminal()
    {
        auto* page = new QWidget;
        auto* layout = new QVBoxLayout(page);
        layout->addWidget(new AppBar(page, QStringLiteral("web"), true));
        // Built inside a page with an app bar, so the page has a Back button that the focus could
        // fall to.
        screen = new ContainerTerminalScreen(client, "s1", "c1", "web", false, page);
        layout->addWidget(screen, 1);
        push(page, QSize(800, 600));
        navigator->activateWindow();
        // Focus checks need an active window.
        QVERIFY(QTest::qWaitForWindowActive(navigator));
        QTRY_COMPARE(sessions.size(), 1);
        screen->inputField()->setFocus();
        QTRY_VERIFY(screen->inputField()->hasFocus());
        session().socket->sendTextMessage(QStringLiteral(R"({"done":true,"exitCode":0})"));
        QTRY_VERIFY(screen->ended());
        // With the input disabled, the focus moves to the output view.
        QCOMPARE(QApplication::focusWidget(), screen->outputView());
        test::button(screen, "Reconnect")->click();
        QTRY_COMPARE(sessions.size(), 2);
        QTRY_VERIFY(screen->inputField()->isEnabled());
        QTRY_COMPARE(QApplication::focusWidget(), screen->inputField());
        // The page now belongs to the navigator, so cleanup must not delete the screen.
        screen = nullptr; // the navigator owns the page
    }

    void otherTextIsOutput_data()
    {
        QTest::addColumn<QString>("frame");
        // Each frame here is something other than an object with a boolean done of true, so it is
        // printed as is and the session goes on.
        QTest::newRow("done false") << R"({"done":false,"exitCode":0})";
        QTest::newRow("not an object") << "[1,2,3]";
        QTest::newRow("done not a boolean") << R"({"done":"true"})";
        QTest::newRow("not JSON") << "{done: true}";
    }
    void otherTextIsOutput()
    {
        QFETCH(QString, frame);
        open();
        QTRY_COMPARE(sessions.size(), 1);
        session().socket->sendTextMessage(frame);
        QTRY_COMPARE(screen->outputText(), frame);
        QVERIFY(!screen->ended());
        QVERIFY(!screen->statusText());
    }

    void characterSplitOverBinaryFrames()
    {
        open();
        QTRY_COMPARE(sessions.size(), 1);
        // The first frame ends part-way through a multi-byte UTF-8 character, so the screen must
        // hold those bytes until the next frame completes the character.
        session().socket->sendBinaryMessage(QByteArray("price: \xE2\x82"));
        session().socket->sendBinaryMessage(QByteArray("\xAC"
                                                       "5\r\n$ "));
        // CR LF shows as one line break, and the space after the prompt is not part of outputText.
        QTRY_COMPARE(screen->outputText(), QStringLiteral("price: €5\n$"));
    }

    // Lines go out as UTF-8 bytes with LF, Ctrl+C as 0x03; nothing is echoed locally.
    void input()
    {
        open();
        QTRY_COMPARE(sessions.size(), 1);
        // Waits for the open connection, so all three frames below go out on it.
        QTRY_COMPARE(screen->socket()->state(), QAbstractSocket::ConnectedState);
        // Return on an empty field sends a bare line feed.
        QTest::keyClick(screen->inputField(), Qt::Key_Return);
        screen->inputField()->setText(QStringLiteral("echo grüß"));
        // The keypad Enter acts like Return, and the field is cleared after sending.
        QTest::keyClick(screen->inputField(), Qt::Key_Enter);
        QVERIFY(screen->inputField()->text().isEmpty());
        QTest::mouseClick(test::button(screen, "^C"), Qt::LeftButton);
        // Three frames in order: the empty line, the line encoded as UTF-8, and the Ctrl+C byte.
        QTRY_COMPARE(session().binary.size(), 3);
        QCOMPARE(session().binary, (QList<QByteArray>{"\n", "echo gr\xC3\xBC\xC3\x9F\n", "\x03"}));
        // The shell's prompt, sent after the lines arrived, is all the output shows.
        session().socket->sendBinaryMessage(QByteArray("$ "));
        QTRY_VERIFY(!screen->outputText().isEmpty());
        // The typed lines were not echoed into the output; only what the shell sent appears.
        QCOMPARE(screen->outputText(), QStringLiteral("$"));
    }

    // A size message goes out for the first layout of a connection and for each new size only.
    void sizeMessages()
    {
        open();
        QVERIFY(QTest::qWaitForWindowExposed(screen));
        QTRY_COMPARE(sessions.size(), 1);
        // The first layout after connecting sends exactly one size message.
        QTRY_COMPARE(resizes(session()).size(), 1);
        QCOMPARE(resizes(session()).constFirst(), expectedResize());
        // A few pixels more that fit no further cell: the same size, nothing sent.
        // A line typed after a resize goes out after what the resize sent: once it arrived, so has that.
        const auto resizeThenType = [this](int width, int height) {
            const qsizetype lines = session().binary.size();
            screen->resize(width, height);
            // Posted events are flushed so that any size message the new geometry causes is sent
            // before the line is typed.
            QCoreApplication::sendPostedEvents();
            QTest::keyClick(screen->inputField(), Qt::Key_Return);
            // Waits for exactly one more binary frame: the empty line just typed.
            return QTest::qWaitFor([&] { return session().binary.size() == lines + 1; });
        };
        // One pixel wider and taller fits no further cell, so the count stays at one.
        QVERIFY(resizeThenType(801, 501));
        QCOMPARE(resizes(session()).size(), 1);
        // A much larger window gives new column and row counts, so a second message is sent.
        screen->resize(1000, 700);
        QTRY_COMPARE(resizes(session()).size(), 2);
        // The same size again sends nothing new, and the last message matches the current size.
        QVERIFY(resizeThenType(1000, 700));
        QCOMPARE(resizes(session()).size(), 2);
        QCOMPARE(resizes(session()).constLast(), expectedResize());
    }

    void terminalSize_data()
    {
        QTest::addColumn<QSizeF>("area");
        QTest::addColumn<QSize>("expected");
        const QFontMetricsF m(TerminalOutputView::terminalFont());
        // A cell is as wide as 'M' and as tall as the font's line height.
        const qreal w = m.horizontalAdvance(QLatin1Char('M'));
        const qreal h = m.height();
        // The first 16 pixels each way are not counted as cells; with half a pixel spare, the area
        // gives exactly 100 columns and 30 rows.
        QTest::newRow("whole cells") << QSizeF(16 + 100 * w + 0.5, 16 + 30 * h + 0.5) << QSize(100, 30);
        // Half a pixel short of the last cell drops it, giving 99 by 29.
        QTest::newRow("a part cell is not counted") << QSizeF(16 + 100 * w - 0.5, 16 + 30 * h - 0.5) << QSize(99, 29);
        // A tiny area is raised to the minimum of 10 columns and 2 rows.
        QTest::newRow("at least 10 by 2") << QSizeF(20, 10) << QSize(10, 2);
    }
    void terminalSize()
    {
        QFETCH(QSizeF, area);
        QFETCH(QSize, expected);
        QCOMPARE(ContainerTerminalScreen::terminalSize(area, TerminalOutputView::terminalFont()), expected);
    }

    // Reconnect after the stream closed: empty output, no strip, a new socket that gets the size.
    void reconnect()
    {
        open();
        QVERIFY(QTest::qWaitForWindowExposed(screen));
        QTRY_COMPARE(sessions.size(), 1);
        QTRY_COMPARE(resizes(session()).size(), 1);
        session().socket->sendTextMessage(QStringLiteral("old output\n"));
        // Output before the close is shown; the reconnect below clears it.
        QTRY_COMPARE(screen->outputText(), QStringLiteral("old output\n"));
        session().socket->close();
        // A close without an end frame reports "Connection closed" and offers Reconnect.
        QTRY_COMPARE(screen->statusText(), std::optional<QString>(QStringLiteral("Connection closed")));
        QVERIFY(test::showsText(screen, "Connection closed"));
        QTest::mouseClick(test::button(screen, "Reconnect"), Qt::LeftButton);
        QTRY_COMPARE(sessions.size(), 2);
        // Reconnect starts clean: no old output, no status, and the input enabled.
        QVERIFY(screen->outputText().isEmpty());
        QVERIFY(!screen->statusText());
        QVERIFY(!test::showsText(screen, "Connection closed"));
        QVERIFY(screen->inputField()->isEnabled());
        // The new socket gets exactly one size message, for the current size.
        QTRY_COMPARE(resizes(session(1)), QStringList{expectedResize()});
    }

    // Frames of a replaced socket never reach the new session.
    void replacedSocketIsIgnored()
    {
        open();
        QTRY_COMPARE(sessions.size(), 1);
        QTRY_COMPARE(screen->socket()->state(), QAbstractSocket::ConnectedState);
        QPointer<QWebSocket> first = screen->socket();
        // Reconnect replaces the socket, but the old object stays until the event loop runs, so
        // signals can still be emitted on it directly.
        screen->reconnect();
        // The old socket's signals, as if late frames were still on their way, while it still exists
        // (the screen lets it go once the event loop runs).
        QVERIFY(first);
        // None of these three signals may show up in the new session's output or status.
        emit first->textMessageReceived(QStringLiteral("late text"));
        emit first->binaryMessageReceived(QByteArray("late bytes"));
        emit first->disconnected();
        QTRY_COMPARE(sessions.size(), 2);
        session(1).socket->sendTextMessage(QStringLiteral("fresh"));
        QTRY_COMPARE(screen->outputText(), QStringLiteral("fresh"));
        // The old socket's disconnected did not set a status.
        QVERIFY(!screen->statusText());
    }

    void hostMode()
    {
        // Host sessions carry the client's token in the query.
        client->token = QStringLiteral("tok");
        Server server;
        server.id = QStringLiteral("s1");
        server.name = QStringLiteral("edge-01");
        HostTerminalPage page(client, server);
        page.resize(900, 600);
        page.show();
        QTRY_COMPARE(sessions.size(), 1);
        // The first connection asks for 80 by 24, before any layout has sent a size.
        QCOMPARE(session().target, QByteArray("/api/servers/s1/exec?token=tok&cols=80&rows=24"));
        QVERIFY(test::showsText(&page, "Host shell — edge-01"));
        QVERIFY(test::showsText(&page, "Host terminal · edge-01"));
    }

    void containerMode()
    {
        open();
        QTRY_COMPARE(sessions.size(), 1);
        // Container sessions put no token in the query.
        QCOMPARE(session().target, QByteArray("/api/servers/s1/containers/c1/exec?cols=80&rows=24"));
        QVERIFY(test::showsText(screen, "exec — web"));
    }

    // A socket's error names no address: it carries the session token.
    void errorsHideTheToken()
    {
        client->token = QStringLiteral("s3cret+tok");
        const QUrl address = client->hostExecUri("s1");
        // The raw error repeats the address in plain and in percent-encoded form, then the token
        // itself. socketErrorText must remove every copy of the token while keeping the path.
        const QString text = socketErrorText(QStringLiteral("Cannot open ") + address.toString() + QStringLiteral(" (")
                + QString::fromUtf8(address.toEncoded()) + QStringLiteral(") with s3cret+tok"),
            address);
        QVERIFY2(!text.contains(QLatin1String("s3cret")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("/api/servers/s1/exec")));

        // A control plane that is not there.
        ApiClient gone(QStringLiteral("http://127.0.0.1:1"));
        gone.token = QStringLiteral("s3cret+tok");
        ContainerTerminalScreen failed(&gone, "s1", "", "edge-01", true);
        // The failure ends the session with a "Disconnected: " status that still carries no token.
        QTRY_VERIFY(failed.statusText().has_value());
        QVERIFY(failed.statusText()->startsWith(QLatin1String("Disconnected: ")));
        QVERIFY(!failed.statusText()->contains(QLatin1String("s3cret")));
        QVERIFY(failed.ended());
    }
};

} // namespace tst_terminal

// Entry point that runs this test class.
VORNICK_TEST_MAIN(tst_terminal, TestTerminal)
#include "tst_terminal.moc"
