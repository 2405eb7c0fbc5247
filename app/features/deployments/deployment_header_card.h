#pragma once
// The parts above the deployment status page's tabs: the deployment's header, the operator's action
// row and a banner per open request.
#include "models/deployment.h"

#include <QFrame>
#include <QLabel>
#include <QWidget>

// A 12-pixel dot in the tone of `phase`.
QLabel* phaseDot(const QString& phase, QWidget* parent);

// The deployment's phase (with a spinner while a rollout runs), its chips (health, revision, commit,
// environment, strategy, tags, policy rules) and its health message, rollback plan and notes.
class DeploymentHeaderCard : public QWidget {
    Q_OBJECT

public:
    DeploymentHeaderCard(const DeploymentDetail& detail, bool rolling, QWidget* parent = nullptr);
};

// Redeploy, Roll back, Promote and the Stack menu (start, stop, restart, remove).
class DeploymentActionRow : public QWidget {
    Q_OBJECT

public:
    DeploymentActionRow(const Deployment& deployment, bool enabled, QWidget* parent = nullptr);

    // While an action runs: the button pressed (it has the focus) busy where it stands, the others off;
    // idle, on when `enabled`. Nothing is drawn again, so nothing moves and the focus stays.
    void setBusy(bool busy, bool enabled);

signals:
    void redeployClicked();
    void rollBackClicked();
    void promoteClicked();
    // `action` is the stack action's word: "start", "stop", "restart" or "remove".
    void stackActionChosen(const QString& action);
};

// An open request (waiting for approval or scheduled): what it does, who asked and when; with `manage`,
// its Cancel, Reject and Approve buttons (disabled while `busy`).
class DeploymentRequestBanner : public QFrame {
    Q_OBJECT

public:
    DeploymentRequestBanner(const DeploymentRequest& request, bool manage, bool busy, QWidget* parent = nullptr);

    // The same for its buttons.
    void setBusy(bool busy);

signals:
    void cancelClicked();
    void rejectClicked();
    void approveClicked();
};
