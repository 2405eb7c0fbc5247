/*
 * Form for creating a Kubernetes Deployment or updating an existing one, built on
 * DryRunFormDialog. When an existing Deployment is given, the constructor prefills the fields from
 * it and locks its namespace and name, and change() sends an update for that pair; otherwise
 * change() sends a new deployment. workloadRequest reads the fields, and reviewText formats the
 * request with the dry run's answer. change() captures copies of these for the base class's dry
 * run, review and apply.
 */
#include "features/kubernetes/workload_form_dialog.h"

#include "api/api_client.h"
#include "features/kubernetes/kubernetes_widgets.h"
#include "models/json_read.h"
#include "models/kubernetes.h"
#include "theme/app_text.h"
#include "theme/app_theme.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace workload_form_dialog {
namespace {

// A text value of the Deployment: absent or null gives none, another type throws.
std::optional<QString> textOf(const std::optional<Json>& object, const char* key)
{
    // For a new Deployment there is no object, so every field falls back to its form default.
    return object ? jr::optText(*object, key) : std::nullopt;
}

// The counts are prefilled as text: the fallback when the object or key is absent, otherwise the
// stored value as rendered by plainText.
QString countText(const std::optional<Json>& object, const char* key, const char* fallback)
{
    if (!object || !jr::has(*object, key))
        return QString::fromLatin1(fallback);
    return plainText(*object, key);
}

} // namespace
} // namespace workload_form_dialog

WorkloadFormDialog::WorkloadFormDialog(ApiClient* client, QString clusterId, const QStringList& namespaces,
    const QStringList& gpuResources, const QString& preferredNamespace, std::optional<Json> existing,
    std::function<void()> onApplied, QWidget* parent)
    : DryRunFormDialog(existing ? QStringLiteral("Update deployment") : QStringLiteral("Deploy to Kubernetes"),
        existing ? QStringLiteral("Update") : QStringLiteral("Deploy"), QStringLiteral("Saving…"), std::move(onApplied),
        parent)
    , client_(client)
    , clusterId_(std::move(clusterId))
    , existing_(std::move(existing))
{
    // Read everything first: a value of the wrong type keeps the form from opening.
    const std::optional<QString> ns = workload_form_dialog::textOf(existing_, "namespace");
    const std::optional<QString> name = workload_form_dialog::textOf(existing_, "name");
    const std::optional<QString> image = workload_form_dialog::textOf(existing_, "image");
    const std::optional<QString> cpu = workload_form_dialog::textOf(existing_, "cpu");
    const std::optional<QString> memory = workload_form_dialog::textOf(existing_, "memory");
    const std::optional<QString> gpuResource = workload_form_dialog::textOf(existing_, "gpuResource");
    const bool update = existing_.has_value();
    // An existing Deployment's namespace takes precedence over the page's choice; for a new one,
    // the page's preferred namespace is preselected.
    const QString formNamespace = ns.value_or(preferredNamespace);
    const QString formGpu = gpuResource.value_or(QString());

    namespaceChoice_ = namespaceChoice(namespaces, formNamespace);
    // On an update the namespace and name identify the Deployment being replaced, so they cannot
    // be edited.
    namespaceChoice_->setEnabled(!update);
    name_ = line(QStringLiteral("Deployment name"), name.value_or(QString()));
    name_->setReadOnly(update);
    image_ = line(QStringLiteral("Container image"), image.value_or(QString()));
    replicas_ = line(QStringLiteral("Replicas"), workload_form_dialog::countText(existing_, "replicas", "1"));
    replicas_->setInputMethodHints(Qt::ImhDigitsOnly);
    cpu_ = line(QStringLiteral("CPU request and limit (e.g. 500m)"), cpu.value_or(QStringLiteral("250m")));
    memory_ = line(QStringLiteral("Memory request and limit (e.g. 1Gi)"), memory.value_or(QStringLiteral("512Mi")));
    QStringList gpuChoices = gpuResources;
    // A GPU resource the Deployment already uses but the cluster no longer lists is appended, so
    // the choice can still show it and the update keeps it.
    if (!formGpu.isEmpty() && !gpuChoices.contains(formGpu))
        gpuChoices << formGpu;
    const QString gpuCount = workload_form_dialog::countText(existing_, "gpuCount", "0");
    if (!gpuChoices.isEmpty()) {
        gpuChoice_ = gpuChoice(QStringLiteral("No GPU"), gpuChoices);
        // The first entry is "No GPU", so positions shift by one: with choices [a, b] and an
        // existing resource b, the index is 2.
        gpuChoice_->setCurrentIndex(formGpu.isEmpty() ? 0 : int(gpuChoices.indexOf(formGpu)) + 1);
        gpuCount_ = line(QStringLiteral("GPU count"), gpuCount);
        gpuCount_->setInputMethodHints(Qt::ImhDigitsOnly);
    } else {
        // The hidden count still carries the existing count, so the request keeps sending it even
        // though no GPU fields are shown.
        gpuCount_ = hiddenGpuCount(gpuCount);
    }
    auto* note = AppText::label(QStringLiteral("The Kubernetes API validates this change in dry-run mode first."),
        AppText::bodySmall().withColor(AppTheme::current().colors.onSurfaceVariant));
    note->setWordWrap(true);
    addToColumn(note, 8);
}

Json WorkloadFormDialog::workloadRequest() const
{
    // Index 0 ("No GPU") sends an empty resource.
    const QString gpu = gpuChoice_ && gpuChoice_->currentIndex() > 0 ? gpuChoice_->currentData().toString() : QString();
    return k8s::workloadRequest(namespaceChoice_->currentText(), name_->text().trimmed(), image_->text().trimmed(),
        cpu_->text().trimmed(), memory_->text().trimmed(), k8sui::wholeNumber(replicas_->text()),
        k8sui::wholeNumber(gpuCount_->text()), gpu);
}

QString WorkloadFormDialog::reviewText(const Json& request, const std::optional<Json>& existing, const Json& answer)
{
    const QString placement = estimatedPlacement(answer);
    QString text = plainText(request, "namespace") + QLatin1Char('/') + plainText(request, "name") + QLatin1Char('\n');
    // Only an update shows the image it replaces.
    if (existing)
        text += QStringLiteral("Current image: ") + plainText(*existing, "image") + QLatin1Char('\n');
    text += QStringLiteral("Image: ") + plainText(request, "image");
    text += QStringLiteral("\nReplicas: ") + plainText(request, "replicas");
    text += QStringLiteral("\nCPU: ") + plainText(request, "cpu") + QStringLiteral(" · Memory: ")
        + plainText(request, "memory");
    text += QStringLiteral("\nGPU: ") + plainText(request, "gpuCount") + QLatin1Char(' ')
        + plainText(request, "gpuResource");
    text += QStringLiteral("\n\nEstimated placement: ") + placement;
    text += QStringLiteral("\nKubernetes dry-run validation passed.");
    return text;
}

DryRunFormDialog::Change WorkloadFormDialog::change() const
{
    const Json request = workloadRequest();
    const std::optional<Json> existing = existing_;
    ApiClient* client = client_;
    const QString clusterId = clusterId_;
    // Namespace and name are locked on an update, so the values read here match the Deployment
    // being updated.
    const QString ns = namespaceChoice_->currentText();
    const QString name = name_->text();
    Change made;
    if (existing) {
        made.send = [client, clusterId, ns, name, request](
                        bool dryRun) { return client->updateKubernetesWorkload(clusterId, ns, name, request, dryRun); };
    } else {
        made.send = [client, clusterId, request](
                        bool dryRun) { return client->deployKubernetesWorkload(clusterId, request, dryRun); };
    }
    made.reviewTitle = existing ? QStringLiteral("Review update") : QStringLiteral("Review deployment");
    // The review lambda holds copies of the request and the existing Deployment, so it describes
    // the values being sent, not the form's later state.
    made.reviewText = [request, existing](const Json& answer) { return reviewText(request, existing, answer); };
    made.applyLabel = QStringLiteral("Apply");
    // An update replaces the running workload.
    made.effect = existing ? FootAction::Irreversible : FootAction::Confirms;
    return made;
}
