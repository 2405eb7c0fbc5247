/*
 * Checks runPageAction, which takes a PageAction through an optional ask step, a busy mark, its
 * run, a reload after success and a final idle mark, then shows a SnackBar on the host page.
 * hostOf builds a PageActionHost whose busy and reload callbacks append to a shared Trace,
 * alongside the action's own ask and run lambdas, so each test can compare the exact order of
 * steps.
 */
#include "widgets/page_action.h"

#include "api/api_exception.h"
#include "held_task.h"
#include "test_main.h"
#include "test_support.h"
#include "widgets/snack_bar.h"

#include <QtTest>
#include <memory>

namespace tst_page_action {

namespace {

using HeldRequest = test::Held<PageActionResult>;

// What a page saw of one action, in order.
struct Trace {
    // Steps are appended by the host's callbacks and by the test's action lambdas alike.
    QStringList steps;
};

// The lambdas hold the Trace through a shared_ptr, so it stays alive for as long as the host's
// callbacks might run.
PageActionHost hostOf(QWidget* page, std::shared_ptr<Trace> trace)
{
    return {page, [trace](bool busy) { trace->steps << (busy ? "busy" : "idle"); },
        [trace]() -> QCoro::Task<void> {
            trace->steps << "reload";
            co_return;
        }};
}

} // namespace

class TestPageAction : public QObject {
    Q_OBJECT

private slots:
    // The steps a page goes through for each way an action can end, and the message it shows.
    void sequence_data()
    {
        QTest::addColumn<int>("ending"); // 0 declined, 1 success, 2 success told by itself, 3 refused
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("succeeded");
        // When ask returns false nothing else happens: no busy mark, no run and no message.
        QTest::newRow("declined") << 0 << QStringList{"ask"} << QString() << false;
        QTest::newRow("succeeded") << 1 << QStringList{"ask", "busy", "run", "reload", "idle"}
                                   << QStringLiteral("Stack start succeeded.") << true;
        // A run that reports failure with no message of its own still ends with idle, but no
        // reload and no snack bar follow.
        QTest::newRow("not succeeded, told by the request")
            << 2 << QStringList{"ask", "busy", "run", "idle"} << QString() << false;
        // A thrown ApiException ends the action as failed. Its text, "port in use", follows
        // failureAfter's prefix after ": ".
        QTest::newRow("refused") << 3 << QStringList{"ask", "busy", "run", "idle"}
                                 << QStringLiteral("Failed to start stack: port in use") << false;
    }
    void sequence()
    {
        QFETCH(int, ending);
        QFETCH(QStringList, steps);
        QFETCH(QString, message);
        QFETCH(bool, succeeded);
        QWidget window;
        window.resize(600, 400);
        window.show();
        auto trace = std::make_shared<Trace>();
        PageAction action;
        action.ask = [trace, ending]() -> QCoro::Task<bool> {
            trace->steps << "ask";
            co_return ending != 0;
        };
        action.run = [trace, ending]() -> QCoro::Task<PageActionResult> {
            trace->steps << "run";
            if (ending == 3)
                throw ApiException(409, QStringLiteral("port in use"));
            // Only ending 1 reports success together with a message, and that message becomes the
            // snack bar text.
            co_return PageActionResult{ending == 1, ending == 1 ? QStringLiteral("Stack start succeeded.") : QString()};
        };
        action.failureText = failureAfter(QStringLiteral("Failed to start stack"));
        const bool result = test::await(runPageAction(hostOf(&window, trace), action));
        QCOMPARE(result, succeeded);
        QCOMPARE(trace->steps, steps);
        SnackBar* bar = SnackBar::current(&window);
        // A page without a snack bar compares as an empty message.
        QCOMPARE(bar ? bar->text() : QString(), message);
    }

    // A failure without a prefix reads as its text form; an action's own busy mark replaces the host's.
    void ownBusyAndPlainFailure()
    {
        QWidget window;
        window.resize(600, 400);
        window.show();
        auto trace = std::make_shared<Trace>();
        PageAction action;
        action.run = []() -> QCoro::Task<PageActionResult> {
            // There is no failureText here, so the snack bar shows the exception's own text
            // unchanged.
            throw NetworkException(QStringLiteral("Connection refused"));
            co_return PageActionResult{};
        };
        // Setting setBusy on the action replaces the host's busy callback, so the trace holds only
        // the row's marks.
        action.setBusy = [trace](bool busy) { trace->steps << (busy ? "row busy" : "row idle"); };
        QVERIFY(!test::await(runPageAction(hostOf(&window, trace), action)));
        QCOMPARE(trace->steps, (QStringList{"row busy", "row idle"}));
        QVERIFY(SnackBar::current(&window));
        QCOMPARE(SnackBar::current(&window)->text(), QStringLiteral("Connection refused"));
    }

    // A page closed while its request runs is not marked, messaged or reloaded afterwards.
    void pageGoneDuringRequest()
    {
        auto window = std::make_unique<QWidget>();
        auto trace = std::make_shared<Trace>();
        HeldRequest held;
        PageAction action;
        // The held task does not finish until held.answer is called, which keeps the request
        // pending while the page is destroyed.
        action.run = [&held]() { return held.task(); };
        auto running = runPageAction(hostOf(window.get(), trace), action);
        // Only the busy mark is recorded so far, and no ask step appears, because the action sets
        // none.
        QCOMPARE(trace->steps, QStringList{"busy"});
        window.reset();
        // Answering after the page is gone still makes the action report success, yet the trace
        // gains neither reload nor idle.
        held.answer({true, QStringLiteral("done")});
        QVERIFY(test::await(std::move(running)));
        QCOMPARE(trace->steps, QStringList{"busy"});
    }
};

} // namespace tst_page_action

VORNICK_TEST_MAIN(tst_page_action, TestPageAction)
#include "tst_page_action.moc"
