/*
 * Builds two cluster forms on FormDialog. One connects an existing cluster by sending its name and
 * kubeconfig through ApiClient; the other only collects a name for a local kind cluster. The
 * file-local helpers make the muted, wrapped helper text and the inputs, and each input's object
 * name is set to its label's text, so the same string finds it again.
 * ConnectClusterDialog::request waits on the client, while CreateLocalClusterDialog::request
 * answers at once and leaves clusterName() to the caller.
 */
#include "features/kubernetes/cluster_dialogs.h"

#include "api/api_client.h"
#include "theme/app_text.h"
#include "theme/app_theme.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace cluster_dialogs {
namespace {

// The label of a field; the field is named after it.
QLabel* fieldLabel(const QString& text)
{
    return AppText::label(text, AppText::labelLarge());
}

QLabel* helperText(const QString& text, const TextStyle& style)
{
    // Helper text takes the caller's style recoloured to the theme's onSurfaceVariant and wraps,
    // so long sentences break within the form's width.
    auto* label = AppText::label(text, style.withColor(AppTheme::current().colors.onSurfaceVariant));
    label->setWordWrap(true);
    return label;
}

QLineEdit* namedLine(const QString& name, const QString& text)
{
    auto* edit = new QLineEdit(text);
    edit->setObjectName(name);
    return edit;
}

} // namespace
} // namespace cluster_dialogs

ConnectClusterDialog::ConnectClusterDialog(ApiClient* client, QWidget* parent)
    : FormDialog(QStringLiteral("Connect Kubernetes cluster"), QStringLiteral("Connect"), QString(), 520, parent)
    , client_(client)
{
    using namespace cluster_dialogs;
    const QString nameLabel = QStringLiteral("Cluster name");
    addField(fieldLabel(nameLabel));
    name_ = namedLine(nameLabel, QString());
    addField(name_);
    const QString configLabel = QStringLiteral("Kubeconfig YAML");
    addField(fieldLabel(configLabel));
    kubeconfig_ = new QPlainTextEdit;
    kubeconfig_->setObjectName(configLabel);
    // The mono font is set before the height below because that height is computed from this
    // edit's own font metrics; e.g. a 16 px line spacing gives 8 × 16 + 16 = 144 px.
    kubeconfig_->setFont(AppText::mono().font);
    // Grows to eight lines, then scrolls.
    kubeconfig_->setFixedHeight(kubeconfig_->fontMetrics().lineSpacing() * 8 + 16);
    addField(kubeconfig_);
    addField(helperText(QStringLiteral("Use inline token or certificate credentials; no file paths or exec plugins."),
        AppText::bodySmall()));
}

QString ConnectClusterDialog::clusterName() const
{
    // Leading and trailing spaces are dropped, so "  prod " becomes "prod"; an empty field gives
    // an empty name, since validate accepts everything.
    return name_->text().trimmed();
}

QString ConnectClusterDialog::kubeconfig() const
{
    return kubeconfig_->toPlainText();
}

QCoro::Task<FormDialog::Reply> ConnectClusterDialog::request()
{
    // A failure shows in the form as its text form.
    auto task = client_->addKubernetesCluster(clusterName(), kubeconfig());
    // If addKubernetesCluster throws, the coroutine ends here, so Reply{} is reached only after
    // the call finished without an error.
    co_await std::move(task);
    co_return Reply{};
}

CreateLocalClusterDialog::CreateLocalClusterDialog(QWidget* parent)
    : FormDialog(QStringLiteral("Create local Kubernetes cluster"), QStringLiteral("Create"), QString(), 480, parent)
{
    using namespace cluster_dialogs;
    addField(helperText(
        QStringLiteral("Creates a kind cluster on the control plane machine. That machine needs kind, Docker CLI, "
                       "and a running Docker Engine. Creation can take several minutes."),
        AppText::bodyMedium()));
    const QString nameLabel = QStringLiteral("Cluster name");
    addField(fieldLabel(nameLabel));
    name_ = namedLine(nameLabel, QStringLiteral("Local Kubernetes"));
    addField(name_);
}

QString CreateLocalClusterDialog::clusterName() const
{
    return name_->text().trimmed();
}

QCoro::Task<FormDialog::Reply> CreateLocalClusterDialog::request()
{
    // The page creates the cluster after the form has closed: creation can take minutes.
    co_return Reply{};
}
