/*
 * Qt Test cases check the build log pieces: BuildLogStream applying websocket frames by sequence
 * number, BuildLogBuffer keeping a bounded number of bounded-length lines, and BuildLogsScreen
 * showing the stream, following output and offering push and cancel. Init registers the build
 * stream socket, recording each connection and its request target. Tests then send frames to the
 * screen through the last recorded socket. The helpers build a build record and the two frame
 * kinds as JSON text. The record always uses id b1 and deployment 3f2a9c1e-77b0-4c1d.
 */
#include "api/api_client.h"
#include "features/deployments/build_logs_screen.h"
#include "screen_test.h"
#include "test_main.h"
#include "test_support.h"
#include "theme/app_theme.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QWebSocket>
#include <QtTest>

namespace tst_build_logs {

namespace {

// Builds one build record for service Web at revision 4. Only the status, the log text and the
// commit vary.
FakeJson buildJson(const char* status = "building", const char* log = "", const char* commit = "3f2a9c1e77")
{
    return {{"id", "b1"}, {"deploymentId", "3f2a9c1e-77b0-4c1d"}, {"service", "Web"}, {"revision", 4},
        {"status", status}, {"statusMessage", ""}, {"imageTag", "reg/web:1"}, {"gitCommit", commit}, {"log", log},
        {"reused", false}, {"createdAt", "2026-12-01T10:00:00Z"}};
}

ImageBuild build(const char* status = "building", const char* commit = "3f2a9c1e77")
{
    // Parses that record with an empty log into the ImageBuild that screens and streams start
    // from.
    return ImageBuild::fromJson(buildJson(status, "", commit));
}

// Makes a "build" snapshot frame carrying a full record and its log. logSeq is set only when
// withSeq is true, so the rules can be tried on a snapshot without one.
QString buildFrame(qint64 logSeq, const char* log, bool withSeq = true)
{
    FakeJson f{{"type", "build"}, {"build", buildJson("building", log)}};
    if (withSeq)
        f["logSeq"] = logSeq;
    return QString::fromStdString(f.dump());
}

// Makes a "log" frame. seq and text are each left out when their optional is empty, so frames
// missing either field can be tried.
QString logFrame(std::optional<qint64> seq, std::optional<QString> text)
{
    FakeJson f{{"type", "log"}};
    if (seq)
        f["seq"] = *seq;
    if (text)
        f["text"] = text->toStdString();
    return QString::fromStdString(f.dump());
}

} // namespace

class TestBuildLogs : public test::ScreenTest {
    Q_OBJECT

    QList<QPointer<QWebSocket>> streams;
    // Holds each stream connection's request target, in the same order as streams. streams holds
    // the sockets through QPointer, so a destroyed socket reads as null.
    QList<QByteArray> targets;
    BuildLogsScreen* screen = nullptr;

    // The screen is kept in the member so cleanup deletes it. The rows below show that manage
    // decides whether Push and Cancel can appear at all.
    BuildLogsScreen* open(ImageBuild b, bool manage = true)
    {
        screen = new BuildLogsScreen(client, std::move(b), manage);
        screen->resize(1024, 700);
        screen->show();
        return screen;
    }

private slots:
    void initTestCase() { AppTheme::apply(); }
    void init()
    {
        startFake();
        streams.clear();
        targets.clear();
        // Runs once per connection to /api/builds/{id}/stream, so streams.size() counts how often
        // the screen connected.
        fake->onSocket("/api/builds/{id}/stream", [this](QWebSocket* s, const HttpRequest& r) {
            streams.append(s);
            targets.append(r.target);
        });
    }
    void cleanup()
    {
        delete screen;
        screen = nullptr;
        tearDown();
    }

    // The stream's sequence rules: what each run of frames leaves as log and last number.
    void sequenceRules_data()
    {
        QTest::addColumn<QStringList>("frames");
        QTest::addColumn<QString>("log");
        QTest::addColumn<qint64>("lastSeq");
        // A number already applied is dropped, so "B" at the repeated 2 is ignored. The log ends
        // as "abc" with last number 3.
        QTest::newRow("1, 2, 2, 3") << QStringList{logFrame(1, "a"), logFrame(2, "b"), logFrame(2, "B"),
            logFrame(3, "c")} << "abc"
                                    << qint64(3);
        // The snapshot replaces the log with "snap" at number 10. The pieces at 9 and 10 are not
        // above it and are dropped, and only 11 adds "z".
        QTest::newRow("snapshot at 10, then 9, 10, 11")
            << QStringList{buildFrame(10, "snap"), logFrame(9, "x"), logFrame(10, "y"), logFrame(11, "z")} << "snapz"
            << qint64(11);
        // A log frame without seq is ignored entirely, and the last number stays 0.
        QTest::newRow("no seq is dropped") << QStringList{logFrame(std::nullopt, "x")} << "" << qint64(0);
        // Seq 5 without text still moves the last number to 5, so the later "x" at 5 counts as a
        // repeat and is dropped.
        QTest::newRow("new seq, no text")
            << QStringList{logFrame(5, std::nullopt), logFrame(5, "x")} << "" << qint64(5);
        // After piece 7, a snapshot without logSeq replaces the log with "s" and lowers the last
        // number enough that piece 1 is accepted. The result is "sn" with last number 1.
        QTest::newRow("snapshot without logSeq takes every numbered piece")
            << QStringList{logFrame(7, "old"), buildFrame(0, "s", false), logFrame(1, "n")} << "sn" << qint64(1);
        // Status frames, unknown types even with a seq, text that is not JSON, and a build frame
        // whose build is not an object all leave the log and the number as "a" and 1.
        QTest::newRow("status and unknown frames change nothing") << QStringList{logFrame(1, "a"),
            R"({"type":"status"})", R"({"type":"other","seq":9})", "not json", R"({"type":"build","build":7})"}
                                                                  << "a" << qint64(1);
    }
    void sequenceRules()
    {
        QFETCH(QStringList, frames);
        QFETCH(QString, log);
        QFETCH(qint64, lastSeq);
        BuildLogStream stream(build());
        for (const QString& f : frames)
            stream.apply(f);
        QCOMPARE(stream.log().text(), log);
        QCOMPARE(stream.lastSeq(), lastSeq);
    }

    void keepsTheNewestLinesAndSaysSo()
    {
        // With a bound of 3, "1\n2\n3\n4" is not cut, because the unfinished 4 does not count.
        // Finishing it and adding 5 makes four finished lines too many, so 1 and 2 go.
        BuildLogBuffer log(3);
        log.append("1\n2\n");
        log.append("3\n4");
        QVERIFY(!log.isCut());
        log.append("\n5\n");
        QVERIFY(log.isCut());
        QCOMPARE(log.lineCount(), 3);
        // A cut log's text starts with cutNotice filled with the bound and a line feed, followed
        // by the kept lines.
        QCOMPARE(log.text(), BuildLogBuffer::cutNotice.arg(3) + "\n3\n4\n5\n");
        // reset replaces the whole contents and clears the cut flag.
        log.reset("a\nb");
        QVERIFY(!log.isCut());
        QCOMPARE(log.text(), "a\nb");
    }

    // What is held, counted once per character, however the output is cut into frames.
    void heldCharsCountEachCharacterOnce_data()
    {
        QTest::addColumn<QStringList>("pieces");
        QTest::addColumn<QString>("text");
        QTest::newRow("a line finished by a later frame") << QStringList{"ab", "cd\n"} << "abcd\n";
        QTest::newRow("a line over three frames") << QStringList{"a", "b", "c\nd"} << "abc\nd";
        QTest::newRow("line feeds alone") << QStringList{"x", "\n", "\n"} << "x\n\n";
        QTest::newRow("oldest lines dropped")
            << QStringList{"1\n2", "\n3\n4\n", "5"} << BuildLogBuffer::cutNotice.arg(3) + "\n2\n3\n4\n5";
    }
    void heldCharsCountEachCharacterOnce()
    {
        QFETCH(QStringList, pieces);
        QFETCH(QString, text);
        BuildLogBuffer log(3);
        for (const QString& piece : pieces)
            log.append(piece);
        QCOMPARE(log.text(), text);
        // The expected count removes the notice line when the log is cut. It then takes the
        // remaining characters minus line feeds: "abcd\n" holds 4, and the cut row's "2\n3\n4\n5"
        // holds 4.
        QString kept = log.text();
        if (log.isCut())
            kept.remove(0, kept.indexOf(QLatin1Char('\n')) + 1);
        QCOMPARE(log.heldChars(), qint64(kept.size() - kept.count(QLatin1Char('\n'))));
    }

    // Output without line feeds: a line ends at its bound and goes on in the next, and what append
    // returns is what the text gained.
    void anUnfinishedLineIsBounded()
    {
        const qsizetype bound = BuildLogBuffer::maxLineLength;
        BuildLogBuffer log;
        QString shown;
        const QString piece(1000, QLatin1Char('x'));
        // One more piece than fits in three bounds. The total length is therefore above 3 × bound
        // by at most 1000 characters, which leaves a non-empty fourth line.
        const int pieces = int(3 * bound / piece.size()) + 1;
        for (int i = 0; i < pieces; ++i)
            shown += log.append(piece);
        shown += log.append(QStringLiteral("!\n"));
        // Each append returns only what the text gained, including the line feeds added at each
        // bound. Joining the returns must rebuild the text exactly.
        QCOMPARE(shown, log.text());
        // Three lines are cut at the bound, and the fourth is finished by the "!\n", giving 4
        // finished lines.
        QCOMPARE(log.lineCount(), 4);
        const QStringList lines = log.text().split(QLatin1Char('\n'));
        for (int i = 0; i < 3; ++i)
            QCOMPARE(lines[i].size(), bound);
        QCOMPARE(lines[3], QString(pieces * piece.size() - 3 * bound, QLatin1Char('x')) + "!");
        // heldChars counts every appended x and the "!". The added line feeds and the final one
        // are not counted.
        QCOMPARE(log.heldChars(), qint64(pieces * piece.size() + 1));
        // A line exactly at the bound ends with its own line feed, not an empty one.
        BuildLogBuffer exact;
        // A line of exactly bound characters is not broken until more arrives. The following "\n"
        // then ends it, and no empty line is inserted.
        exact.append(QString(bound, QLatin1Char('y')));
        exact.append(QStringLiteral("\nz"));
        QCOMPARE(exact.lineCount(), 1);
        QCOMPARE(exact.text(), QString(bound, QLatin1Char('y')) + "\nz");
    }

    // The page's view shows the bounded lines as the log keeps them.
    void viewShowsTheBoundedLines()
    {
        open(build());
        QTRY_COMPARE(streams.size(), 1);
        const QString piece(40000, QLatin1Char('q'));
        // A "start" line and four 40000-character pieces without line feeds go through the socket.
        // The line count 3 is the number the log keeps after bounding them.
        streams.constLast()->sendTextMessage(buildFrame(1, "start\n"));
        for (int seq = 2; seq <= 5; ++seq)
            streams.constLast()->sendTextMessage(logFrame(seq, piece));
        QTRY_COMPARE(screen->stream().lastSeq(), qint64(5));
        QCOMPARE(screen->stream().log().lineCount(), 3);
        QTRY_COMPARE(screen->logView()->toPlainText(), screen->stream().log().text());
    }

    void streamsIntoTheViewAndCopiesWhatIsKept()
    {
        client->token = QStringLiteral("secret-token");
        open(build());
        QTRY_COMPARE(streams.size(), 1);
        QVERIFY(targets.constFirst().startsWith("/api/builds/b1/stream"));
        // The commit shows shortened to seven characters: "3f2a9c1e77" becomes "3f2a9c1".
        QVERIFY(test::showsText(screen, "Commit 3f2a9c1"));
        // Copy log stays disabled until the log has text.
        QVERIFY(!test::button(screen, "Copy log")->isEnabled());
        streams.constLast()->sendTextMessage(buildFrame(1, "step 1\n"));
        streams.constLast()->sendTextMessage(logFrame(2, "step 2\n"));
        QTRY_COMPARE(screen->logView()->toPlainText(), "step 1\nstep 2\n");
        QTRY_VERIFY(test::button(screen, "Copy log")->isEnabled());
        test::button(screen, "Copy log")->click();
        QCOMPARE(QApplication::clipboard()->text(), "step 1\nstep 2\n");

        // A status frame re-reads the record, keeping the log.
        fake->onJson("GET", "/api/builds/b1", buildJson("succeeded"));
        // A status frame makes the screen GET the record once. The record now says succeeded, so
        // Push appears, Cancel goes and the streamed log is kept.
        streams.constLast()->sendTextMessage(R"({"type":"status"})");
        QTRY_VERIFY(test::button(screen, "Push to registry"));
        QVERIFY(!test::button(screen, "Cancel build"));
        QCOMPARE(screen->logView()->toPlainText(), "step 1\nstep 2\n");
        QCOMPARE(fake->countOf("GET", "/api/builds/b1"), 1);
    }

    void followOffKeepsTheView()
    {
        open(build());
        QTRY_COMPARE(streams.size(), 1);
        QString many;
        for (int i = 0; i < 400; ++i)
            many += QStringLiteral("line %1\n").arg(i);
        // 400 lines are enough to scroll the view, and the wait confirms it sits at the bottom
        // while following.
        streams.constLast()->sendTextMessage(buildFrame(1, many.toUtf8().constData()));
        QScrollBar* bar = screen->logView()->verticalScrollBar();
        QTRY_VERIFY(bar->maximum() > 0 && bar->value() == bar->maximum());
        // With following off, new output must not move the scrollbar from the value 10 set by
        // hand. Turning following back on scrolls to the bottom.
        test::button(screen, "Follow output")->click();
        QVERIFY(!screen->follows());
        bar->setValue(10);
        streams.constLast()->sendTextMessage(logFrame(2, "more\nand more\n"));
        QTRY_VERIFY(screen->logView()->toPlainText().endsWith("and more\n"));
        QCOMPARE(bar->value(), 10);
        test::button(screen, "Follow output")->click();
        QTRY_COMPARE(bar->value(), bar->maximum());
    }

    void actionsFollowTheManageFlagAndStatus_data()
    {
        QTest::addColumn<bool>("manage");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("push");
        QTest::addColumn<bool>("cancel");
        // Viewers never get actions. A manager gets Cancel only while building and Push only when
        // succeeded, and superseded offers neither.
        QTest::newRow("viewer, building") << false << "building" << false << false;
        QTest::newRow("viewer, succeeded") << false << "succeeded" << false << false;
        QTest::newRow("manager, building") << true << "building" << false << true;
        QTest::newRow("manager, succeeded") << true << "succeeded" << true << false;
        QTest::newRow("manager, superseded") << true << "superseded" << false << false;
    }
    void actionsFollowTheManageFlagAndStatus()
    {
        QFETCH(bool, manage);
        QFETCH(QString, status);
        QFETCH(bool, push);
        QFETCH(bool, cancel);
        open(build(status.toUtf8().constData()), manage);
        QCOMPARE(test::button(screen, "Push to registry") != nullptr, push);
        QCOMPARE(test::button(screen, "Cancel build") != nullptr, cancel);
    }

    void pushPath_data()
    {
        QTest::addColumn<QString>("deploymentId");
        QTest::addColumn<QString>("path");
        // Both rows match dropping hyphens from the deployment id, keeping at most eight
        // characters and adding "-" and the lowercased service: "3f2a9c1e77b04c1d" gives
        // "3f2a9c1e-web".
        QTest::newRow("usual id") << "3f2a9c1e-77b0-4c1d"
                                  << "vrnk/3f2a9c1e-web";
        QTest::newRow("short id") << "ab-c"
                                  << "vrnk/abc-web";
    }
    void pushPath()
    {
        QFETCH(QString, deploymentId);
        QFETCH(QString, path);
        ImageBuild b = build();
        b.deploymentId = deploymentId;
        QCOMPARE(PushBuildDialog::initialRepository(b), path);
    }

    void pushes()
    {
        fake->onJson("GET", "/api/registries", FakeJson::array());
        open(build("succeeded"));
        test::button(screen, "Push to registry")->click();
        // With no registries the screen asks for one to be added, and the Push button becomes
        // usable again.
        QTRY_VERIFY(test::showsText(screen, "Add a registry in Images → Registries first."));
        QTRY_VERIFY(test::button(screen, "Push to registry") && test::button(screen, "Push to registry")->isEnabled());

        fake->onJson("GET", "/api/registries",
            FakeJson::array({{{"id", "r1"}, {"name", "Hub"}, {"url", "hub"}, {"username", ""}},
                {{"id", "r2"}, {"name", "Local"}, {"url", "local"}, {"username", ""}}}));
        fake->onJson("POST", "/api/builds/b1/push", {{"imageRef", "local/vrnk/3f2a9c1e-web:3f2a9c1"}});
        test::button(screen, "Push to registry")->click();
        PushBuildDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = screen->findChild<PushBuildDialog*>()) && dialog->isVisible());
        // While the dialog is open, the screen's button reads "Pushing…".
        QVERIFY(test::button(screen, "Pushing…"));
        // Dismissing ends the push quietly.
        test::button(dialog, "Cancel")->click();
        QTRY_VERIFY(test::button(screen, "Push to registry") && test::button(screen, "Push to registry")->isEnabled());
        QVERIFY(!screen->errorText());
        test::button(screen, "Push to registry")->click();
        QTRY_VERIFY((dialog = screen->findChild<PushBuildDialog*>()) && dialog->isVisible());
        // Index 1 picks Local (r2). The repository is entered with padding, and the request body
        // must carry it trimmed.
        dialog->findChild<QComboBox*>()->setCurrentIndex(1);
        dialog->findChild<QLineEdit*>("repositoryPath")->setText("  vrnk/custom  ");
        test::button(dialog, "Push")->click();
        // The screen shows the imageRef from the push response.
        QTRY_VERIFY(test::showsText(screen, "Published as local/vrnk/3f2a9c1e-web:3f2a9c1"));
        const auto body = fake->requestsTo("POST", "/api/builds/b1/push").constFirst().json();
        QCOMPARE(body["registryId"], "r2");
        QCOMPARE(body["repository"], "vrnk/custom");
    }

    void failedCancelShowsItsTextForm()
    {
        // The cancel route answers 409. The error joins "Could not cancel build: " with the
        // exception's text form, and the button is enabled again.
        fake->onJson("POST", "/api/builds/b1/cancel", {{"error", "already finished"}}, 409);
        open(build());
        test::button(screen, "Cancel build")->click();
        QTRY_COMPARE(
            screen->errorText(), QStringLiteral("Could not cancel build: ApiException(409): already finished"));
        QTRY_VERIFY(test::button(screen, "Cancel build") && test::button(screen, "Cancel build")->isEnabled());
    }

    void endedStreamOfAnUnfinishedBuildIsReported()
    {
        client->token = QStringLiteral("secret-token");
        // The record still says building after the socket closes, so the disconnect is reported.
        // The error must not contain the client's token.
        fake->onJson("GET", "/api/builds/b1", buildJson("building"));
        open(build());
        QTRY_COMPARE(streams.size(), 1);
        streams.constLast()->close();
        QTRY_VERIFY(screen->errorText());
        QVERIFY(screen->errorText()->startsWith("Live output disconnected: "));
        QVERIFY(!screen->errorText()->contains("secret-token"));
    }

    void endedStreamOfAFinishedBuildIsQuiet()
    {
        // The re-read record says succeeded, so the close is quiet: one GET, Push shown and no
        // error.
        fake->onJson("GET", "/api/builds/b1", buildJson("succeeded"));
        open(build());
        QTRY_COMPARE(streams.size(), 1);
        streams.constLast()->close();
        QTRY_COMPARE(fake->countOf("GET", "/api/builds/b1"), 1);
        QTRY_VERIFY(test::button(screen, "Push to registry"));
        QVERIFY(!screen->errorText());
    }
};

} // namespace tst_build_logs

VORNICK_TEST_MAIN(tst_build_logs, TestBuildLogs)
#include "tst_build_logs.moc"
