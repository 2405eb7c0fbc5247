/*
 * Tests the pre-deployment checklist and DeployPreviewDialog. A data-driven case for each kind of
 * finding checks one row's text, the heading and the deploy button label. A second case checks the
 * dialog's summary lines, and a last one checks a preview with no services. Each preview starts
 * from withServices and changes one part, and every data row expects PreflightChecklist::checks to
 * return six rows.
 */
#include "features/compose/deploy_preview_dialog.h"
#include "test_main.h"
#include "test_support.h"
#include "theme/app_theme.h"

#include <QLabel>
#include <QPushButton>
#include <QtTest>

// QTest::addColumn needs a registered metatype, so this declaration lets a whole DeploymentPreview
// be used as a test column.
Q_DECLARE_METATYPE(DeploymentPreview)

namespace tst_deploy_preview {

namespace {

// One service, web, with port 80:80, two variables, 500000000 nanoCPUs and 512 MiB, which the
// dialog prints as "0.50 CPU • 512 MB". Its one image check is available for linux/amd64 and
// compatible.
DeploymentPreview withServices()
{
    DeploymentPreview p;
    p.name = "shop";
    p.services = {DeploymentPreviewService{"web", "nginx", {"80:80"}, {}, 2, 500000000, 512 * 1024 * 1024}};
    p.imageChecks = {DeploymentImageCheck{"web", "nginx", true, {}, {"linux/amd64"}, true}};
    return p;
}

// Requests 512 MiB with only 256 MiB free, on a 4-CPU, 8 GiB server at 41.6% disk, which prints as
// 42%. The LL literals keep 8*1024*1024*1024 from overflowing int. memoryOk sets only
// sufficientMemory; the free memory stays short either way.
DeploymentResourceCheck resources(const char* risk, bool memoryOk = true)
{
    DeploymentResourceCheck r;
    r.requestedMemoryBytes = 512LL * 1024 * 1024;
    r.serverAvailableMemoryBytes = 256LL * 1024 * 1024;
    r.serverTotalCpus = 4;
    r.serverTotalMemoryBytes = 8LL * 1024 * 1024 * 1024;
    r.serverDiskPercentUsed = 41.6;
    r.sufficientMemory = memoryOk;
    r.riskScore = risk;
    return r;
}

} // namespace

class TestDeployPreview : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { AppTheme::apply(); }

    void checklistAndButton_data()
    {
        QTest::addColumn<DeploymentPreview>("preview");
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("heading");
        QTest::addColumn<QString>("button");

        DeploymentPreview medium = withServices();
        medium.resourceCheck = resources("medium");
        QTest::newRow("medium risk alone") << medium << "CPU, memory & disk: Medium risk"
                                           << "Pre-deployment checks · Passed with 1 warning(s)"
                                           << "Deploy";

        DeploymentPreview short_ = withServices();
        // Short memory turns the resource row into a failure, so the heading counts a failed check
        // and the button becomes Deploy anyway.
        short_.resourceCheck = resources("high", false);
        QTest::newRow("high risk, short memory") << short_ << "CPU, memory & disk: Not enough capacity"
                                                 << "Pre-deployment checks · 1 check(s) failed"
                                                 << "Deploy anyway";

        DeploymentPreview image = withServices();
        // The web check is both unavailable and not built for the server, yet the row counts it
        // only once, as unavailable; db passes.
        image.imageChecks = {DeploymentImageCheck{"web", "nginx", false, "not found", {"linux/arm64"}, false},
            DeploymentImageCheck{"db", "pg", true, {}, {}, true}};
        QTest::newRow("unavailable and wrong arch counts once") << image << "Images & architecture: 1 unavailable"
                                                                << "Pre-deployment checks · 1 check(s) failed"
                                                                << "Deploy anyway";

        DeploymentPreview arch = withServices();
        // An arch mismatch on an available image counts only as a warning in the heading, yet the
        // button still reads Deploy anyway.
        arch.imageChecks = {DeploymentImageCheck{"web", "nginx", true, {}, {"linux/arm64"}, false}};
        QTest::newRow("wrong arch") << arch << "Images & architecture: 1 not built for this server"
                                    << "Pre-deployment checks · Passed with 1 warning(s)"
                                    << "Deploy anyway";

        DeploymentPreview clean = withServices();
        // With resourceCheck left as withServices built it, the resource row reports that no
        // capacity has been reported and every check passes.
        QTest::newRow("no resource check") << clean << "CPU, memory & disk: Server hasn't reported its capacity yet"
                                           << "Pre-deployment checks · All checks passed"
                                           << "Deploy";

        DeploymentPreview findings = withServices();
        findings.volumeWarnings = {DeploymentVolumeWarning{"web", "/data", "relative path"}};
        findings.missingSecrets = {"TOKEN"};
        findings.networkWarnings = {"net a", "net b"};
        QTest::newRow("findings") << findings << "Networks: 2 issue(s)"
                                  << "Pre-deployment checks · 1 check(s) failed"
                                  << "Deploy anyway";
    }
    // Each row is joined as "label: detail" so the expected line can be matched whole, and on
    // failure QVERIFY2 prints every row. Every case also expects an enabled button and the title
    // "Deploy <name> to <server>".
    void checklistAndButton()
    {
        QFETCH(DeploymentPreview, preview);
        QFETCH(QString, row);
        QFETCH(QString, heading);
        QFETCH(QString, button);
        const QList<CheckRow> rows = PreflightChecklist::checks(preview);
        QCOMPARE(rows.size(), 6);
        QStringList shown;
        for (const CheckRow& r : rows)
            shown << r.label + ": " + r.detail;
        QVERIFY2(shown.contains(row), qPrintable(shown.join(" | ")));
        QCOMPARE(PreflightChecklist::heading(rows), heading);
        DeployPreviewDialog dialog(preview, "edge");
        QCOMPARE(dialog.deployButton()->text(), button);
        QVERIFY(dialog.deployButton()->isEnabled());
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Deploy shop to edge"));
    }

    void summariesShowTheirLines()
    {
        DeploymentPreview p = withServices();
        p.resourceCheck = resources("high", false);
        p.portConflicts = {DeploymentPortConflict{"web", 80, "tcp", "abcd1234"},
            DeploymentPortConflict{"api", 443, "udp", "0123456789abcdef"}};
        p.imageChecks = {DeploymentImageCheck{"web", "nginx", false, "not found", {}, true},
            DeploymentImageCheck{"db", "pg", true, {}, {"linux/arm64", "linux/ppc64le"}, false}};
        p.missingSecrets = {"TOKEN"};
        DeployPreviewDialog dialog(p, "edge");
        dialog.show();
        // Container ids in port conflicts show at most 12 characters: abcd1234 appears whole, and
        // 0123456789abcdef appears as 0123456789ab.
        for (const char* line :
            {"Requests 512 MB of 256 MB available — not enough memory", "Server: 4 CPU(s), 8 GB RAM, 42% disk used",
                "web: host port 80/tcp is already used by container abcd1234",
                "api: host port 443/udp is already used by container 0123456789ab",
                "• web: image \"nginx\" unavailable — not found",
                "• db: image \"pg\" doesn't publish a build for this server's architecture (has: linux/arm64, "
                "linux/ppc64le)",
                "• Environment variable \"TOKEN\" is referenced but not set", "Ports: 80:80",
                "2 environment variable(s)", "0.50 CPU • 512 MB"})
            QVERIFY2(test::showsText(&dialog, line), line);
    }

    // A preview with only a name shows the empty-services message and no checklist heading, and
    // its button reads plain Deploy.
    void noServicesStillOffersDeploy()
    {
        DeploymentPreview p;
        p.name = "empty";
        DeployPreviewDialog dialog(p, "edge");
        dialog.show();
        QVERIFY(test::showsText(&dialog, "No services found in this compose file."));
        QVERIFY(!test::showsText(&dialog, "Pre-deployment checks", true));
        QCOMPARE(dialog.deployButton()->text(), QStringLiteral("Deploy"));
    }
};

} // namespace tst_deploy_preview

VORNICK_TEST_MAIN(tst_deploy_preview, TestDeployPreview)
#include "tst_deploy_preview.moc"
