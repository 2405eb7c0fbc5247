// Renders the network list (one network unfolded), the volume list wide and compact, a volume's detail,
// the file browser with its editor, and the dialogs, to PNG so that their look can be checked by eye.
// Against the demo control plane:
//   VORNICK_LOOK_DIR=/tmp/look VORNICK_LOOK_CONTROL_PLANE=http://127.0.0.1:8080 tests_storage tst_storage_look
// Without VORNICK_LOOK_CONTROL_PLANE a small scripted fleet stands in; without VORNICK_LOOK_DIR nothing is
// written and the test only checks that the pages fill in.
#include "api/api_client.h"
#include "fake_control_plane.h"
#include "features/networks/network_dialogs.h"
#include "features/networks/network_list_screen.h"
#include "features/networks/network_table_model.h"
#include "features/volumes/volume_detail_screen.h"
#include "features/volumes/volume_dialogs.h"
#include "features/volumes/volume_files_screen.h"
#include "features/volumes/volume_list_screen.h"
#include "features/volumes/volume_table_model.h"
#include "look_support.h"
#include "storage_fixtures.h"
#include "test_support.h"
#include "theme/app_theme.h"
#include "widgets/page_navigator.h"
#include "widgets/text_field.h"

#include "test_main.h"
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>

namespace tst_storage_look {

using namespace storage;

class TestStorageLook : public test::LookTest {
    Q_OBJECT

    void save(QWidget* scene, const QString& name) { QVERIFY(test::saveLook(scene->grab(), name)); }

    // Scripts every route the slots below request. The one-server list, the empty container list
    // and the detail, listing and content answers fill the dialogs, the detail page and the file
    // browser.
    void scriptFleet()
    {
        // A fleet as a small company runs it: Compose projects' networks and volumes beside Docker's own.
        FakeJson networks = FakeJson::array();
        // The network helper takes the server id, server name, network id, network name and
        // attached container ids, in that order. The bridge network has no containers, so its row
        // has nothing to unfold.
        networks.push_back(network("s1", "edge-01", "1f2e3d4c5b6a7980", "bridge", FakeJson::array()));
        networks.push_back(network("s1", "edge-01", "a1b2c3d4e5f60718", "shop-frontend",
            FakeJson::array({"c0ffee01a1b2c3d4e5f6", "c0ffee02b2c3"})));
        networks.push_back(
            network("s1", "edge-01", "b2c3d4e5f6071829", "shop-backend", FakeJson::array({"c0ffee03c3d4"}), true));
        networks.push_back(network("s1", "edge-01", "d4e5f60718293a4b", "monitoring_default",
            FakeJson::array({"c0ffee06", "c0ffee07", "c0ffee08"})));
        networks.push_back(network("s2", "build-02", "c3d4e5f607182930", "ci", FakeJson::array()));
        networks.push_back(network("s2", "build-02", "e5f60718293a4b5c", "gitea_runner_network_with_a_long_name",
            FakeJson::array({"c0ffee09"})));
        networks.push_back(network("s3", "db-eu-west-1", "f60718293a4b5c6d", "postgres-replication",
            FakeJson::array({"c0ffee10", "c0ffee11"}), true));
        fake->onJson("GET", "/api/networks", networks);
        FakeJson volumes = FakeJson::array();
        // The volume helper takes the server id, server name, volume name, orphan state and
        // mounting container ids. Here runner-cache passes std::nullopt, so its row has no orphan
        // state at all.
        volumes.push_back(volume("s1", "edge-01", "web-static", false, FakeJson::array({"c0ffee01a1b2c3d4"})));
        volumes.push_back(volume("s1", "edge-01", "pg-data", false, FakeJson::array({"c0ffee02b2c3", "c0ffee05"})));
        volumes.push_back(volume("s1", "edge-01", "old-uploads", true));
        volumes.push_back(volume("s2", "build-02", "runner-cache", std::nullopt));
        volumes.push_back(volume("s1", "edge-01", "monitoring_prometheus_data", false, FakeJson::array({"c0ffee06"})));
        volumes.push_back(volume("s1", "edge-01", "monitoring_grafana_storage", false, FakeJson::array({"c0ffee07"})));
        volumes.push_back(volume("s3", "db-eu-west-1", "shop_postgres_data", false, FakeJson::array({"c0ffee10"})));
        // This long hex name puts a volume name much wider than the others into the list shots.
        volumes.push_back(
            volume("s3", "db-eu-west-1", "9c1f0e2d3b4a59687766554433221100ffeeddccbbaa99887766554433221100", true));
        volumes.push_back(volume("s2", "build-02", "gitea_data", false, FakeJson::array({"c0ffee09"})));
        // There are nine sizes for nine volumes, ranging from 0 and 4,096 bytes up to over 20 GB.
        // Taking i modulo the array's length keeps the index in range however many volumes the
        // list holds.
        const long long sizes[] = {
            48'234'496, 1'811'939'328, 0, 9'663'676'416, 734'003'200, 52'428'800, 21'474'836'480, 4'096, 3'221'225'472};
        for (std::size_t i = 0; i < volumes.size(); ++i) {
            volumes[i]["sizeBytes"] = sizes[i % std::size(sizes)];
            // Each row is nine days plus 3,671 seconds after the one before, so no two volumes
            // share a day or a time of day. Row 0 gets 1714564800; row 2 gets 1714564800 +
            // 1,555,200 + 7,342 = 1716127342.
            volumes[i]["createdUnix"] = 1714564800 + int(i) * 86'400 * 9 + int(i) * 3'671;
        }
        fake->onJson("GET", "/api/volumes", volumes);
        // The detail route has {sid} and {name} in its template, so whichever volume is opened,
        // this orphaned volume with its Compose project label is what the detail page shows.
        FakeJson detail = volume("s1", "edge-01", "old-uploads", true);
        detail["labels"] = {{"com.docker.compose.project", "shop"}};
        fake->onJson("GET", "/api/servers/{sid}/volumes/{name}", detail);
        // The listing holds one folder, one small text file, one symlink and one large archive, so
        // the browser shot has a row of each kind. Each entry gives only the keys that its kind
        // needs.
        fake->onJson("GET", "/api/servers/{sid}/volumes/{name}/files",
            FakeJson::array({{{"name", "2024"}, {"isDirectory", true}},
                {{"name", "windows-notes.txt"}, {"sizeBytes", 78}}, {{"name", "current"}, {"isSymlink", true}},
                {{"name", "uploads-archive.tar"}, {"sizeBytes", 20975616}}}));
        // The content starts with a UTF-8 byte-order mark and ends its lines with CRLF. That is
        // the shape the BOM and CRLF case in tst_volume_files classifies as editable, so the
        // editor shot shows editable text.
        fake->on("GET", "/api/servers/{sid}/volumes/{name}/files/content",
            HttpResponse::text(200,
                "\xEF\xBB\xBFUploads moved to the new bucket.\r\nKeep this volume until the audit ends.\r\n",
                "application/octet-stream"));
        // This single server is what fills the create-network dialog's server box, which dialogs()
        // waits for.
        fake->onJson("GET", "/api/servers",
            FakeJson::array(
                {{{"id", "s1"}, {"name", "edge-01"}, {"hostname", "edge-01"}, {"os", "linux"}, {"arch", "amd64"},
                    {"agentVersion", "1.8.2"}, {"status", "online"}, {"createdAt", "2024-01-01T00:00:00Z"}}}));
        fake->onJson("GET", "/api/containers", FakeJson::array());
    }

private slots:
    void initTestCase()
    {
        // The theme is applied once, before any widget exists, so every shot uses the same
        // styling.
        AppTheme::apply();
        // The fleet is scripted only when openLookControlPlane returns true; otherwise the slots
        // get no canned answers from this file.
        if (test::openLookControlPlane(fake, client))
            scriptFleet();
    }
    // Closing the dialogs after each slot keeps one slot's dialog out of the next slot's grabs and
    // dialog lookups.
    void cleanup() { closeDialogs(); }

    // Each row's tag doubles as the PNG's name, because the slot passes currentDataTag to save.
    void networkList_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("network-list-1024") << QSize(1024, 700);
        QTest::newRow("network-list-1440") << QSize(1440, 900);
        // What 1024 x 700 and 1440 x 900 windows leave beside the navigation rail.
        QTest::newRow("network-list-1024-beside-rail") << QSize(688, 700);
        // Both widths are the window width less 336 pixels: 1024 − 688 and 1440 − 1104.
        QTest::newRow("network-list-1440-beside-rail") << QSize(1104, 900);
    }
    void networkList()
    {
        QFETCH(QSize, size);
        auto* screen = new NetworkListScreen(client.get(), true);
        PageNavigator navigator(screen);
        navigator.resize(size);
        navigator.show();
        // The slot stops here if the window is never exposed, since grabbing an unexposed window
        // gives no useful picture.
        QVERIFY(QTest::qWaitForWindowExposed(&navigator));
        // QTRY_VERIFY spins the event loop until loading has ended with at least one row, or fails
        // once its timeout passes.
        QTRY_VERIFY(!screen->isLoading() && screen->model()->rowCount() > 0);
        // Unfolds the first network that has children, then stops, so at most one network is
        // unfolded. If none has children, the list is saved with every network folded.
        for (int r = 0; r < screen->model()->rowCount(); ++r) {
            const QModelIndex row = screen->model()->index(r, 0);
            if (screen->model()->hasChildren(row)) {
                screen->table()->expand(row);
                break;
            }
        }
        save(&navigator, QTest::currentDataTag());
    }

    void volumeList_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("volume-list-1024") << QSize(1024, 700);
        QTest::newRow("volume-list-1440") << QSize(1440, 900);
        QTest::newRow("volume-list-1024-beside-rail") << QSize(688, 700);
        QTest::newRow("volume-list-1440-beside-rail") << QSize(1104, 900);
        QTest::newRow("volume-list-compact") << QSize(420, 800);
    }
    void volumeList()
    {
        QFETCH(QSize, size);
        auto* screen = new VolumeListScreen(client.get(), true);
        PageNavigator navigator(screen);
        navigator.resize(size);
        navigator.show();
        QVERIFY(QTest::qWaitForWindowExposed(&navigator));
        QTRY_VERIFY(!screen->isLoading() && screen->model()->rowCount() > 0);
        // The keyboard's current row shows its focus ring.
        screen->table()->setFocus();
        // The index comes from the proxy because the table shows the proxy's order. Row 1 is the
        // second row on screen, and the current cell is in its Name column.
        screen->table()->setCurrentIndex(screen->proxy()->index(1, VolumeTableModel::Name));
        save(&navigator, QTest::currentDataTag());
    }

    void volumeDetailAndFiles()
    {
        auto* screen = new VolumeListScreen(client.get(), true);
        PageNavigator navigator(screen);
        navigator.resize(1024, 700);
        navigator.show();
        QVERIFY(QTest::qWaitForWindowExposed(&navigator));
        QTRY_VERIFY(!screen->isLoading() && screen->model()->rowCount() > 0);
        // Row 0 is the fallback when no volume is called old-uploads. The loop has no break, so if
        // several servers hold that name, the last one found is used.
        VolumeSummary chosen = *screen->model()->volumeAt(0);
        for (int r = 0; r < screen->model()->rowCount(); ++r)
            if (screen->model()->volumeAt(r)->name == "old-uploads")
                chosen = *screen->model()->volumeAt(r);
        // The detail page starts from the list's summary. The files screen below starts from what
        // the detail inspected, so the detail must finish loading first.
        auto* detail = new VolumeDetailScreen(client.get(), chosen, true);
        auto pushed = navigator.push(detail);
        QTRY_VERIFY(!detail->isLoading());
        save(&navigator, "volume-detail");

        // inspected() is dereferenced here, so the detail's inspection must have produced a
        // volume.
        auto* files = new VolumeFilesScreen(client.get(), *detail->inspected(), true);
        auto filesPushed = navigator.push(files);
        QTRY_VERIFY(!files->isLoading() && files->list()->count() > 0);
        save(&navigator, "volume-files");
        // Clicks the centre of the windows-notes.txt row, which is what opens the file dialog that
        // is waited for below.
        for (int i = 0; i < files->list()->count(); ++i) {
            QListWidgetItem* item = files->list()->item(i);
            if (item->text() == "windows-notes.txt")
                QTest::mouseClick(
                    files->list()->viewport(), Qt::LeftButton, {}, files->list()->visualItemRect(item).center());
        }
        QTRY_VERIFY(files->fileDialog() && files->fileDialog()->isVisible());
        save(files->fileDialog(), "volume-file-editor");
        // Rejecting the editor and popping back to the root leave only the list screen in the
        // navigator when the slot ends.
        files->fileDialog()->reject();
        navigator.popToRoot();
    }

    void dialogs()
    {
        // Every dialog is parented to a shown 1024 x 700 host, so each one lays itself out against
        // a window the size of the smaller list shots.
        QWidget host;
        host.resize(1024, 700);
        host.show();
        // Both optional arguments are empty, so nothing is preset. The wait below is for the
        // server box to fill from the server list.
        CreateNetworkDialog create(client.get(), std::nullopt, std::nullopt, &host);
        create.show();
        QTRY_VERIFY(create.findChild<QComboBox*>("serverBox")->count() > 0);
        save(&create, "create-network");
        // loaded() covers the dialog's own requests, so the shot shows their outcome rather than a
        // loading state.
        NetworkConnectDialog connectDialog(client.get(), "srv-edge-01", "n1", "shop-frontend", &host);
        connectDialog.show();
        QTRY_VERIFY(connectDialog.loaded());
        save(&connectDialog, "connect-network");
        CreateVolumeDialog createVolume(client.get(), QStringLiteral("s1"), QStringLiteral("edge-01"), &host);
        createVolume.show();
        // The create-volume dialog is grabbed as soon as it is shown; nothing is waited for.
        save(&createVolume, "create-volume");
        VolumeSummary v;
        v.serverId = "s1";
        v.serverName = "edge-01";
        v.name = "pg-data";
        VolumeDeleteDialog remove(client.get(), v, &host);
        remove.show();
        // "pg-da" is only part of "pg-data". The shot therefore shows the action still disabled,
        // as the typing cases in tst_volume_detail require for a partial name.
        remove.confirmEdit()->setText("pg-da");
        save(&remove, "delete-volume");
    }
};

} // namespace tst_storage_look

VORNICK_TEST_MAIN(tst_storage_look, TestStorageLook)
#include "tst_storage_look.moc"
