#pragma once
#include "models/preview_drift.h"

#include <QDialog>

class QPushButton;

// The outcome of one pre-deployment check.
enum class CheckOutcome { Pass, Warn, Fail, Skipped };

struct CheckRow {
    QString label;
    CheckOutcome outcome = CheckOutcome::Pass;
    QString detail;
    bool operator==(const CheckRow&) const = default;
};

// The six pre-deployment checks of a preview under their summary heading.
class PreflightChecklist : public QWidget {
    Q_OBJECT

public:
    explicit PreflightChecklist(const DeploymentPreview& preview, QWidget* parent = nullptr);

    // The six rows, in their fixed order.
    static QList<CheckRow> checks(const DeploymentPreview& preview);
    // "Pre-deployment checks · " and the failed count, the warning count or "All checks passed".
    static QString heading(const QList<CheckRow>& rows);
};

// A deployment preview to confirm: checks, resource, port and validation summaries and the services.
// Accepted means deploy. When a check warned or failed, "Cancel" is the default: deploying anyway takes a
// deliberate press.
class DeployPreviewDialog : public QDialog {
    Q_OBJECT

public:
    DeployPreviewDialog(const DeploymentPreview& preview, const QString& serverName, QWidget* parent = nullptr);

    QPushButton* deployButton() const { return deploy_; }
    // Any image unavailable or not built for the server, or any volume, secret or network finding.
    static bool hasValidationIssues(const DeploymentPreview& preview);
    // "Deploy anyway" for a high risk, port conflicts or validation findings, else "Deploy".
    static QString deployLabel(const DeploymentPreview& preview);
    // The findings of the validation summary, in order, each with its colour.
    static QList<std::pair<QString, QColor>> findings(const DeploymentPreview& preview);

private:
    QPushButton* deploy_;
};
