// The fleet-wide list models (servers, images, volumes, networks) under the poll they get: an answer
// equal to what is shown emits no model signal at all, one in which 1 % of the rows changed emits at
// most one dataChanged per changed row and nothing structural, and a row gone plus a row new cost one
// removal and one insertion, never a reset.
#include "features/images/image_table_model.h"
#include "features/networks/network_table_model.h"
#include "features/servers/server_list_model.h"
#include "features/volumes/volume_table_model.h"

#include "test_main.h"
#include <QAbstractItemModelTester>
#include <QSet>
#include <QSignalSpy>
#include <functional>
#include <memory>

namespace tst_fleet_list_models {

constexpr int fleet = 2000;

// Every signal by which a model tells a view something, counted.
struct SignalCount {
    int changed = 0;
    int other = 0; // inserts, removals, moves, layout changes and resets
    QSet<int> changedRows;
    QObject context; // the connections end with the count

    explicit SignalCount(QAbstractItemModel* m)
    {
        QObject::connect(
            m, &QAbstractItemModel::dataChanged, &context, [this](const QModelIndex& a, const QModelIndex& b) {
                ++changed;
                for (int r = a.row(); r <= b.row(); ++r)
                    changedRows.insert(r);
            });
        QObject::connect(m, &QAbstractItemModel::headerDataChanged, &context, [this] { ++other; });
        QObject::connect(m, &QAbstractItemModel::rowsAboutToBeInserted, &context, [this] { ++other; });
        QObject::connect(m, &QAbstractItemModel::rowsAboutToBeRemoved, &context, [this] { ++other; });
        QObject::connect(m, &QAbstractItemModel::rowsAboutToBeMoved, &context, [this] { ++other; });
        QObject::connect(m, &QAbstractItemModel::layoutAboutToBeChanged, &context, [this] { ++other; });
        QObject::connect(m, &QAbstractItemModel::modelAboutToBeReset, &context, [this] { ++other; });
    }
};

// One list model fed answers built by `answer(shift, changedEvery, version)`: the rows `shift` to
// `shift + fleet`, every `changedEvery`-th row (0: none) carrying `version` in a shown value.
struct Fleet {
    std::unique_ptr<QAbstractItemModel> model;
    std::function<void(int shift, int changedEvery, int version)> apply;
    // What the row's changing column shows, to check the changed value reached the model.
    std::function<QString(int row)> shown;
};

using Make = std::function<Fleet()>;

} // namespace tst_fleet_list_models

Q_DECLARE_METATYPE(tst_fleet_list_models::Make)

namespace tst_fleet_list_models {

Fleet servers()
{
    auto* model = new ServerListModel;
    const QDateTime now = QDateTime::fromString(QStringLiteral("2026-01-01T12:00:00Z"), Qt::ISODate);
    Fleet f;
    f.model.reset(model);
    f.apply = [model, now](int shift, int every, int version) {
        QList<Server> list;
        for (int i = shift; i < shift + fleet; ++i) {
            Server s;
            s.id = QStringLiteral("srv-%1").arg(i);
            s.name = QStringLiteral("worker-%1").arg(i);
            s.hostname = s.name + QStringLiteral(".internal");
            s.os = QStringLiteral("linux");
            s.arch = QStringLiteral("amd64");
            s.agentVersion = QStringLiteral("1.8.2");
            s.status = QStringLiteral("online");
            s.lastHeartbeatAt = now.addSecs(-5);
            ResourceSnapshot r;
            r.cpuPercent = every && i % every == 0 ? version : 10;
            s.lastResources = r;
            list.append(std::move(s));
        }
        model->apply(serverRows(std::move(list), now));
    };
    f.shown = [model](int row) { return QString::number(model->row(row).view.cpuPercent); };
    return f;
}

Fleet images()
{
    auto* model = new ImageTableModel;
    Fleet f;
    f.model.reset(model);
    f.apply = [model](int shift, int every, int version) {
        QList<ImageSummary> list;
        for (int i = shift; i < shift + fleet; ++i) {
            ImageSummary m;
            m.serverId = QStringLiteral("s%1").arg(i % 25);
            m.serverName = QStringLiteral("node-%1").arg(i % 25);
            m.id = QStringLiteral("sha256:%1").arg(i, 64, 10, QLatin1Char('0'));
            m.repoTags = {QStringLiteral("app-%1:1.0").arg(i)};
            m.containersCount = every && i % every == 0 ? version : 1;
            list.append(std::move(m));
        }
        model->setImages(std::move(list));
    };
    f.shown = [model](int row) { return model->index(row, ImageTableModel::Containers).data().toString(); };
    return f;
}

Fleet volumes()
{
    auto* model = new VolumeTableModel;
    Fleet f;
    f.model.reset(model);
    f.apply = [model](int shift, int every, int version) {
        QList<VolumeSummary> list;
        for (int i = shift; i < shift + fleet; ++i) {
            VolumeSummary v;
            v.serverId = QStringLiteral("s%1").arg(i % 25);
            v.serverName = QStringLiteral("node-%1").arg(i % 25);
            v.name = QStringLiteral("data-%1").arg(i);
            v.driver = QStringLiteral("local");
            v.sizeBytes = every && i % every == 0 ? version : 1;
            list.append(std::move(v));
        }
        model->setVolumes(std::move(list));
    };
    f.shown = [model](int row) { return model->index(row, VolumeTableModel::Size).data().toString(); };
    return f;
}

Fleet networks()
{
    auto* model = new NetworkTableModel;
    Fleet f;
    f.model.reset(model);
    f.apply = [model](int shift, int every, int version) {
        QList<NetworkSummary> list;
        for (int i = shift; i < shift + fleet; ++i) {
            NetworkSummary n;
            n.serverId = QStringLiteral("s%1").arg(i % 25);
            n.serverName = QStringLiteral("node-%1").arg(i % 25);
            n.id = QStringLiteral("net-%1").arg(i);
            n.name = n.id;
            n.driver = every && i % every == 0 ? QStringLiteral("overlay-%1").arg(version) : QStringLiteral("bridge");
            n.containerIds = {QStringLiteral("c%1").arg(i)};
            list.append(std::move(n));
        }
        model->setNetworks(std::move(list));
    };
    f.shown = [model](int row) { return model->index(row, NetworkTableModel::Driver).data().toString(); };
    return f;
}

class TestFleetListModels : public QObject {
    Q_OBJECT

private slots:
    void polls_data()
    {
        QTest::addColumn<Make>("make");
        QTest::newRow("servers") << Make(servers);
        QTest::newRow("images") << Make(images);
        QTest::newRow("volumes") << Make(volumes);
        QTest::newRow("networks") << Make(networks);
    }

    void polls()
    {
        QFETCH(Make, make);
        Fleet f = make();
        QAbstractItemModelTester tester(f.model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        f.apply(0, 0, 0);
        QCOMPARE(f.model->rowCount(), fleet);

        {
            // The same answer again, decoded afresh: nothing at all.
            SignalCount count(f.model.get());
            f.apply(0, 0, 0);
            QCOMPARE(count.changed, 0);
            QCOMPARE(count.other, 0);
        }
        {
            // 1 % of the rows changed: they alone are reported, at most one signal each.
            SignalCount count(f.model.get());
            f.apply(0, 100, 7);
            QCOMPARE(count.other, 0);
            QVERIFY(count.changed > 0);
            QVERIFY2(count.changed <= fleet / 100, qPrintable(QString::number(count.changed)));
            QSet<int> expected;
            for (int r = 0; r < fleet; r += 100)
                expected.insert(r);
            QCOMPARE(count.changedRows, expected);
            QVERIFY2(f.shown(100).contains(QLatin1String("7")), qPrintable(f.shown(100)));
        }
        {
            // The first row gone and one new at the end: one removal and one insertion.
            QSignalSpy removed(f.model.get(), &QAbstractItemModel::rowsRemoved);
            QSignalSpy inserted(f.model.get(), &QAbstractItemModel::rowsInserted);
            QSignalSpy reset(f.model.get(), &QAbstractItemModel::modelReset);
            f.apply(1, 100, 7);
            QCOMPARE(removed.size(), 1);
            QCOMPARE(inserted.size(), 1);
            QCOMPARE(reset.size(), 0);
            QCOMPARE(f.model->rowCount(), fleet);
        }
    }
};

} // namespace tst_fleet_list_models

VORNICK_TEST_MAIN(tst_fleet_list_models, TestFleetListModels)
#include "tst_fleet_list_models.moc"
