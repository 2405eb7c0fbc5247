/*
 * Tests keyed_rows, which brings a Qt table model's rows in line with a fresh answer matched by
 * key. Each test checks the resulting rows, the signals the model emitted and the returned
 * Changes. Every row of apply_data runs three ways: on a QList, on a std::vector, and with the
 * plan made from the keys first and then applied. runCase fills a TableModel from the shown text,
 * watches it with QAbstractItemModelTester and Spies, applies the answer and compares everything.
 * Further tests check that lists shared elsewhere keep their rows, that dropped rows come back in
 * spent, that a plan refuses rows it does not fit, and that a custom replace is used for changed
 * rows.
 */
#include "widgets/keyed_rows.h"

#include "test_main.h"
#include <QAbstractItemModelTester>
#include <QAbstractTableModel>
#include <QSignalSpy>
#include <QtTest>
#include <vector>

namespace tst_keyed_rows {

namespace {

// One table row: key is what shown and answer rows are matched by, and value decides whether a
// matched row counts as changed.
struct Row {
    QString key;
    int value = 0;
};

// Rows written as "a1 b2": a key letter and a value digit.
template <typename Rows> Rows parse(const QString& text)
{
    Rows rows;
    for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        rows.push_back({word.left(1), word.mid(1).toInt()});
    return rows;
}

// Two-column table with the key in column 0 and the value in column 1, templated on the container
// so the same cases run on QList and std::vector.
template <typename Rows> class TableModel final : public QAbstractTableModel {
public:
    Rows rows;

    // With `planned`, the plan is made first from the keys alone (as a model does on the thread pool)
    // and then applied.
    keyed_rows::Changes apply(Rows next, keyed_rows::Order order, int maxRuns, bool planned = false)
    {
        // Rows are matched by key alone, and same decides which matched rows need dataChanged: a1
        // against a2 is a change, a1 against a1 is not.
        const auto key = [](const Row& r) { return r.key; };
        const auto same = [](const Row& a, const Row& b) { return a.value == b.value; };
        if (planned) {
            // The plan is computed from the current rows and next before anything moves, and
            // applyPlan gets the same order and maxRuns, so all three variants must give identical
            // results.
            keyed_rows::Plan plan = keyed_rows::plan(rows, next, key, order, maxRuns);
            return keyed_rows::applyPlan(
                *this, {}, 2, rows, std::move(next), std::move(plan), same, order, keyed_rows::MoveAssign(), maxRuns);
        }
        return keyed_rows::apply(
            *this, {}, 2, rows, std::move(next), key, same, order, keyed_rows::MoveAssign(), maxRuns);
    }
    // Writes the rows in the same "a1 b2" form that parse reads, so results compare as plain
    // strings.
    QString text() const
    {
        QStringList words;
        for (const Row& r : rows)
            words.append(r.key + QString::number(r.value));
        return words.join(QLatin1Char(' '));
    }
    // A flat table: only the invalid root has rows or columns, which QAbstractItemModelTester
    // checks.
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(rows.size()); }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 2; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || role != Qt::DisplayRole)
            return {};
        const Row& r = rows[index.row()];
        return index.column() == 0 ? QVariant(r.key) : QVariant(r.value);
    }
};

struct Spies {
    QSignalSpy inserted, removed, changed, layout, reset;
    explicit Spies(QAbstractItemModel* m)
        : inserted(m, &QAbstractItemModel::rowsInserted)
        , removed(m, &QAbstractItemModel::rowsRemoved)
        , changed(m, &QAbstractItemModel::dataChanged)
        , layout(m, &QAbstractItemModel::layoutChanged)
        , reset(m, &QAbstractItemModel::modelReset)
    {
    }
    // "i2 r1 c3 l1 z0": inserted, removed, changed runs, layout changes, resets.
    QString text() const
    {
        return QStringLiteral("i%1 r%2 c%3 l%4 z%5")
            .arg(inserted.size())
            .arg(removed.size())
            .arg(changed.size())
            .arg(layout.size())
            .arg(reset.size());
    }
};

} // namespace

class TestKeyedRows : public QObject {
    Q_OBJECT

    template <typename Rows> void runCase(bool planned = false)
    {
        QFETCH(QString, shown);
        QFETCH(QString, answer);
        QFETCH(bool, keepShownOrder);
        QFETCH(QString, expected);
        QFETCH(QString, signalCounts);
        QFETCH(int, maxRuns);
        TableModel<Rows> model;
        model.rows = parse<Rows>(shown);
        // The tester checks every signal and count the model reports while apply runs, and it
        // fails the test through QtTest if the model breaks Qt's model rules.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // A persistent index on the row keyed "c" (when shown) must still point at "c" afterwards.
        QPersistentModelIndex onC;
        // The index is taken before apply, so it must follow c through moves and inserts; column 1
        // also checks that the column survives.
        for (int i = 0; i < int(model.rows.size()); ++i)
            if (model.rows[i].key == QLatin1String("c"))
                onC = model.index(i, 1);
        // Created after the rows are filled, so only the signals emitted by apply are counted.
        Spies spies(&model);
        const auto order = keepShownOrder ? keyed_rows::Order::Shown : keyed_rows::Order::Answer;
        const keyed_rows::Changes changes = model.apply(parse<Rows>(answer), order, maxRuns, planned);
        QCOMPARE(model.text(), expected);
        QCOMPARE(spies.text(), signalCounts);
        // any() must be true exactly when at least one signal fired; for example, "i0 r0 c2 l0 z0"
        // needs any() to be true.
        QCOMPARE(changes.any(), signalCounts != QLatin1String("i0 r0 c0 l0 z0"));
        // changedRuns must equal the number of dataChanged emissions, one for each separate range
        // of changed rows.
        QCOMPARE(changes.changedRuns, spies.changed.size());
        // A reset invalidates persistent indexes, so the check on c only runs when no reset
        // happened.
        if (onC.isValid() && !spies.reset.size()) {
            QCOMPARE(onC.column(), 1);
            QCOMPARE(onC.sibling(onC.row(), 0).data().toString(), QStringLiteral("c"));
        }
    }

private slots:
    void apply_data()
    {
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("keepShownOrder");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("signalCounts");
        QTest::addColumn<int>("maxRuns");
        // clang-format off
        QTest::newRow("equal answer")              << "a1 b1 c1" << "a1 b1 c1" << false << "a1 b1 c1" << "i0 r0 c0 l0 z0" << 64;
        QTest::newRow("empty to empty")            << ""         << ""         << false << ""         << "i0 r0 c0 l0 z0" << 64;
        // a and b changed, c same, d changed, e same: two separate ranges, so two dataChanged.
        QTest::newRow("changed rows in runs")      << "a1 b1 c1 d1 e1" << "a2 b2 c1 d2 e1" << false << "a2 b2 c1 d2 e1" << "i0 r0 c2 l0 z0" << 64;
        QTest::newRow("first answer")              << ""         << "a1 b1"    << false << "a1 b1"    << "i1 r0 c0 l0 z0" << 64;
        QTest::newRow("all gone")                  << "a1 b1"    << ""         << false << ""         << "i0 r1 c0 l0 z0" << 64;
        // a and b go together and d goes alone: two removal runs.
        QTest::newRow("gone rows in runs")         << "a1 b1 c1 d1 e1" << "c1 e1" << false << "c1 e1"   << "i0 r2 c0 l0 z0" << 64;
        // a goes before b, c between b and d, and e and f at the end: three insertion runs.
        QTest::newRow("new rows where answered")   << "b1 d1"    << "a1 b1 c1 d1 e1 f1" << false << "a1 b1 c1 d1 e1 f1" << "i3 r0 c0 l0 z0" << 64;
        // With the shown order kept, new keys are appended after the shown rows in one run instead
        // of where the answer puts them.
        QTest::newRow("new rows at the end")       << "b1 d1"    << "a1 b1 c1 d1" << true  << "b1 d1 a1 c1" << "i1 r0 c0 l0 z0" << 64;
        // b is removed, x and y are inserted, c changes value, and c moving ahead of a needs one
        // layout change.
        QTest::newRow("insert, remove and change") << "a1 b1 c1" << "x1 c2 a1 y1" << false << "x1 c2 a1 y1" << "i2 r1 c1 l1 z0" << 64;
        QTest::newRow("reorder follows answer")    << "a1 b1 c1" << "c1 a1 b1" << false << "c1 a1 b1" << "i0 r0 c0 l1 z0" << 64;
        // With the shown order kept, the reordering is ignored and only c's new value is
        // signalled.
        QTest::newRow("reorder keeps shown order") << "a1 b1 c1" << "c2 a1 b1" << true  << "a1 b1 c2" << "i0 r0 c1 l0 z0" << 64;
        // A key that appears twice in the answer is expected to reset the model rather than emit
        // row signals.
        QTest::newRow("repeated key shown afresh") << "a1 b1"    << "a1 a2 b1" << false << "a1 a2 b1" << "i0 r0 c0 l0 z1" << 64;
        // Past the budget of runs: insertions and removals shown afresh. Changed rows have a budget
        // sixteen times larger (each run is cheap for a view), past which they are one range.
        QTest::newRow("many runs shown afresh")    << "a1 b1 c1 d1 e1 f1" << "a1 c1 e1" << false << "a1 c1 e1" << "i0 r0 c0 l0 z1" << 2;
        // Three changed runs (a, c and e) stay within the changed-row budget of 2 × 16 = 32, so
        // each run gets its own dataChanged.
        QTest::newRow("changed runs past that")    << "a1 b1 c1 d1 e1" << "a2 b1 c2 d1 e2" << false << "a2 b1 c2 d1 e2" << "i0 r0 c3 l0 z0" << 2;
        // With a budget of 0, the same three changed runs come as one dataChanged range.
        QTest::newRow("many changes as one range") << "a1 b1 c1 d1 e1" << "a2 b1 c2 d1 e2" << false << "a2 b1 c2 d1 e2" << "i0 r0 c1 l0 z0" << 0;
        // Three removal runs and one insertion run stay within a budget of 4, so no reset is
        // expected.
        QTest::newRow("runs within the budget")    << "a1 b1 c1 d1 e1 f1" << "a1 c1 e1 x1" << false << "a1 c1 e1 x1" << "i1 r3 c0 l0 z0" << 4;
        // clang-format on
    }
    void apply() { runCase<QList<Row>>(); }
    // The vector and planned variants reuse apply_data, so every case must pass on all three
    // paths.
    void applyToVector_data() { apply_data(); }
    void applyToVector() { runCase<std::vector<Row>>(); }
    void applyPlanned_data() { apply_data(); }
    void applyPlanned() { runCase<QList<Row>>(true); }

    // Rows still shared with another holder (a job that has not let go of the answer) are copied, one
    // by one, never moved out from under it.
    void sharedListsKeepTheirRows()
    {
        TableModel<QList<Row>> model;
        model.rows = parse<QList<Row>>(QStringLiteral("a1 b1 c1"));
        // This copy shares the model's list, so apply must not move rows out of it.
        const QList<Row> shownBefore = model.rows;
        const QList<Row> answer = parse<QList<Row>>(QStringLiteral("x1 a2 c1 y3"));
        // answer is passed by copy, so the list handed to apply shares storage with the local
        // answer, and both must still read as before afterwards.
        model.apply(answer, keyed_rows::Order::Answer, 64, true);
        QCOMPARE(model.text(), QStringLiteral("x1 a2 c1 y3"));
        QStringList held;
        for (const QList<Row>* rows : {&shownBefore, &answer})
            for (const Row& r : *rows)
                held.append(r.key + QString::number(r.value));
        QCOMPARE(held.join(QLatin1Char(' ')), QStringLiteral("a1 b1 c1 x1 a2 c1 y3"));
    }

    // The usual poll (same keys, some rows changed) while a job still holds the shown list: the model
    // takes the answer's list and hands the shown one back whole, still shared, never copied.
    void sharedShownListIsHandedBackUncopied()
    {
        TableModel<QList<Row>> model;
        model.rows = parse<QList<Row>>(QStringLiteral("a1 b1 c1"));
        const QList<Row> heldByJob = model.rows;
        // Default order and replace; the same keys with one changed value are expected to take the
        // answer's list whole and report one changed row.
        const auto applied = keyed_rows::apply(
            model, {}, 2, model.rows, parse<QList<Row>>(QStringLiteral("a1 b2 c1")), [](const Row& r) { return r.key; },
            [](const Row& a, const Row& b) { return a.value == b.value; });
        QCOMPARE(model.text(), QStringLiteral("a1 b2 c1"));
        QCOMPARE(applied.changed, 1);
        // spent holds the previous shown list, and it still shares storage with heldByJob, so it
        // was neither copied nor altered.
        QVERIFY(applied.spent.isSharedWith(heldByJob));
    }

    // Every row the model no longer shows (replaced, removed, or shown afresh) comes back to the caller,
    // to be freed where it costs nothing.
    void spentHoldsWhatTheModelLetGo_data()
    {
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("maxRuns");
        QTest::newRow("changed, same keys") << "a1 b1 c1"
                                            << "a1 b2 c1" << 64;
        QTest::newRow("changed and removed") << "a1 b1 c1"
                                             << "x1 b2" << 64;
        QTest::newRow("shown afresh") << "a1 b1 c1 d1"
                                      << "b1 d2" << 1;
    }
    void spentHoldsWhatTheModelLetGo()
    {
        QFETCH(QString, shown);
        QFETCH(QString, answer);
        QFETCH(int, maxRuns);
        for (const bool planned : {false, true}) {
            TableModel<QList<Row>> model;
            model.rows = parse<QList<Row>>(shown);
            const auto key = [](const Row& r) { return r.key; };
            const auto same = [](const Row& a, const Row& b) { return a.value == b.value; };
            QList<Row> next = parse<QList<Row>>(answer);
            // The plan is made in both branches, but only the planned branch uses it; {} below
            // default-constructs the replace argument.
            keyed_rows::Plan plan = keyed_rows::plan(model.rows, next, key, keyed_rows::Order::Answer, maxRuns);
            const auto applied = planned ? keyed_rows::applyPlan(model, {}, 2, model.rows, std::move(next),
                                     std::move(plan), same, keyed_rows::Order::Answer, {}, maxRuns)
                                         : keyed_rows::apply(model, {}, 2, model.rows, std::move(next), key, same,
                                             keyed_rows::Order::Answer, {}, maxRuns);
            QCOMPARE(model.text(), answer);
            QStringList spent;
            // Entries in spent with an empty key are ignored, so only rows that can be named are
            // counted.
            for (const Row& r : applied.spent)
                if (!r.key.isEmpty())
                    spent.append(r.key + QString::number(r.value));
            const QStringList now = answer.split(QLatin1Char(' '));
            // Each shown row must either still be shown unchanged or come back in spent; for
            // example, b1 replaced by b2 must appear in spent as b1.
            for (const QString& row : shown.split(QLatin1Char(' ')))
                QVERIFY2(now.contains(row) || spent.contains(row), qPrintable(row));
        }
    }

    // A plan made for other rows is refused rather than applied to rows it does not describe.
    void planFitsOnlyItsRows()
    {
        const auto rows = parse<QList<Row>>(QStringLiteral("a1 b1 c1"));
        const auto answer = parse<QList<Row>>(QStringLiteral("a1 c1"));
        const keyed_rows::Plan plan = keyed_rows::plan(rows, answer, [](const Row& r) { return r.key; });
        // The plan fits 3 shown rows and 2 answer rows; a different shown count is refused, and a
        // default Plan fits nothing, not even two empty lists.
        QVERIFY(plan.fits(3, 2));
        QVERIFY(!plan.fits(2, 2));
        QVERIFY(!keyed_rows::Plan().fits(0, 0));
    }

    // A row the model keeps part of goes through `replace`, never copied over.
    void replaceKeepsWhatTheModelOwns()
    {
        TableModel<QList<Row>> model;
        model.rows = parse<QList<Row>>(QStringLiteral("a1 b1"));
        QList<Row> next = parse<QList<Row>>(QStringLiteral("a1 b5"));
        int replaced = 0;
        keyed_rows::apply(
            model, {}, 2, model.rows, std::move(next), [](const Row& r) { return r.key; },
            [](const Row& a, const Row& b) { return a.value == b.value; }, keyed_rows::Order::Answer,
            [&](Row& shown, Row&& fresh) {
                ++replaced;
                shown.value = fresh.value * 10;
            });
        QCOMPARE(replaced, 1);
        QCOMPARE(model.text(), QStringLiteral("a1 b50"));
    }
};

} // namespace tst_keyed_rows

VORNICK_TEST_MAIN(tst_keyed_rows, TestKeyedRows)
#include "tst_keyed_rows.moc"
