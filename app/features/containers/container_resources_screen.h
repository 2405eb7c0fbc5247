#pragma once
#include "features/containers/container_insights_panel.h"
#include "models/server.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>

class ApiClient;
class QLabel;
class QScrollArea;
class QStackedLayout;
class QVBoxLayout;
class QWebSocket;
class QWidget;

namespace container_resources_screen {
class MetricChart;
class StatTile;
} // namespace container_resources_screen

// The "Resources" tab of a container: its latest use in five tiles and its CPU and memory use as
// two line charts, fed by the samples the control plane stored and then live by its server's
// stream, with the container's insights below. Nothing reconnects: a closed stream leaves a line.
class ContainerResourcesScreen : public QWidget {
    Q_OBJECT

public:
    // The newest values each series keeps.
    static constexpr qsizetype maxSeriesLength = 10000;

    ContainerResourcesScreen(ApiClient* client, QString serverId, QString containerId, QString containerState,
        QPointer<ContainerInspection> inspection, ReviewSuggestedLimits review, QWidget* parent = nullptr);
    ~ContainerResourcesScreen() override;

    // The detail page's new inspection, after it refreshed it.
    void setInspection(QPointer<ContainerInspection> inspection);

    // Applies one message of the server stream: a frame with this container's sample adds it to the
    // series and redraws; any other frame changes nothing.
    void applyFrame(const QString& message);

    const QList<double>& cpuSeries() const { return cpu_; }
    const QList<double>& memorySeries() const { return memory_; }
    QWebSocket* socket() const;
    ContainerInsightsPanel* insights() const { return insights_; }

    // The top of a chart's range: the fixed maximum, else 1.1 times the larger of 100 and the
    // largest value (values that are not numbers are passed over).
    static double chartTop(const QList<double>& values, std::optional<double> fixedMax);

private:
    QCoro::Task<void> loadHistory();
    void connectStream();
    void append(const ContainerResourceUsage& sample);
    void streamClosed(const QString& text, bool error);
    void redraw();
    void buildList();

    ApiClient* client_;
    QString serverId_;
    QString containerId_;
    QString containerState_;
    QPointer<ContainerInspection> inspection_;
    ReviewSuggestedLimits review_;

    QList<double> cpu_;
    QList<double> memory_;
    std::optional<ContainerResourceUsage> latest_;
    bool loading_ = true;
    std::optional<QString> streamStatus_;
    bool historyApplied_ = false;

    QPointer<QWebSocket> socket_;
    QStackedLayout* stack_ = nullptr;
    QLabel* centred_ = nullptr;
    QScrollArea* list_ = nullptr;
    QLabel* status_ = nullptr;
    QWidget* waiting_ = nullptr;
    QWidget* tiles_ = nullptr;
    QList<container_resources_screen::StatTile*> tileList_;
    container_resources_screen::MetricChart* cpuChart_ = nullptr;
    container_resources_screen::MetricChart* memoryChart_ = nullptr;
    QVBoxLayout* column_ = nullptr;
    ContainerInsightsPanel* insights_ = nullptr;
};
