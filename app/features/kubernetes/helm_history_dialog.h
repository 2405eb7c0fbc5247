#pragma once
#include "models/json.h"

#include "features/kubernetes/kubernetes_view_dialog.h"
#include <QList>
#include <optional>

class QAbstractButton;

// The revisions of one Helm release. Choosing a row other than the current revision closes the
// dialog accepted with that history entry; "Close" rejects it.
class HelmHistoryDialog : public KubernetesViewDialog {
    Q_OBJECT

public:
    // `currentRevision` is the release's raw "revision"; the entry holding the same value can't be chosen.
    HelmHistoryDialog(
        const QString& releaseName, const QList<Json>& entries, const Json& currentRevision, QWidget* parent = nullptr);

    // The entry chosen, once the dialog was accepted.
    const std::optional<Json>& chosen() const { return chosen_; }
    // One row per entry, in the order given.
    QList<QAbstractButton*> rows() const { return rows_; }

private:
    std::optional<Json> chosen_;
    QList<QAbstractButton*> rows_;
};
