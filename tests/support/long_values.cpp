/*
 * Supplies fixed, overlong names for every kind of listed object and creates one object of each
 * kind through the API client, so that look tests render lists holding them. Each name function
 * returns the same string on every call, and addToControlPlane reuses them, so tests can find
 * these rows by the same calls.
 */
#include "long_values.h"

#include "api/api_client.h"
#include "models/alert.h"
#include "models/compose.h"
#include "models/image.h"
#include "models/network_volume.h"
#include "test_support.h"

namespace test::long_values {

QString email()
{
    return QStringLiteral("release-engineering.on-call-rotation.checkout-payments-and-catalogue-platform@"
                          "operations.eu-west.example-corporation.com");
}

QString ruleName()
{
    return QStringLiteral(
        "Memory pressure on the checkout workers during the nightly catalogue import and payments settlements");
}

QString containerName()
{
    return QStringLiteral("checkout-catalogue-import-and-payment-settlement-nightly-worker-2");
}

QString clusterName()
{
    return QStringLiteral("production-eu-west-kubernetes-cluster-for-the-checkout-payments-and-catalogue-platform-001");
}

QString networkName()
{
    return QStringLiteral("checkout_payments_backend_internal_network_for_the_nightly_catalogue_import");
}

QString volumeName()
{
    return QStringLiteral("checkout_payments_settlement_reports_archive_for_the_finance_department_2026");
}

QString registryName()
{
    return QStringLiteral("Checkout and payments team's private registry in the EU west region");
}

QString registryUrl()
{
    return QStringLiteral("https://registry.checkout-payments.eu-west.example-corporation.com:5443/v2/");
}

QString imagePattern()
{
    return QStringLiteral("registry.checkout-payments.eu-west.example-corporation.com/platform/catalogue-import-*");
}

QString imageNote()
{
    return QStringLiteral(
        "Approved by the platform security review of the nightly catalogue import and settlement jobs");
}

QString composeName()
{
    return QStringLiteral("checkout-payments-and-catalogue-import-stack-for-the-eu-west-region-production");
}

QString groupName()
{
    return QStringLiteral("checkout-payments-settlement-secrets-for-the-eu-west-production-environment");
}

void addToControlPlane(ApiClient* client)
{
    // Every call below is awaited before the next starts, so the objects are created one after
    // another.
    test::await(client->createUser(email(), QStringLiteral("a long enough password"), QStringLiteral("viewer")));
    ContainerAlertRule rule;
    rule.name = ruleName();
    rule.containerName = containerName();
    rule.metric = QStringLiteral("cpu");
    // Threshold, duration and severity are ordinary values; only the rule's and container's names
    // are meant to be long.
    rule.threshold = 80;
    rule.durationSeconds = 300;
    rule.severity = QStringLiteral("warning");
    test::await(client->createContainerAlertRule(rule));
    // The kubeconfig text is a minimal one-cluster document, enough for the cluster to be added.
    test::await(client->addKubernetesCluster(clusterName(),
        QStringLiteral(
            "apiVersion: v1\nclusters:\n- name: eu-west\n  cluster:\n    server: https://10.40.0.1:6443\n")));
    // The network and the volume both go on this server, and their results are the only ones
    // checked.
    const QString server = QStringLiteral("srv-edge-01");
    // A failed creation only logs a warning, so the remaining objects are still added.
    if (!test::await(client->createNetwork(server, QStringLiteral("bridge"), false, networkName())).success)
        qWarning("the long network was not created");
    if (!test::await(client->createVolume(server, QStringLiteral("local"), volumeName())).success)
        qWarning("the long volume was not created");
    // Designated initialisers name the registry fields; the credentials are placeholders.
    test::await(client->createRegistry({.name = registryName(),
        .url = registryUrl(),
        .username = QStringLiteral("ci-publisher"),
        .password = QStringLiteral("registry secret")}));
    test::await(client->createApprovedImage(imagePattern(), imageNote()));
    test::await(client->createComposeFile(composeName(), QStringLiteral("services:\n  web:\n    image: nginx:1.27\n")));
    // The variable group is created with no variables, only its name and environment.
    test::await(client->createEnvVarGroup(groupName(), QStringLiteral("production"), {}));
}

} // namespace test::long_values
