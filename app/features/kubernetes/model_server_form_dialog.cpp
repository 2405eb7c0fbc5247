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
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

ModelServerFormDialog::ModelServerFormDialog(ApiClient* client, QString clusterId, const QStringList& namespaces,
    const QStringList& gpuResources, const QString& preferredNamespace, std::function<void()> onDeployed,
    QWidget* parent)
    : QDialog(parent)
    , client_(client)
    , clusterId_(std::move(clusterId))
    , onDeployed_(std::move(onDeployed))
{
    const QString title = QStringLiteral("Deploy Ollama model");
    k8sui::FormFrame form(this, title);
    // The page's chosen namespace may be missing from the cluster's: it is still the one sent, so it is shown.
    namespaceChoice_ = form.namespaceChoice(namespaces, preferredNamespace);
    name_ = form.line(QStringLiteral("Service name"), QStringLiteral("ollama"));
    model_ = form.line(QStringLiteral("Ollama model (e.g. llama3.2:1b)"), QString());
    cpu_ = form.line(QStringLiteral("CPU request"), QStringLiteral("2"));
    memory_ = form.line(QStringLiteral("RAM request"), QStringLiteral("4Gi"));
    storage_ = form.line(QStringLiteral("Model storage (GiB)"), QStringLiteral("20"));
    storage_->setInputMethodHints(Qt::ImhDigitsOnly);
    if (!gpuResources.isEmpty()) {
        form.label(QStringLiteral("GPU resource (optional)"));
        gpuChoice_ = new QComboBox(form.fields);
        gpuChoice_->setObjectName(QStringLiteral("GPU resource (optional)"));
        gpuChoice_->addItem(QStringLiteral("CPU only"));
        for (const QString& gpu : gpuResources)
            gpuChoice_->addItem(gpu, gpu);
        form.column->addWidget(gpuChoice_);
        gpuCount_ = form.line(QStringLiteral("GPU count"), QStringLiteral("0"));
        gpuCount_->setInputMethodHints(Qt::ImhDigitsOnly);
    } else {
        gpuCount_ = new QLineEdit(QStringLiteral("0"), this);
        gpuCount_->setObjectName(QStringLiteral("GPU count"));
        gpuCount_->hide();
    }
    form.finish(&cancel_, &action_, QStringLiteral("Review"));
    connect(action_, &QPushButton::clicked, this, &ModelServerFormDialog::submit);
}

Json ModelServerFormDialog::request() const
{
    const QString gpu = gpuChoice_ && gpuChoice_->currentIndex() > 0 ? gpuChoice_->currentData().toString() : QString();
    return k8s::modelServiceRequest(namespaceChoice_->currentText(), name_->text().trimmed(), model_->text().trimmed(),
        cpu_->text().trimmed(), memory_->text().trimmed(), k8sui::wholeNumber(storage_->text()), gpu,
        k8sui::wholeNumber(gpuCount_->text()));
}

QString ModelServerFormDialog::reviewText(const Json& request, const Json& answer)
{
    QString placement = QStringLiteral("{}");
    const auto schedule = answer.find("schedule");
    if (schedule != answer.end() && !schedule->is_null()) {
        const Json& object = jr::object(*schedule);
        const auto placements = object.find("placements");
        if (placements != object.end() && !placements->is_null())
            placement = plainText(*placements);
    }
    return plainText(request, "namespace") + QLatin1Char('/') + plainText(request, "name") + QStringLiteral(" · ")
        + plainText(request, "model") + QStringLiteral("\nCPU ") + plainText(request, "cpu") + QStringLiteral(" · RAM ")
        + plainText(request, "memory") + QStringLiteral(" · Storage ") + plainText(request, "storageGi")
        + QStringLiteral(" GiB\nGPU ") + plainText(request, "gpuCount") + QLatin1Char(' ')
        + plainText(request, "gpuResource") + QStringLiteral("\nEstimated placement: ") + placement
        + QStringLiteral("\n\nThe model will download before the service becomes ready.");
}

void ModelServerFormDialog::setChecking(bool checking)
{
    checking_ = checking;
    cancel_->setEnabled(!checking);
    action_->setEnabled(!checking);
    action_->setText(checking ? QStringLiteral("Checking…") : QStringLiteral("Review"));
}

ModelServerFormDialog::~ModelServerFormDialog()
{
    *alive_ = false;
}

void ModelServerFormDialog::submit()
{
    if (checking_)
        return;
    run(this);
}

QCoro::Task<void> ModelServerFormDialog::run(QPointer<ModelServerFormDialog> self)
{
    // Copies: the form may be closed (and deleted) during any wait.
    ApiClient* client = self->client_;
    const QString clusterId = self->clusterId_;
    const std::function<void()> onDeployed = self->onDeployed_;
    const Json request = self->request();
    self->setChecking(true);
    const std::shared_ptr<bool> alive = self->alive_;
    auto exists = [&] { return *alive && self; };
    auto shown = [&] { return exists() && self->isVisible(); };
    try {
        const Json answer = co_await client->deployKubernetesOllama(clusterId, request, true);
        if (!shown())
            co_return;
        auto* review = new ConfirmDialog(
            QStringLiteral("Review model service"), reviewText(request, answer), QStringLiteral("Deploy"), false, self);
        review->setCancelLabel(QStringLiteral("Back"));
        review->setObjectName(QStringLiteral("review"));
        review->setAttribute(Qt::WA_DeleteOnClose);
        const int yes = co_await showDialog(review);
        if (yes != QDialog::Accepted || !shown()) {
            if (exists())
                self->setChecking(false);
            co_return;
        }
        co_await client->deployKubernetesOllama(clusterId, request);
        if (shown())
            self->accept();
        if (onDeployed)
            onDeployed();
    } catch (const std::exception& e) {
        if (shown())
            SnackBar::show(self, errorText(e));
    }
    if (exists())
        self->setChecking(false);
}
