/*
 * Tests LoadSlot, which decides which of several overlapping asynchronous loads reach a page. Page
 * starts each load through runLoad with an apply callback and a failure callback, and it records
 * each run's LoadOutcome in a list. test::Held lets a test answer or refuse each load at a chosen
 * moment. The cases cover the three LoadWinner rules in both finishing orders, failures and a
 * throwing apply, loads without a value, invalidate, and a page deleted before its load answers.
 */
#include "widgets/load_slot.h"

#include "held_task.h"
#include "test_main.h"
#include <QtTest>
#include <memory>
#include <stdexcept>

namespace tst_load_slot {

namespace {

using HeldLoad = test::Held<int>;

// applied and failures record what the slot let through to the page's callbacks.
struct Page : QObject {
    LoadSlot slot;
    QList<int> applied;
    int failures = 0;

    explicit Page(LoadWinner winner)
        : slot(winner)
    {
    }

    void load(HeldLoad& held, bool throwingApply = false)
    {
        // A throwing apply is expected to end as Failed and to call the failure callback.
        auto apply = [this, throwingApply](int value) {
            if (throwingApply)
                throw std::runtime_error("bad row");
            applied << value;
        };
        track(runLoad(slot, this, held.task(), apply, [this](std::exception_ptr) { ++failures; }));
    }
    // The same load without a value: its answer is applied as 0.
    void loadValueless(HeldLoad& held)
    {
        // Wraps the int task in a void task so runLoad takes its valueless path.
        auto valueless = [](QCoro::Task<int> load) -> QCoro::Task<void> { co_await std::move(load); };
        track(runLoad(
            slot, this, valueless(held.task()), [this] { applied << 0; }, [this](std::exception_ptr) { ++failures; }));
    }
    // Outcomes are recorded in a shared list, so a deleted page is not touched.
    void track(QCoro::Task<LoadOutcome> run)
    {
        // The shared_ptr is passed by value into the coroutine frame, keeping the list alive for
        // as long as the run lasts.
        [](QCoro::Task<LoadOutcome> task, std::shared_ptr<QList<LoadOutcome>> into) -> QCoro::Task<void> {
            const LoadOutcome outcome = co_await std::move(task);
            into->append(outcome);
        }(std::move(run), outcomes_);
    }
    std::shared_ptr<QList<LoadOutcome>> outcomes_ = std::make_shared<QList<LoadOutcome>>();
};

} // namespace

class TestLoadSlot : public QObject {
    Q_OBJECT

private slots:
    // Two overlapping loads, answered in either order: which values reach the page.
    void winnerRule_data()
    {
        QTest::addColumn<LoadWinner>("winner");
        QTest::addColumn<bool>("olderFinishesLast");
        QTest::addColumn<QList<int>>("applied");
        // NewestStarted applies only the newer load's 2, whichever load finishes first.
        QTest::newRow("newest started, in order") << LoadWinner::NewestStarted << false << QList<int>{2};
        QTest::newRow("newest started, older last") << LoadWinner::NewestStarted << true << QList<int>{2};
        // EveryAnswer applies both values in the order they arrive.
        QTest::newRow("every answer, in order") << LoadWinner::EveryAnswer << false << QList<int>{1, 2};
        QTest::newRow("every answer, older last") << LoadWinner::EveryAnswer << true << QList<int>{2, 1};
        // NewerThanShown applies the older value only if it arrives before the newer one, and
        // drops it otherwise.
        QTest::newRow("newer than shown, in order") << LoadWinner::NewerThanShown << false << QList<int>{1, 2};
        QTest::newRow("newer than shown, older last") << LoadWinner::NewerThanShown << true << QList<int>{2};
    }
    void winnerRule()
    {
        QFETCH(LoadWinner, winner);
        QFETCH(bool, olderFinishesLast);
        QFETCH(QList<int>, applied);
        Page page(winner);
        HeldLoad older, newer;
        page.load(older);
        page.load(newer);
        QVERIFY(page.slot.busy());
        if (olderFinishesLast) {
            newer.answer(2);
            // Waiting for the first outcome before answering the other load makes the finishing
            // order the one the row names.
            QTRY_COMPARE(page.outcomes_->size(), 1);
            older.answer(1);
        } else {
            older.answer(1);
            QTRY_COMPARE(page.outcomes_->size(), 1);
            newer.answer(2);
        }
        QTRY_COMPARE(page.outcomes_->size(), 2);
        QCOMPARE(page.applied, applied);
        // busy stays true while any started load has no outcome yet.
        QVERIFY(!page.slot.busy());
    }

    void failureAndThrowingApply()
    {
        Page page(LoadWinner::NewestStarted);
        HeldLoad refused, throwing;
        page.load(refused);
        refused.refuse();
        QTRY_COMPARE(page.outcomes_->size(), 1);
        page.load(throwing, true);
        throwing.answer(3);
        QTRY_COMPARE(page.outcomes_->size(), 2);
        // A refused load and a throwing apply both end as Failed and both count as failures.
        QCOMPARE(*page.outcomes_, (QList<LoadOutcome>{LoadOutcome::Failed, LoadOutcome::Failed}));
        QCOMPARE(page.failures, 2);
        QVERIFY(!page.slot.busy());
    }

    // A load without a value takes the same path: applied without an argument, dropped when stale, failed.
    void valuelessLoad()
    {
        Page page(LoadWinner::NewestStarted);
        HeldLoad stale, current, refused;
        page.loadValueless(stale);
        page.loadValueless(current);
        current.answer(2);
        QTRY_COMPARE(page.outcomes_->size(), 1);
        // current already applied, so stale ends as Superseded and its apply is not called.
        stale.answer(1);
        QTRY_COMPARE(page.outcomes_->size(), 2);
        page.loadValueless(refused);
        refused.refuse();
        QTRY_COMPARE(page.outcomes_->size(), 3);
        QCOMPARE(
            *page.outcomes_, (QList<LoadOutcome>{LoadOutcome::Applied, LoadOutcome::Superseded, LoadOutcome::Failed}));
        QCOMPARE(page.applied, QList<int>{0});
        QCOMPARE(page.failures, 1);
        QVERIFY(!page.slot.busy());
    }

    // A stale failure is dropped like a stale answer; invalidate drops both kinds of running loads.
    void staleFailureAndInvalidate()
    {
        Page page(LoadWinner::EveryAnswer);
        HeldLoad first, second;
        page.load(first);
        // invalidate makes first stale, so its refusal does not call the failure callback even
        // under EveryAnswer.
        page.slot.invalidate();
        page.load(second);
        first.refuse();
        second.answer(5);
        QTRY_COMPARE(page.outcomes_->size(), 2);
        QCOMPARE(page.failures, 0);
        QCOMPARE(page.applied, QList<int>{5});
    }

    void ownerGoneDropsTheAnswer()
    {
        auto page = std::make_unique<Page>(LoadWinner::NewestStarted);
        auto outcomes = page->outcomes_;
        HeldLoad held;
        page->load(held);
        // Deleting the page before the answer arrives is expected to end the run as Superseded;
        // outcomes keeps the list alive for the check.
        page.reset();
        held.answer(1);
        QTRY_COMPARE(outcomes->size(), 1);
        QCOMPARE(outcomes->first(), LoadOutcome::Superseded);
    }
};

} // namespace tst_load_slot

VORNICK_TEST_MAIN(tst_load_slot, TestLoadSlot)
#include "tst_load_slot.moc"
