// The demo control plane answers as a real control plane would: each row sends requests through the real
// ApiClient to the demo started in this process and compares what comes back, written as one line.
#include "api/api_client.h"
#include "api/api_exception.h"
#include "demo_control_plane.h"
#include "models/compose.h"
#include "models/container.h"
#include "models/deployment.h"
#include "models/git.h"
#include "models/governance.h"
#include "test_main.h"
#include "test_support.h"

#include <QtTest>
#include <functional>
#include <memory>

namespace tst_demo_control_plane {

// One exchange with the demo: the requests of a row, and what came back as one line.
using Exchange = std::function<QCoro::Task<QString>(ApiClient&)>;

} // namespace tst_demo_control_plane

// Q_DECLARE_METATYPE must be used outside any namespace, so the namespace is closed and reopened
// around it. It lets QTest::addColumn<Exchange> and QFETCH carry the lambdas.
Q_DECLARE_METATYPE(tst_demo_control_plane::Exchange)

namespace tst_demo_control_plane {
namespace {

// Server id that every container and deployment call here targets.
const QString edge = QStringLiteral("srv-edge-01");

// What a failed request reads as in an answer line.
QString refusal(const ApiException& e)
{
    // Status code and server error text, as in "refused 422: ...". answers() uses the same form
    // for any ApiException that a row lets through.
    return QStringLiteral("refused %1: %2").arg(e.statusCode).arg(e.error);
}

// Finds a container on edge by exact name. The listing is already filtered by name and server, and
// the loop still keeps only an exact match. No match throws a std::runtime_error, which answers()
// does not turn into a refusal.
QCoro::Task<FleetContainer> container(ApiClient& api, QString name)
{
    auto listing = api.listContainers(ContainerListFilter{.name = name, .serverId = edge});
    const QList<FleetContainer> all = co_await std::move(listing);
    for (const FleetContainer& c : all)
        if (c.container.name == name)
            co_return c;
    throw std::runtime_error("no container " + name.toStdString());
}

// "name port/protocol,...": the container and its published host ports, as the fleet list shows them.
QCoro::Task<QString> described(ApiClient& api, QString name)
{
    auto finding = container(api, name);
    const FleetContainer c = co_await std::move(finding);
    QStringList ports;
    // Ports with a zero public port are not published and are left out. Worked case: web with 80
    // to 8080 and 443 to 8443 reads "web 8080/tcp,8443/tcp".
    for (const ContainerPort& p : c.container.ports)
        if (p.publicPort)
            ports << QStringLiteral("%1/%2").arg(p.publicPort).arg(p.type);
    // With no published port, the name is followed by a single space and nothing else.
    co_return c.container.name + QLatin1Char(' ') + ports.join(QLatin1Char(','));
}

// Collapses a container operation into "ok", or into "failed: " plus the server's error, which is
// empty if none was given.
QCoro::Task<QString> opAnswer(QCoro::Task<ContainerOpResult> task)
{
    const ContainerOpResult result = co_await std::move(task);
    co_return result.success ? QStringLiteral("ok") : QStringLiteral("failed: ") + result.error.value_or(QString());
}

// Container settings built from a name, an image and port specs. Each spec reads container port,
// host port, protocol, as {80, 8080, "tcp"} published as 8080/tcp shows. Every config gets the
// unless-stopped restart policy, so rows differ only in what they pass.
ContainerConfig config(QString name, QString image, QList<ContainerPortSpec> ports)
{
    ContainerConfig c;
    c.name = std::move(name);
    c.image = std::move(image);
    c.ports = std::move(ports);
    c.restartPolicyName = QStringLiteral("unless-stopped");
    return c;
}

// The parse verdict in one line: valid or the errors, editable or not, each draft's JSON, the warnings.
QCoro::Task<QString> parsed(ApiClient& api, QString yaml)
{
    auto parsing = api.parseComposeYaml(yaml);
    const ComposeParseResult r = co_await std::move(parsing);
    // An invalid parse answers only its errors; warnings and drafts are not read in that case.
    if (!r.valid)
        co_return QStringLiteral("invalid: ") + r.errors.join(QStringLiteral(" | "));
    // The first part is "editable" when the visual editor can show the file and "YAML only"
    // otherwise. Then come one compact JSON object per service draft and then each warning, all
    // joined by " | ".
    QStringList parts{r.visualEditable ? QStringLiteral("editable") : QStringLiteral("YAML only")};
    for (const ComposeServiceDraft& d : r.services)
        parts << QString::fromStdString(d.toJson().dump());
    parts << r.warnings;
    co_return parts.join(QStringLiteral(" | "));
}

// A draft with every field set, used to check that rendering and parsing both keep all of them.
ComposeServiceDraft everyField()
{
    ComposeServiceDraft d;
    d.name = QStringLiteral("web");
    d.image = QStringLiteral("nginx:1.25");
    d.command = QStringLiteral("nginx -g \"daemon off;\"");
    d.ports = {QStringLiteral("8080:80")};
    d.environment = {{QStringLiteral("MODE"), QStringLiteral("on: yes")}};
    d.volumes = {QStringLiteral("static:/usr/share/nginx/html")};
    d.restart = QStringLiteral("always");
    // 1.5 CPUs in nanoCPUs is 1.5 × 10^9, which renders as cpus: 1.5.
    d.nanoCpus = 1'500'000'000;
    // 256LL << 20 is 268435456 bytes, rendered as mem_limit: 256m; 128LL << 20 likewise gives
    // mem_reservation: 128m.
    d.memoryLimitBytes = 256LL << 20;
    d.memoryReservationBytes = 128LL << 20;
    d.healthCheckTest = QStringLiteral("curl -f http://localhost/ || exit 1");
    d.healthCheckIntervalSeconds = 30;
    d.healthCheckTimeoutSeconds = 5;
    d.healthCheckRetries = 3;
    d.healthCheckStartPeriodSeconds = 10;
    return d;
}

// Production's policy with one window: open now, or on a day that is neither today nor yesterday.
QCoro::Task<void> productionWindow(ApiClient& api, bool openNow)
{
    // Every gate is on, self-approval included, so the promotion rows can approve their own
    // request.
    EnvironmentPolicy p;
    p.environment = QStringLiteral("production");
    p.requireApproval = true;
    p.allowSelfApproval = true;
    p.requireChangeRequest = true;
    p.requireRollbackPlan = true;
    p.enforceMaintenanceWindow = true;
    // Qt's dayOfWeek runs from 1 for Monday to 7 for Sunday. Modulo 7 maps Sunday to 0, so days
    // count 0 to 6 from Sunday, the same range as the all-days list below.
    const qint64 today = QDateTime::currentDateTimeUtc().date().dayOfWeek() % 7;
    // Open: all seven days from 00:00 to 00:00, which the rows below treat as open at once.
    // Closed: one hour on the day three ahead. Worked case: today 6 gives (6 + 3) % 7 = 2, which
    // is neither today nor yesterday.
    p.maintenanceWindows = {openNow ? MaintenanceWindow{{0, 1, 2, 3, 4, 5, 6}, "00:00", "00:00"}
                                    : MaintenanceWindow{{(today + 3) % 7}, "10:00", "11:00"}};
    // Replaces production's whole policy, so each call overwrites the window set by the one
    // before.
    auto updating = api.updateEnvironmentPolicy(p);
    co_await std::move(updating);
}

// Promotes shop-web's staging deployment to production on edge-01 (where dep-1 runs it) outside the window:
// refused first, then scheduled. Answers the outcome's status.
QCoro::Task<QString> schedulePromotion(ApiClient& api, QString changeRequest)
{
    // Closes the window first, so the promotion cannot run now, whatever an earlier row left open.
    auto closing = productionWindow(api, false);
    co_await std::move(closing);
    DeploymentMetadata m;
    m.environment = QStringLiteral("production");
    m.changeRequest = changeRequest;
    m.rollbackPlan = QStringLiteral("Promote the previous revision again.");
    QString refused;
    // The first attempt, without scheduling, is expected to throw MaintenanceWindowException. If
    // it does not, refused stays empty and the answer starts with ", then".
    try {
        auto first = api.promoteDeployment(QStringLiteral("dep-2"), QStringLiteral("production"), {}, m, edge);
        co_await std::move(first);
    } catch (const MaintenanceWindowException& e) {
        refused = QStringLiteral("outside the window");
    }
    // Second attempt, with scheduleForMaintenanceWindow: it is accepted. Its outcome names the
    // target deployment, dep-1 in the expected lines, not dep-2, the one being promoted.
    auto second = api.promoteDeployment(
        QStringLiteral("dep-2"), QStringLiteral("production"), {.scheduleForMaintenanceWindow = true}, m, edge);
    const DeploymentActionOutcome outcome = co_await std::move(second);
    co_return refused + QStringLiteral(", then ") + outcome.status + QStringLiteral(" for ") + outcome.deploymentId;
}

// The newest request of the promotion with this change request.
QCoro::Task<DeploymentRequest> promotionRequest(ApiClient& api, QString changeRequest)
{
    // Takes the first request in the server's list whose change request matches. When none
    // matches, it throws a std::runtime_error.
    auto listing = api.listDeploymentRequests();
    const QList<DeploymentRequest> all = co_await std::move(listing);
    for (const DeploymentRequest& r : all)
        if (r.changeRequest == changeRequest)
            co_return r;
    throw std::runtime_error("no request");
}

// The production deployment of shop-web on edge-01 as the promotion concerns it, and the promotion's request.
QCoro::Task<QString> target(ApiClient& api, qint64 revisionBefore, QString changeRequest)
{
    // dep-1 is the production deployment the promotion targets. Its change request, its source and
    // its revision change show whether the promotion has run yet.
    auto loading = api.getDeploymentDetail(QStringLiteral("dep-1"));
    const DeploymentDetail d = co_await std::move(loading);
    auto finding = promotionRequest(api, changeRequest);
    const DeploymentRequest request = co_await std::move(finding);
    // Worked case before the run: CHG-1042, no source shown as "-", revision +0. After the run:
    // CHG-8, from dep-2, revision +1, counted from the value read before scheduling.
    co_return QStringLiteral("%1, from %2, revision +%3, request %4")
        .arg(d.deployment.changeRequest, d.deployment.promotedFrom.value_or(QStringLiteral("-")))
        .arg(d.deployment.currentRevision - revisionBefore)
        .arg(request.status);
}

// Revision read before a promotion, so target can report the change as a difference.
QCoro::Task<qint64> revisionOf(ApiClient& api, QString deploymentId)
{
    auto loading = api.getDeploymentDetail(deploymentId);
    const DeploymentDetail d = co_await std::move(loading);
    co_return d.deployment.currentRevision;
}

} // namespace

// One demo server and one client serve every row, so whatever a row leaves behind, such as a
// container it created or the production window, is what later rows see. Rows run in the order
// they are added.
class TestDemoControlPlane : public QObject {
    Q_OBJECT

    std::unique_ptr<DemoControlPlane> demo;
    std::unique_ptr<ApiClient> client;

private slots:
    void initTestCase()
    {
        demo = std::make_unique<DemoControlPlane>();
        // listen must succeed before any row can reach the demo. The client then signs in through
        // localSession and keeps the token for every later request.
        QVERIFY(demo->listen());
        client = std::make_unique<ApiClient>(demo->baseUrl());
        client->token = test::await(client->localSession());
    }

    void answers_data()
    {
        QTest::addColumn<Exchange>("exchange");
        QTest::addColumn<QString>("answer");

        // Recreating replaces the container: its own name and host ports are not another container's.
        QTest::newRow("recreate a seeded container as it is") << Exchange([](ApiClient& api) -> QCoro::Task<QString> {
            // Finds the seeded web container so it can be recreated under its own id, with its own
            // name and ports.
            auto finding = container(api, "web");
            const FleetContainer web = co_await std::move(finding);
            // Same name and same host ports as before: accepted because the container being
            // replaced is the one holding them.
            auto recreating = opAnswer(api.recreateContainer(
                edge, web.container.containerId, config("web", "nginx:1.25", {{80, 8080, "tcp"}, {443, 8443, "tcp"}})));
            const QString result = co_await std::move(recreating);
            auto describing = described(api, "web");
            co_return result + QLatin1Char(' ') + co_await std::move(describing);
        }) << "ok web 8080/tcp,8443/tcp";
        // A container first made through createContainer can be recreated the same way, here with
        // a newer image. It stays on the demo afterwards.
        QTest::newRow("recreate a container made in the panel") << Exchange([](ApiClient& api) -> QCoro::Task<QString> {
            auto creating = opAnswer(api.createContainer(edge, config("web-one", "nginx", {{80, 8090, "tcp"}})));
            const QString made = co_await std::move(creating);
            auto finding = container(api, "web-one");
            const FleetContainer one = co_await std::move(finding);
            auto recreating = opAnswer(api.recreateContainer(
                edge, one.container.containerId, config("web-one", "nginx:1.27", {{80, 8090, "tcp"}})));
            const QString again = co_await std::move(recreating);
            auto describing = described(api, "web-one");
            co_return made + QLatin1Char(' ') + again + QLatin1Char(' ') + co_await std::move(describing);
        }) << "ok ok web-one 8090/tcp";
        QTest::newRow("another container may not take them")
            << Exchange([](ApiClient& api) -> QCoro::Task<QString> {
                   // postgres is a name already in use and 8443 is a host port of web, so both
                   // creates fail with the server's reasons. The order of the two co_awaits fixes
                   // the order of the two parts.
                   auto byName = opAnswer(api.createContainer(edge, config("postgres", "nginx", {})));
                   auto byPort = opAnswer(api.createContainer(edge, config("web-two", "nginx", {{80, 8443, "tcp"}})));
                   co_return co_await std::move(byName) + QStringLiteral(" / ") + co_await std::move(byPort);
               })
            << "failed: the name \"postgres\" is already in use by another container / failed: port 8443/tcp is "
               "already allocated by web";

        // Render and parse keep every field of a draft, in both directions.
        QTest::newRow("render writes the limits under Compose's keys") << Exchange(
            [](ApiClient& api) -> QCoro::Task<QString> {
                auto rendering = api.renderComposeYaml({everyField()});
                const QString yaml = co_await std::move(rendering);
                QStringList limits;
                // Only the lines carrying the limits or the healthcheck key are kept, trimmed, so
                // the check does not depend on the rest of the layout.
                for (const QString& line : yaml.split(QLatin1Char('\n')))
                    if (line.contains(QLatin1String("cpus:")) || line.contains(QLatin1String("mem_"))
                        || line.contains(QLatin1String("healthcheck:")))
                        limits << line.trimmed();
                co_return limits.join(QStringLiteral(" | "));
            }) << "cpus: 1.5 | mem_limit: 256m | mem_reservation: 128m | healthcheck:";
        // Round trip: the YAML rendered from everyField parses back as editable, to the same draft
        // JSON, and with no warning after it.
        QTest::newRow("a rendered draft parses back whole") << Exchange([](ApiClient& api) -> QCoro::Task<QString> {
            auto rendering = api.renderComposeYaml({everyField()});
            const QString yaml = co_await std::move(rendering);
            auto parsing = parsed(api, yaml);
            co_return co_await std::move(parsing);
        }) << "editable | " + QString::fromStdString(everyField().toJson().dump());
        // Worked values: "0.5" CPUs gives 500000000 nanoCPUs, 1g gives 2^30 = 1073741824 bytes and
        // 512M gives 536870912.
        QTest::newRow("parse reads cpus and mem_limit")
            << Exchange([](ApiClient& api) {
                   return parsed(api,
                       "services:\n  db:\n    image: postgres:16\n    cpus: \"0.5\"\n    mem_limit: 1g\n"
                       "    mem_reservation: 512M\n");
               })
            << R"(editable | {"name":"db","image":"postgres:16","nanoCpus":500000000,"memoryLimitBytes":1073741824,)"
               R"("memoryReservationBytes":536870912})";
        // Values under deploy.resources read the same way: cpus '2' is 2000000000, 512M is
        // 536870912 and 256m is 268435456.
        QTest::newRow("parse reads deploy.resources")
            << Exchange([](ApiClient& api) {
                   return parsed(api,
                       "services:\n  db:\n    image: postgres:16\n    deploy:\n      resources:\n"
                       "        limits: {cpus: '2', memory: 512M}\n        reservations:\n"
                       "          memory: 256m\n");
               })
            << R"(editable | {"name":"db","image":"postgres:16","nanoCpus":2000000000,"memoryLimitBytes":536870912,)"
               R"("memoryReservationBytes":268435456})";
        // build, deploy.replicas and a top-level volumes block make the file YAML only, each with
        // its own warning. mem_limit 256m and deploy's 512m disagree, and the draft takes
        // 536870912 from deploy.
        QTest::newRow("parse names the settings Visual mode does not show")
            << Exchange([](ApiClient& api) {
                   return parsed(api,
                       "services:\n  app:\n    build: .\n    mem_limit: 256m\n    deploy:\n"
                       "      replicas: 2\n      resources:\n        limits:\n          memory: 512m\n"
                       "volumes:\n  data: {}\n");
               })
            << R"(YAML only | {"name":"app","image":"","memoryLimitBytes":536870912} | app: "build" is kept in the )"
               R"(file but not shown in the visual editor | app: "deploy.replicas" is kept in the file but not shown )"
               R"(in the visual editor | app: "mem_limit" and "deploy.resources.limits.memory" give different )"
               R"(values; the visual editor shows and saves the one under "deploy" | top-level "volumes" is kept )"
               R"(in the file but not shown in the visual editor)";

        // YAML that does not read is refused with its line.
        QTest::newRow("an unclosed bracket") << Exchange([](ApiClient& api) {
            return parsed(api, "services:\n  web:\n    image: nginx\nbad: [unclosed\n");
        }) << "invalid: line 4: the list \"[\" that starts here is never closed";
        QTest::newRow("an unclosed quote")
            << Exchange([](ApiClient& api) { return parsed(api, "services:\n  web:\n    image: \"nginx\n"); })
            << "invalid: line 3: the quoted text that starts here is never closed";
        QTest::newRow("a line indented into nothing") << Exchange([](ApiClient& api) {
            return parsed(api, "services:\n  web:\n    image: nginx\n     ports: []\n");
        }) << "invalid: line 4: bad indentation: a mapping value is not allowed here";
        // Saving runs the same check: broken YAML is refused with status 422, and the answer is
        // that status code alone.
        QTest::newRow("saving broken YAML is refused") << Exchange([](ApiClient& api) -> QCoro::Task<QString> {
            try {
                auto saving = api.createComposeFile(QStringLiteral("broken"), QStringLiteral("services: {web: [\n"));
                co_await std::move(saving);
            } catch (const ApiException& e) {
                co_return QString::number(e.statusCode);
            }
            co_return QStringLiteral("stored");
        }) << "422";

        // A scheduled promotion changes its target when it runs: once its window is open and it is approved.
        QTest::newRow("scheduled promotion before its window") << Exchange([](ApiClient& api) -> QCoro::Task<QString> {
            // Revision read before anything runs, so the change can be reported as a difference.
            auto before = revisionOf(api, "dep-1");
            const qint64 revision = co_await std::move(before);
            auto scheduling = schedulePromotion(api, "CHG-7");
            const QString outcome = co_await std::move(scheduling);
            // Scheduled but outside the window: dep-1 keeps its seeded change request, no source
            // and the same revision, and the request waits as scheduled.
            auto loading = target(api, revision, "CHG-7");
            co_return outcome + QStringLiteral(" | ") + co_await std::move(loading);
        }) << "outside the window, then scheduled for dep-1 | CHG-1042, from -, revision +0, request scheduled";
        QTest::newRow("scheduled promotion once its window is open")
            << Exchange([](ApiClient& api) -> QCoro::Task<QString> {
                   auto before = revisionOf(api, "dep-1");
                   const qint64 revision = co_await std::move(before);
                   // A separate change request, so this row finds its own request and not the one
                   // the previous row left scheduled.
                   auto scheduling = schedulePromotion(api, "CHG-8");
                   co_await std::move(scheduling);
                   // Opening the window does not run the promotion by itself: the next read shows
                   // it waiting for approval at revision +0.
                   auto opening = productionWindow(api, true);
                   co_await std::move(opening);
                   auto waiting = target(api, revision, "CHG-8");
                   const QString due = co_await std::move(waiting);
                   auto finding = promotionRequest(api, "CHG-8");
                   const DeploymentRequest request = co_await std::move(finding);
                   // The policy allows self-approval, so this client can approve. The promotion
                   // then runs, and dep-1 moves one revision and takes CHG-8 and dep-2 as its
                   // source.
                   auto approving = api.approveDeploymentRequest(request.id, QString());
                   co_await std::move(approving);
                   auto loading = target(api, revision, "CHG-8");
                   co_return due + QStringLiteral(" | ") + co_await std::move(loading);
               })
            << "CHG-1042, from -, revision +0, request pending_approval | CHG-8, from dep-2, revision +1, request "
               "executed";

        // The name the create dialog proposes; the kind cluster is named after it.
        QTest::newRow("the proposed cluster name") << Exchange([](ApiClient& api) -> QCoro::Task<QString> {
            auto creating = api.createLocalKubernetesCluster(QStringLiteral("Local Kubernetes"));
            co_await std::move(creating);
            auto listing = api.listKubernetesClusters();
            const QList<Json> clusters = co_await std::move(listing);
            // Finds the new cluster by its display name in the listing and answers its
            // localKindName field.
            for (const Json& c : clusters)
                if (c.value("name", "") == "Local Kubernetes")
                    co_return QString::fromStdString(c["localKindName"].get<std::string>());
            co_return QStringLiteral("not listed");
        }) << "vornick-local-kubernetes";
        // Only asterisks: there is nothing to build a name from, so the create is refused with
        // 422.
        QTest::newRow("a name without a letter or digit") << Exchange([](ApiClient& api) -> QCoro::Task<QString> {
            try {
                auto creating = api.createLocalKubernetesCluster(QStringLiteral("***"));
                co_await std::move(creating);
            } catch (const ApiException& e) {
                co_return refusal(e);
            }
            co_return QStringLiteral("created");
        }) << "refused 422: a local cluster's name needs at least one letter or digit";

        // Records agree with each other and with the actions taken.
        QTest::newRow("status counts from the start, as the uptime does") << Exchange(
            [](ApiClient& api) -> QCoro::Task<QString> {
                auto finding = container(api, "api");
                const FleetContainer c = co_await std::move(finding);
                // Status text and creation time are compared in whole days; the integer division
                // by 86400 seconds drops any part of a day.
                co_return c.container.status.value_or(QString())
                    + QStringLiteral(", created %1 days ago")
                          .arg(c.container.createdAt->secsTo(QDateTime::currentDateTimeUtc()) / 86400);
            }) << "Up 12 days, created 12 days ago";
        QTest::newRow("pausing keeps the time it is up") << Exchange([](ApiClient& api) -> QCoro::Task<QString> {
            auto finding = container(api, "api");
            const QString id = (co_await std::move(finding)).container.containerId;
            QStringList seen;
            // Pause, then resume, reading the status after each. The uptime stays the same, only
            // the Paused suffix comes and goes, and the container ends up running as before.
            for (const char* action : {"pause", "resume"}) {
                auto acting = api.containerAction(edge, id, QString::fromLatin1(action));
                co_await std::move(acting);
                auto again = container(api, "api");
                seen << (co_await std::move(again)).container.status.value_or(QString());
            }
            co_return seen.join(QStringLiteral(" / "));
        }) << "Up 12 days (Paused) / Up 12 days";
        QTest::newRow("a deployment made in the panel reports its repository") << Exchange(
            [](ApiClient& api) -> QCoro::Task<QString> {
                DeploymentMetadata m;
                m.environment = QStringLiteral("development");
                m.gitRef = QStringLiteral("release");
                // A new compose deployment from cf-shop in development at ref release. Its id is
                // then looked up in the git report.
                auto deploying = api.createComposeDeployment(QStringLiteral("cf-shop"), {}, m, edge);
                const DeploymentActionOutcome outcome = co_await std::move(deploying);
                auto reporting = api.getDeploymentGitReport();
                const GitReport report = co_await std::move(reporting);
                // Only the row with the new deployment's id counts; if there is no such row, the
                // answer is "no row".
                for (const GitReportRow& row : report.deployments)
                    if (row.deploymentId == outcome.deploymentId)
                        co_return row.repository + QStringLiteral(" @ ") + row.ref + QStringLiteral(", ") + row.status;
                co_return QStringLiteral("no row");
            }) << "acme/shop @ release, up_to_date";
    }
    void answers()
    {
        QFETCH(Exchange, exchange);
        QFETCH(QString, answer);
        QString got;
        // An ApiException that a row does not catch becomes a refusal line, so an unexpected
        // refusal shows as a readable mismatch. Other exceptions are not caught here.
        try {
            got = test::await(exchange(*client));
        } catch (const ApiException& e) {
            got = refusal(e);
        }
        QCOMPARE(got, answer);
    }
};

} // namespace tst_demo_control_plane

VORNICK_TEST_GUILESS_MAIN(tst_demo_control_plane, TestDemoControlPlane)
#include "tst_demo_control_plane.moc"
