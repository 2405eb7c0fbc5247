// The keyed network and volume models: an answer is applied as a difference against what is shown,
// checked by Qt's model tester and by the signals a view sees.
#include "features/networks/network_table_model.h"
#include "features/volumes/volume_table_model.h"
#include "storage_fixtures.h"

#include "test_main.h"
#include <QAbstractItemModelTester>
#include <QSignalSpy>

namespace tst_storage_models {

using namespace storage;

// Every volume is on s1/edge, orphaned, and of the same size. Two lists built here can therefore
// differ only in their names and their order.
QList<VolumeSummary> volumes(const QStringList& names, qint64 size = 1)
{
    QList<VolumeSummary> list;
    for (const QString& n : names) {
        VolumeSummary v = VolumeSummary::fromJson(volume("s1", "edge", n.toStdString(), true));
        v.sizeBytes = size;
        list.append(v);
    }
    return list;
}

// Reads the Name column's display text row by row in model order, so comparing the result checks
// both the content and the order.
QStringList namesOf(const VolumeTableModel& m)
{
    QStringList names;
    for (int r = 0; r < m.rowCount(); ++r)
        names.append(m.index(r, VolumeTableModel::Name).data().toString());
    return names;
}

class TestStorageModels : public QObject {
    Q_OBJECT

private slots:
    void volumeAnswersApplyAsADifference_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<int>("inserted");
        QTest::addColumn<int>("removed");
        QTest::addColumn<int>("resets");
        // An identical answer must emit nothing at all.
        QTest::newRow("same") << QStringList({"a", "b", "c"}) << QStringList({"a", "b", "c"}) << 0 << 0 << 0;
        // b goes as one removal and d arrives as one insertion, while a and c stay where they are.
        QTest::newRow("one gone, one new")
            << QStringList({"a", "b", "c"}) << QStringList({"a", "c", "d"}) << 1 << 1 << 0;
        // Going from a,b,c,d to x,c,d,y,z removes a and b as one run. x is inserted at the front
        // and y,z as one run at the end, giving two insertions and one removal.
        QTest::newRow("runs at both ends")
            << QStringList({"a", "b", "c", "d"}) << QStringList({"x", "c", "d", "y", "z"}) << 2 << 1 << 0;
        QTest::newRow("all new") << QStringList({"a"}) << QStringList({"b", "c"}) << 1 << 1 << 0;
        // The order follows the answer without any inserts, removes or reset. Moves are not spied
        // on here.
        QTest::newRow("reordered") << QStringList({"a", "b", "c"}) << QStringList({"c", "a", "b"}) << 0 << 0 << 0;
        // Two rows with the same key cannot be diffed, so the model resets instead and still shows
        // both of them.
        QTest::newRow("repeated key") << QStringList({"a"}) << QStringList({"b", "b"}) << 0 << 0 << 1;
        QTest::newRow("emptied") << QStringList({"a", "b"}) << QStringList() << 0 << 1 << 0;
    }
    void volumeAnswersApplyAsADifference()
    {
        QFETCH(QStringList, before);
        QFETCH(QStringList, after);
        QFETCH(int, inserted);
        QFETCH(int, removed);
        QFETCH(int, resets);
        VolumeTableModel model;
        VolumeFilterProxy proxy;
        proxy.setSourceModel(&model);
        // In QtTest mode each tester turns any broken model rule it sees during a change into a
        // test failure. The proxy is tested as well, so its mapping has to stay consistent across
        // each difference.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QAbstractItemModelTester proxyTester(&proxy, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The first answer fills the model before the spies exist, so only the second answer's
        // signals are counted.
        model.setVolumes(volumes(before));
        QSignalSpy insertSpy(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removeSpy(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy resetSpy(&model, &QAbstractItemModel::modelReset);
        QSignalSpy changeSpy(&model, &QAbstractItemModel::dataChanged);
        model.setVolumes(volumes(after));
        QCOMPARE(namesOf(model), after);
        QCOMPARE(insertSpy.size(), inserted);
        QCOMPARE(removeSpy.size(), removed);
        QCOMPARE(resetSpy.size(), resets);
        // Every row that is kept has equal values in both answers, so no dataChanged may fire.
        QCOMPARE(changeSpy.size(), 0);
        // With no filter switched on, the proxy must pass every source row.
        QCOMPARE(proxy.rowCount(), model.rowCount());
    }

    // Only rows whose values changed are redrawn; the filter follows a changed orphan state.
    void changedRowsAloneAreRedrawn()
    {
        VolumeTableModel model;
        VolumeFilterProxy proxy;
        proxy.setSourceModel(&model);
        // With orphanedOnly on, only orphaned volumes pass. volumes() makes all three orphaned, so
        // three rows show.
        proxy.setOrphanedOnly(true);
        model.setVolumes(volumes({"a", "b", "c"}));
        QCOMPARE(proxy.rowCount(), 3);
        QList<VolumeSummary> next = volumes({"a", "b", "c"});
        next[1].sizeBytes = 99;
        next[2].orphaned = false;
        QSignalSpy changeSpy(&model, &QAbstractItemModel::dataChanged);
        // b's size and c's orphan state change, in rows 1 and 2.
        model.setVolumes(next);
        // Adjacent changed rows are one run.
        QCOMPARE(changeSpy.size(), 1);
        QCOMPARE(changeSpy.at(0).at(0).toModelIndex().row(), 1);
        QCOMPARE(changeSpy.at(0).at(1).toModelIndex().row(), 2);
        // The Size column formats 99 bytes as "99 B".
        QCOMPARE(model.index(1, VolumeTableModel::Size).data().toString(), QStringLiteral("99 B"));
        // c stays in the model but now says it is not orphaned, so the filter drops it from the
        // proxy.
        QCOMPARE(proxy.rowCount(), 2);
        // The same volume name on another server is another row.
        QList<VolumeSummary> other = next;
        other[0].serverId = "s2";
        QSignalSpy insertSpy(&model, &QAbstractItemModel::rowsInserted);
        // A different server gives a a new key, so it arrives as an inserted row. It lands at row
        // 0, where the answer puts it.
        model.setVolumes(other);
        QCOMPARE(insertSpy.size(), 1);
        QCOMPARE(model.volumeAt(0)->serverId, QStringLiteral("s2"));
    }

    // Networks unfold to their containers; a changed container list replaces the children only.
    void networkChildrenFollowTheAnswer()
    {
        NetworkTableModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Builds an answer of two networks on s1: web (n1) with the given containers, and db (n2)
        // with none.
        auto answer = [](FakeJson webContainers) {
            return QList<NetworkSummary>{
                NetworkSummary::fromJson(network("s1", "edge", "n1", "web", std::move(webContainers))),
                NetworkSummary::fromJson(network("s1", "edge", "n2", "db"))};
        };
        model.setNetworks(answer(FakeJson::array({"c1", "c2"})));
        const QModelIndex web = model.index(0, 0);
        // web's two containers are its child rows. db has none, so it cannot unfold.
        QCOMPARE(model.rowCount(web), 2);
        QVERIFY(!model.hasChildren(model.index(1, 0)));
        QCOMPARE(model.containerIdAt(model.index(1, 0, web)), QStringLiteral("c2"));
        // A child row maps back to its own network. containerIdAt on a network row is empty, which
        // is how a network row is told apart from a container row.
        QCOMPARE(model.networkAt(model.index(1, 0, web))->id, QStringLiteral("n1"));
        QVERIFY(model.containerIdAt(web).isEmpty());

        QSignalSpy insertSpy(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy resetSpy(&model, &QAbstractItemModel::modelReset);
        // The same networks come back, but web now has only c3. The top-level rows stay, and the
        // change shows up under web as one insertion rather than a reset.
        model.setNetworks(answer(FakeJson::array({"c3"})));
        QCOMPARE(resetSpy.size(), 0);
        QCOMPARE(model.rowCount(model.index(0, 0)), 1);
        // The Containers column shows the container count as text.
        QCOMPARE(model.index(0, NetworkTableModel::Containers).data().toString(), QStringLiteral("1"));
        QCOMPARE(insertSpy.size(), 1);
        QCOMPARE(insertSpy.at(0).at(0).toModelIndex(), model.index(0, 0));
        // An empty answer leaves no rows at all.
        model.setNetworks({});
        QCOMPARE(model.rowCount(), 0);
    }
};

} // namespace tst_storage_models

VORNICK_TEST_MAIN(tst_storage_models, TestStorageModels)
#include "tst_storage_models.moc"
