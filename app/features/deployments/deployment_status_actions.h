#pragma once
#include "models/deployment.h"
#include "widgets/deployment_widgets.h"
#include "widgets/dialog_foot.h"
#include "widgets/page_action.h"

#include <QCoroTask>
#include <QObject>

class ApiClient;
class DeploymentStatusScreen;

// The deployment status page's actions on its stack, its services and its open requests. Each runs as a
// page action on the page's host: asked, marked busy, run, reported, and followed by a reload.
class DeploymentStatusActions : public QObject {
    Q_OBJECT

public:
    DeploymentStatusActions(ApiClient* client, QString deploymentId, PageActionHost host, DeploymentStatusScreen* page);

    const PageActionHost& host() const { return host_; }

    // Runs a change a maintenance window may refuse (runGatedAction shows its outcome and failures),
    // after `ask` when that is set.
    QCoro::Task<bool> gated(GatedAction action, QString errorPrefix, std::function<QCoro::Task<bool>()> ask = {});
    // Asks a yes-or-no question over the page.
    QCoro::Task<bool> confirm(QString title, QString text, QString confirmLabel, FootAction action);

    // "start", "stop", "restart" or "remove" (asked first) on the whole stack.
    QCoro::Task<void> runStackAction(QString action);
    QCoro::Task<void> redeploy();
    QCoro::Task<void> redeployService(QString service);
    QCoro::Task<void> scaleService(QString service);
    QCoro::Task<void> approve(DeploymentRequest request);
    QCoro::Task<void> reject(DeploymentRequest request);
    QCoro::Task<void> cancelRequest(DeploymentRequest request);

private:
    // Asks for a comment on `request` (its summary after `verb`), then runs `decision` with it.
    QCoro::Task<void> decide(DeploymentRequest request, QString verb, QString confirmLabel, QString hint,
        bool destructive, std::function<QCoro::Task<PageActionResult>(QString requestId, QString comment)> decision,
        QString failurePrefix);

    ApiClient* client_;
    QString deploymentId_;
    PageActionHost host_;
    DeploymentStatusScreen* page_;
};
