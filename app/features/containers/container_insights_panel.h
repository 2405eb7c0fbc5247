#pragma once
#include "features/containers/container_inspection.h"
#include "models/alert.h"
#include "widgets/status_tone.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <exception>
#include <functional>
#include <optional>

class ApiClient;
class ProgressSpinner;
class QStackedLayout;
class QToolButton;
class QVBoxLayout;

// Opens the resource limits dialog prefilled with suggested limits; true when they were saved.
using ReviewSuggestedLimits = std::function<QCoro::Task<bool>(ResourceLimits)>;

// The insights of a container under its Resources tab: open alerts, abnormal usage and recommended
// limits, judged by the control plane against the limits of the current inspection. With a review
// callback (administrators) the recommendations can be reviewed and applied.
class ContainerInsightsPanel : public QWidget {
    Q_OBJECT

public:
    ContainerInsightsPanel(ApiClient* client, QString serverId, QString containerId,
        QPointer<ContainerInspection> inspection, ReviewSuggestedLimits review, QWidget* parent = nullptr);

    // Loads again when handed another inspection than the one it holds.
    void setInspection(QPointer<ContainerInspection> inspection);
    void reload();

    bool loading() const { return loading_; }
    const std::optional<ContainerInsights>& insights() const { return insights_; }

    // "none" (a reservation) or "unlimited" below 1; cores for "cpu", bytes for memory, else the number.
    static QString formatLimit(const QString& resource, qint64 value);
    // "CPU limit", "Memory limit", "Memory reservation", "Process limit", else the resource itself.
    static QString resourceLabel(const QString& resource);
    // "CPU", "Memory", "Processes", else the metric itself.
    static QString metricLabel(const QString& metric);
    static StatusTone tone(const QString& severity);

private:
    QCoro::Task<void> load();
    QCoro::Task<void> review(ResourceLimits limits);
    void redraw();

    ApiClient* client_;
    QString serverId_;
    QString containerId_;
    QPointer<ContainerInspection> inspection_;
    ReviewSuggestedLimits review_;

    std::optional<ContainerInsights> insights_;
    std::exception_ptr error_;
    bool loading_ = true;
    int generation_ = 0;

    QToolButton* refresh_ = nullptr;
    QStackedLayout* refreshStack_ = nullptr;
    ProgressSpinner* spinner_ = nullptr;
    QWidget* body_ = nullptr;
};
