#include "widgets/await_all.h"

#include "held_task.h"
#include "test_main.h"
#include <QtTest>
#include <memory>
#include <stdexcept>

namespace tst_await_all {

namespace {

using test::Held;

using Answer = std::tuple<int, QString, int>;

struct Outcome {
    std::optional<Answer> answer;
    QString failure;
    bool done = false;
};

// Awaits the three held requests together; the outcome is kept in a shared record.
std::shared_ptr<Outcome> awaitThree(Held<int>& first, Held<QString>& second, Held<int>& third)
{
    auto outcome = std::make_shared<Outcome>();
    auto all = awaitAll(first.task(), second.task(), third.task());
    [](QCoro::Task<Answer> task, std::shared_ptr<Outcome> into) -> QCoro::Task<void> {
        try {
            into->answer = co_await std::move(task);
        } catch (const std::exception& e) {
            into->failure = QString::fromLatin1(e.what());
        }
        into->done = true;
    }(std::move(all), outcome);
    return outcome;
}

} // namespace

class TestAwaitAll : public QObject {
    Q_OBJECT

private slots:
    void allAnswered()
    {
        Held<int> first;
        Held<QString> second;
        Held<int> third;
        const auto outcome = awaitThree(first, second, third);
        // Answers in another order than asked: the values still land in argument order.
        third.answer(3);
        second.answer(QStringLiteral("two"));
        QVERIFY(!outcome->done);
        first.answer(1);
        QTRY_VERIFY(outcome->done);
        QVERIFY(outcome->failure.isEmpty());
        QCOMPARE(*outcome->answer, (Answer{1, QStringLiteral("two"), 3}));
    }

    // Which requests fail, and in which order they end: the failure told is the first in argument
    // order, and it comes only after every request has ended.
    void firstFailureInArgumentOrder_data()
    {
        QTest::addColumn<bool>("firstFails");
        QTest::addColumn<bool>("secondFails");
        QTest::addColumn<bool>("thirdFails");
        QTest::addColumn<QString>("failure");
        QTest::newRow("first") << true << false << false << "first refused";
        QTest::newRow("middle") << false << true << false << "second refused";
        QTest::newRow("last") << false << false << true << "third refused";
        QTest::newRow("second and third") << false << true << true << "second refused";
        QTest::newRow("all") << true << true << true << "first refused";
    }
    void firstFailureInArgumentOrder()
    {
        QFETCH(bool, firstFails);
        QFETCH(bool, secondFails);
        QFETCH(bool, thirdFails);
        QFETCH(QString, failure);
        Held<int> first;
        Held<QString> second;
        Held<int> third;
        const auto outcome = awaitThree(first, second, third);
        // The last request ends first, the first one last.
        if (thirdFails)
            third.refuse("third refused");
        else
            third.answer(3);
        if (secondFails)
            second.refuse("second refused");
        else
            second.answer(QStringLiteral("two"));
        QTRY_VERIFY(second.read() && third.read());
        QVERIFY(!outcome->done);
        if (firstFails)
            first.refuse("first refused");
        else
            first.answer(1);
        QTRY_VERIFY(outcome->done);
        QVERIFY(!outcome->answer);
        QCOMPARE(outcome->failure, failure);
    }

    // A failed first request does not end the wait while a later one still runs.
    void waitsForEveryRequest()
    {
        Held<int> first;
        Held<QString> second;
        Held<int> third;
        const auto outcome = awaitThree(first, second, third);
        first.refuse("first refused");
        QTRY_VERIFY(first.read());
        second.answer(QStringLiteral("two"));
        QTRY_VERIFY(second.read());
        QVERIFY(!outcome->done);
        third.answer(3);
        QTRY_VERIFY(outcome->done);
        QCOMPARE(outcome->failure, QStringLiteral("first refused"));
    }
};

} // namespace tst_await_all

VORNICK_TEST_MAIN(tst_await_all, TestAwaitAll)
#include "tst_await_all.moc"
