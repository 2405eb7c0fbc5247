#include "features/kubernetes/pod_logs_dialog.h"

#include "theme/app_text.h"

#include <QPlainTextEdit>

PodLogsDialog::PodLogsDialog(const QString& pod, const QString& logs, QWidget* parent)
    : KubernetesViewDialog(pod + QStringLiteral(" logs"), 0, "filled", parent)
{
    auto* view = new QPlainTextEdit(this);
    view->setObjectName(QStringLiteral("podLogs"));
    view->setReadOnly(true);
    view->setFont(AppText::mono().font);
    view->setPlainText(logs.isEmpty() ? QStringLiteral("No recent logs.") : logs);
    // 700 × 420 where the window has room; in a smaller one its lines wrap and it scrolls inside itself.
    view->setMinimumSize(160, 120);
    setContent(view);
    ensurePolished();
    resize(700 + 48, sizeHint().height() - view->sizeHint().height() + 420);
}
