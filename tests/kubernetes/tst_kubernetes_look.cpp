// Renders the Kubernetes pages against fake control-plane data so that their look can be checked by eye:
//   VORNICK_LOOK_DIR=/tmp/look QT_QPA_PLATFORM=offscreen build/dev/tests/tst_kubernetes_look
// Without VORNICK_LOOK_DIR it only checks that each scene renders.
#include "api/api_client.h"
#include "features/kubernetes/kubernetes_cluster_screen.h"
#include "features/kubernetes/kubernetes_screen.h"
#include "features/kubernetes/workload_form_dialog.h"
#include "kubernetes_test_helpers.h"
#include "screen_test.h"
#include "theme/app_theme.h"
#include "widgets/list_row.h"
#include "widgets/show_dialog.h"

#include "test_main.h"
#include <QComboBox>
#include <QDir>
#include <QToolButton>

namespace tst_kubernetes_look {

// Puts each Kubernetes page in front of the same fake control plane and takes a picture of it;
// layout checks sit beside the pictures.
class TestKubernetesLook : public test::ScreenTest {
    Q_OBJECT

    void save(QWidget* widget, const QString& name)
    {
        // The grab must succeed even when nothing is saved, so every scene is checked to render.
        const QPixmap shot = widget->grab();
        QVERIFY(!shot.isNull());
        const QString dir = qEnvironmentVariable("VORNICK_LOOK_DIR");
        if (!dir.isEmpty()) {
            // mkpath also creates any missing parent folders of the directory, so the variable can
            // name a new nested path.
            QDir().mkpath(dir);
            QVERIFY(shot.save(QDir(dir).filePath(name + QStringLiteral(".png"))));
        }
    }

private slots:
    void initTestCase()
    {
        // The theme is applied before any widget is built, so every picture shows the styled look.
        AppTheme::apply();
        startFake();
        // The routes are set only once here, so every slot shares them; the two clusters show one
        // remote cluster and one with a local kind name.
        fake->onJson("GET", "/api/kubernetes/clusters",
            FakeJson::array({{{"id", "k8s-prod"}, {"name", "prod-east"}, {"apiServer", "https://10.20.0.10:6443"},
                                 {"localKindName", ""}},
                {{"id", "k8s-kind-dev"}, {"name", "dev"}, {"apiServer", "https://127.0.0.1:40213"},
                    {"localKindName", "vornick-dev"}}}));
        // The {id} route answers for any cluster; the data mixes nodes with and without usage or
        // GPUs, a node that is not ready, an unmanaged deployment, a crash-looping pod, an event
        // and the truncated flag, so each way a row can look is shown.
        fake->onJson("GET", "/api/kubernetes/clusters/{id}/overview",
            {{"namespaces", {"default", "kube-system", "shop", "ml"}},
                {"nodes",
                    FakeJson::array({{{"name", "node-a"}, {"ready", true}, {"cpu", "8"}, {"memory", "32Gi"},
                                         {"gpu", nullptr}, {"usage", {{"cpu", "2.4"}, {"memory", "11.2Gi"}}}},
                        {{"name", "gpu-1"}, {"ready", true}, {"cpu", "16"}, {"memory", "64Gi"},
                            {"gpu", {{"nvidia.com/gpu", 2}}}},
                        {{"name", "node-c"}, {"ready", false}, {"cpu", "4"}, {"memory", "16Gi"}}})},
                {"deployments",
                    FakeJson::array(
                        {{{"namespace", "shop"}, {"name", "storefront"}, {"image", "ghcr.io/acme/storefront:2.4.1"},
                             {"ready", "3/3"}, {"replicas", 3}, {"status", "Available"}, {"managed", true}},
                            {{"namespace", "kube-system"}, {"name", "coredns"}, {"image", "coredns:v1.11.1"},
                                {"ready", "2/2"}, {"replicas", 2}, {"status", "Available"}, {"managed", false}}})},
                {"pods",
                    FakeJson::array({{{"namespace", "shop"}, {"name", "storefront-7d9f6-0"}, {"phase", "Running"},
                                         {"reason", ""}, {"node", "node-a"}},
                        {{"namespace", "shop"}, {"name", "checkout-5c4b8-1"}, {"phase", "Running"},
                            {"reason", "CrashLoopBackOff"}, {"node", "node-a"}}})},
                {"events",
                    FakeJson::array({{{"reason", "BackOff"}, {"object", "pod/checkout-5c4b8-1"}, {"namespace", "shop"},
                        {"message", "Back-off restarting failed container"}}})},
                {"truncated", true}});
    }
    // The fake was started once for the whole class, so it is torn down once as well.
    void cleanupTestCase() { tearDown(); }

    void clusterList()
    {
        KubernetesScreen screen(client, true);
        screen.resize(900, 520);
        screen.show();
        QTRY_VERIFY(test::showsText(&screen, QStringLiteral("prod-east")));
        save(&screen, QStringLiteral("kubernetes-clusters"));
        // A row taller than its texts keeps them together, the address right under the name.
        for (const ListRow* row : screen.findChildren<ListRow*>(QStringLiteral("clusterRow"))) {
            const auto* subtitle = row->findChild<QWidget*>(QStringLiteral("rowSubtitle"));
            QVERIFY(subtitle);
            const QWidget* title = row->title();
            // The title is exactly its height for its width, so it is not stretched to fill the
            // taller row.
            QCOMPARE(title->height(), title->heightForWidth(title->width()));
            // geometry().bottom() is the title's last pixel row, hence the -1: for a title at y 10
            // with height 20, bottom is 29, so a subtitle at y 34 leaves a gap of 4, which must
            // equal the column's spacing.
            QCOMPARE(subtitle->y() - title->geometry().bottom() - 1, row->textColumn()->spacing());
        }
    }

    void emptyClusterList()
    {
        // This replaces the list route for every later slot, so this test comes after clusterList.
        fake->onJson("GET", "/api/kubernetes/clusters", FakeJson::array());
        KubernetesScreen screen(client, true);
        screen.resize(900, 420);
        screen.show();
        QTRY_VERIFY(test::showsText(&screen, QStringLiteral("No Kubernetes clusters connected.")));
        save(&screen, QStringLiteral("kubernetes-clusters-empty"));
    }

    void clusterPage()
    {
        // The id matches the fake's {id} route, so the overview data above is what the page loads.
        KubernetesClusterScreen screen(client, {{"id", "k8s-prod"}, {"name", "prod-east"}}, true);
        screen.resize(1000, 900);
        screen.show();
        // Waits for the namespace choice, and the page is saved only after settle reports true for
        // the client, so the picture shows loaded data.
        QTRY_VERIFY(screen.namespaceChoice());
        QVERIFY(test::settle(client));
        save(&screen, QStringLiteral("kubernetes-cluster"));

        // The form is built from what the page read: namespaces, GPU resources and preferred
        // namespace; with the screen as parent it never outlives the page.
        auto* form = new WorkloadFormDialog(client, QStringLiteral("k8s-prod"), screen.namespaces(),
            screen.gpuResources(), screen.preferredNamespace(), std::nullopt, {}, &screen);
        form->setAttribute(Qt::WA_DeleteOnClose);
        // The returned task is kept in a local until the slot ends.
        auto task = showDialog(form);
        QTRY_VERIFY(form->isVisible());
        save(form, QStringLiteral("kubernetes-workload-form"));
        // Rejecting closes the form, and WA_DeleteOnClose then deletes it.
        form->reject();
    }
};

} // namespace tst_kubernetes_look

VORNICK_TEST_MAIN(tst_kubernetes_look, TestKubernetesLook)
#include "tst_kubernetes_look.moc"
