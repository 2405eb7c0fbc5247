#pragma once
#include "models/git_report.h"

#include <QDialog>
#include <functional>
#include <optional>

// One cell's deployments, what they lack of their branch and what promotion would ship.
// `previous` is the environment before it in which the application runs; "Open deployment" closes the
// dialog and hands the row to `open`. Deletes itself when closed.
class CellDetailsDialog final : public QDialog {
    Q_OBJECT

public:
    CellDetailsDialog(const GitReportApp& app, const QString& environment, const std::optional<QString>& previous,
        std::function<void(GitReportRow)> open, QWidget* parent = nullptr);
};
