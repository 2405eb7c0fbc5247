#pragma once
#include "features/kubernetes/kubernetes_view_dialog.h"

// The recent logs of one pod, read-only in a monospaced view 700 × 420 where the window has room, with
// "Close".
class PodLogsDialog : public KubernetesViewDialog {
    Q_OBJECT

public:
    PodLogsDialog(const QString& pod, const QString& logs, QWidget* parent = nullptr);
};
