#include "features/kubernetes/pod_logs_dialog.h"

#include "theme/app_text.h"

#include <QPlainTextEdit>

PodLogsDialog::PodLogsDialog(const QString& pod, const QString& logs, QWidget* parent)
    : KubernetesViewDialog(pod + QStringLiteral(" logs"), 700, "filled", parent)
{
    auto* view = new QPlainTextEdit(this);
    view->setObjectName(QStringLiteral("podLogs"));
    view->setReadOnly(true);
    view->setFont(AppText::mono().font);
    view->setPlainText(logs.isEmpty() ? QStringLiteral("No recent logs.") : logs);
    view->setFixedSize(700, 420);
    setContent(view);
}
