#include "features/kubernetes/workload_form_dialog.h"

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
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace workload_form_dialog {
namespace {

// A text value of the Deployment: absent or null gives none, another type throws.
std::optional<QString> textOf(const std::optional<Json>& object, const char* key)
{
    return object ? jr::optText(*object, key) : std::nullopt;
}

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
    : QDialog(parent)
    , client_(client)
    , clusterId_(std::move(clusterId))
    , existing_(std::move(existing))
    , onApplied_(std::move(onApplied))
{
    // Read everything first: a value of the wrong type keeps the form from opening.
    const std::optional<QString> ns = workload_form_dialog::textOf(existing_, "namespace");
    const std::optional<QString> name = workload_form_dialog::textOf(existing_, "name");
    const std::optional<QString> image = workload_form_dialog::textOf(existing_, "image");
    const std::optional<QString> cpu = workload_form_dialog::textOf(existing_, "cpu");
    const std::optional<QString> memory = workload_form_dialog::textOf(existing_, "memory");
    const std::optional<QString> gpuResource = workload_form_dialog::textOf(existing_, "gpuResource");
    const bool update = existing_.has_value();
    const QString formNamespace = ns.value_or(preferredNamespace);
    const QString formGpu = gpuResource.value_or(QString());

    const QString title = update ? QStringLiteral("Update deployment") : QStringLiteral("Deploy to Kubernetes");
    k8sui::FormFrame form(this, title);
    namespaceChoice_ = form.namespaceChoice(namespaces, formNamespace);
    namespaceChoice_->setEnabled(!update);
    name_ = form.line(QStringLiteral("Deployment name"), name.value_or(QString()));
    name_->setReadOnly(update);
    image_ = form.line(QStringLiteral("Container image"), image.value_or(QString()));
    replicas_ = form.line(QStringLiteral("Replicas"), workload_form_dialog::countText(existing_, "replicas", "1"));
    replicas_->setInputMethodHints(Qt::ImhDigitsOnly);
    cpu_ = form.line(QStringLiteral("CPU request and limit (e.g. 500m)"), cpu.value_or(QStringLiteral("250m")));
    memory_
        = form.line(QStringLiteral("Memory request and limit (e.g. 1Gi)"), memory.value_or(QStringLiteral("512Mi")));
    QStringList gpuChoices = gpuResources;
    if (!formGpu.isEmpty() && !gpuChoices.contains(formGpu))
        gpuChoices << formGpu;
    if (!gpuChoices.isEmpty()) {
        form.label(QStringLiteral("GPU resource (optional)"));
        gpuChoice_ = new QComboBox(form.fields);
        gpuChoice_->setObjectName(QStringLiteral("GPU resource (optional)"));
        gpuChoice_->addItem(QStringLiteral("No GPU"));
        for (const QString& gpu : std::as_const(gpuChoices))
            gpuChoice_->addItem(gpu, gpu);
        gpuChoice_->setCurrentIndex(formGpu.isEmpty() ? 0 : int(gpuChoices.indexOf(formGpu)) + 1);
        form.column->addWidget(gpuChoice_);
        gpuCount_ = form.line(QStringLiteral("GPU count"), workload_form_dialog::countText(existing_, "gpuCount", "0"));
        gpuCount_->setInputMethodHints(Qt::ImhDigitsOnly);
    } else {
        // Not shown, but its start value still goes into the request.
        gpuCount_ = new QLineEdit(workload_form_dialog::countText(existing_, "gpuCount", "0"), this);
        gpuCount_->setObjectName(QStringLiteral("GPU count"));
        gpuCount_->hide();
    }
    form.column->addSpacing(8);
    auto* note = AppText::label(QStringLiteral("The Kubernetes API validates this change in dry-run mode first."),
        AppText::bodySmall().withColor(AppTheme::current().colors.onSurfaceVariant), form.fields);
    note->setWordWrap(true);
    form.column->addWidget(note);
    form.finish(&cancel_, &action_, update ? QStringLiteral("Update") : QStringLiteral("Deploy"));
    connect(action_, &QPushButton::clicked, this, &WorkloadFormDialog::submit);
}

Json WorkloadFormDialog::request() const
{
    const QString gpu = gpuChoice_ && gpuChoice_->currentIndex() > 0 ? gpuChoice_->currentData().toString() : QString();
    return k8s::workloadRequest(namespaceChoice_->currentText(), name_->text().trimmed(), image_->text().trimmed(),
        cpu_->text().trimmed(), memory_->text().trimmed(), k8sui::wholeNumber(replicas_->text()),
        k8sui::wholeNumber(gpuCount_->text()), gpu);
}

QString WorkloadFormDialog::reviewText(const Json& request, const std::optional<Json>& existing, const Json& answer)
{
    QString placement = QStringLiteral("{}");
    const auto schedule = answer.find("schedule");
    if (schedule != answer.end() && !schedule->is_null()) {
        const Json& object = jr::object(*schedule);
        const auto placements = object.find("placements");
        if (placements != object.end() && !placements->is_null())
            placement = plainText(*placements);
    }
    QString text = plainText(request, "namespace") + QLatin1Char('/') + plainText(request, "name") + QLatin1Char('\n');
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

void WorkloadFormDialog::setSaving(bool saving)
{
    saving_ = saving;
    cancel_->setEnabled(!saving);
    action_->setEnabled(!saving);
    action_->setText(saving ? QStringLiteral("Saving…")
            : existing_     ? QStringLiteral("Update")
                            : QStringLiteral("Deploy"));
}

WorkloadFormDialog::~WorkloadFormDialog()
{
    *alive_ = false;
}

void WorkloadFormDialog::submit()
{
    if (saving_)
        return;
    run(this);
}

QCoro::Task<void> WorkloadFormDialog::run(QPointer<WorkloadFormDialog> self)
{
    // Copies: the form may be closed (and deleted) during any wait.
    ApiClient* client = self->client_;
    const QString clusterId = self->clusterId_;
    const std::optional<Json> existing = self->existing_;
    const std::function<void()> onApplied = self->onApplied_;
    const Json request = self->request();
    const QString ns = self->namespaceChoice_->currentText();
    const QString name = self->name_->text();
    const bool update = existing.has_value();
    self->setSaving(true);
    const std::shared_ptr<bool> alive = self->alive_;
    auto exists = [&] { return *alive && self; };
    auto shown = [&] { return exists() && self->isVisible(); };
    try {
        // Not a conditional expression: GCC 12 miscompiles co_await inside one.
        Json answer;
        if (update)
            answer = co_await client->updateKubernetesWorkload(clusterId, ns, name, request, true);
        else
            answer = co_await client->deployKubernetesWorkload(clusterId, request, true);
        if (!shown())
            co_return;
        auto* review = new ConfirmDialog(update ? QStringLiteral("Review update") : QStringLiteral("Review deployment"),
            reviewText(request, existing, answer), QStringLiteral("Apply"), false, self);
        review->setCancelLabel(QStringLiteral("Back"));
        review->setObjectName(QStringLiteral("review"));
        review->setAttribute(Qt::WA_DeleteOnClose);
        const int yes = co_await showDialog(review);
        if (yes != QDialog::Accepted || !shown()) {
            if (exists())
                self->setSaving(false);
            co_return;
        }
        if (update)
            co_await client->updateKubernetesWorkload(clusterId, ns, name, request);
        else
            co_await client->deployKubernetesWorkload(clusterId, request);
        if (shown())
            self->accept();
        if (onApplied)
            onApplied();
    } catch (const std::exception& e) {
        if (shown())
            SnackBar::show(self, errorText(e));
    }
    if (exists())
        self->setSaving(false);
}
