#pragma once
#include "features/kubernetes/kubernetes_view_dialog.h"
#include "models/json.h"

#include <QList>
#include <optional>

// The retained revisions of one Deployment, 420 wide. Choosing a revision other than the current one
// closes the dialog accepted with it; "Close" chooses nothing.
class WorkloadRevisionsDialog : public KubernetesViewDialog {
    Q_OBJECT

public:
    WorkloadRevisionsDialog(const QString& deploymentName, const QList<Json>& revisions, QWidget* parent = nullptr);

    // The revision chosen, once the dialog was accepted.
    const std::optional<Json>& chosen() const { return chosen_; }

private:
    std::optional<Json> chosen_;
};
