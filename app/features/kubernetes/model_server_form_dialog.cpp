/*
 * Form for deploying an Ollama model service on one cluster, built on DryRunFormDialog. The
 * constructor adds the fields and modelServiceRequest reads them into a request. change() hands
 * the base class a sender taking a dryRun flag, together with the review title, the review text
 * and the button label. The request is built once per change(), so the reviewed values and the
 * deployed values are the same.
 */
#include "features/kubernetes/model_server_form_dialog.h"

#include "api/api_client.h"
#include "features/kubernetes/kubernetes_widgets.h"
#include "models/json_read.h"
#include "models/kubernetes.h"
#include "theme/app_text.h"
#include "theme/app_theme.h"
#include "widgets/confirm_dialog.h"
#include "widgets/show_dialog.h"
#include "widgets/snack_bar.h"

#include <QComboBox>
#include <QLineEdit>

ModelServerFormDialog::ModelServerFormDialog(ApiClient* client, QString clusterId, const QStringList& namespaces,
    const QStringList& gpuResources, const QString& preferredNamespace, std::function<void()> onDeployed,
    QWidget* parent)
    : DryRunFormDialog(QStringLiteral("Deploy Ollama model"), QStringLiteral("Review"), QStringLiteral("Checking…"),
        std::move(onDeployed), parent)
    , client_(client)
    , clusterId_(std::move(clusterId))
{
    // The page's chosen namespace may be missing from the cluster's: it is still the one sent, so it is shown.
    namespaceChoice_ = namespaceChoice(namespaces, preferredNamespace);
    name_ = line(QStringLiteral("Service name"), QStringLiteral("ollama"));
    model_ = line(QStringLiteral("Ollama model (e.g. llama3.2:1b)"), QString());
    cpu_ = line(QStringLiteral("CPU request"), QStringLiteral("2"));
    memory_ = line(QStringLiteral("RAM request"), QStringLiteral("4Gi"));
    storage_ = line(QStringLiteral("Model storage (GiB)"), QStringLiteral("20"));
    // This is only a hint to input methods: typed text is still read through wholeNumber, which
    // turns anything that is not a whole number into 0.
    storage_->setInputMethodHints(Qt::ImhDigitsOnly);
    // When the cluster offers no GPU resources, no choice is shown and a hidden count of "0" is
    // kept instead, so modelServiceRequest can always read gpuCount_.
    if (!gpuResources.isEmpty()) {
        gpuChoice_ = gpuChoice(QStringLiteral("CPU only"), gpuResources);
        gpuCount_ = line(QStringLiteral("GPU count"), QStringLiteral("0"));
        gpuCount_->setInputMethodHints(Qt::ImhDigitsOnly);
    } else {
        gpuCount_ = hiddenGpuCount(QStringLiteral("0"));
    }
}

Json ModelServerFormDialog::modelServiceRequest() const
{
    // Index 0 is the "CPU only" entry, which sends an empty resource; any later entry sends its
    // item data as the resource name.
    const QString gpu = gpuChoice_ && gpuChoice_->currentIndex() > 0 ? gpuChoice_->currentData().toString() : QString();
    return k8s::modelServiceRequest(namespaceChoice_->currentText(), name_->text().trimmed(), model_->text().trimmed(),
        cpu_->text().trimmed(), memory_->text().trimmed(), k8sui::wholeNumber(storage_->text()), gpu,
        k8sui::wholeNumber(gpuCount_->text()));
}

QString ModelServerFormDialog::reviewText(const Json& request, const Json& answer)
{
    const QString placement = estimatedPlacement(answer);
    return plainText(request, "namespace") + QLatin1Char('/') + plainText(request, "name") + QStringLiteral(" · ")
        + plainText(request, "model") + QStringLiteral("\nCPU ") + plainText(request, "cpu") + QStringLiteral(" · RAM ")
        + plainText(request, "memory") + QStringLiteral(" · Storage ") + plainText(request, "storageGi")
        + QStringLiteral(" GiB\nGPU ") + plainText(request, "gpuCount") + QLatin1Char(' ')
        + plainText(request, "gpuResource") + QStringLiteral("\nEstimated placement: ") + placement
        + QStringLiteral("\n\nThe model will download before the service becomes ready.");
}

DryRunFormDialog::Change ModelServerFormDialog::change() const
{
    const Json request = modelServiceRequest();
    // Copies are captured rather than `this`, so the lambdas never reach back into a dialog that
    // may be closed before the deployment answers.
    ApiClient* client = client_;
    const QString clusterId = clusterId_;
    Change made;
    made.send = [client, clusterId, request](
                    bool dryRun) { return client->deployKubernetesOllama(clusterId, request, dryRun); };
    made.reviewTitle = QStringLiteral("Review model service");
    made.reviewText = [request](const Json& answer) { return reviewText(request, answer); };
    made.applyLabel = QStringLiteral("Deploy");
    return made;
}
