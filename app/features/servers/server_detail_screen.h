#pragma once
#include "models/server.h"
#include "widgets/load_slot.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <chrono>
#include <exception>
#include <optional>

class ApiClient;
class MetricGrid;
class NoticeBanner;
class QButtonGroup;
class QLabel;
class QProgressBar;
class QScrollArea;
class QStackedWidget;
class QTimer;
class QVBoxLayout;
class QWebSocket;
class ServerContainerRow;
class ServerMenuButton;
class StatusPill;

// One server: its identity and connection state, CPU, memory and disk over a chosen window with
// live updates from the server's stream, and its containers. Pops with true when it removed the
// server.
class ServerDetailScreen : public QWidget {
    Q_OBJECT

public:
    // The newest samples the metric series keep.
    static constexpr qsizetype maxSeriesLength = 10000;

    ServerDetailScreen(
        ApiClient* client, QString serverId, QString serverName, bool isAdmin, QWidget* parent = nullptr);
    ~ServerDetailScreen() override;

    // What the page shows, for tests and looks.
    const QList<MetricSample>& samples() const { return samples_; }
    const QList<ContainerInfo>& containers() const { return containers_; }
    std::optional<Instant> lastUpdate() const { return lastUpdate_; }
    bool streamPaused() const { return paused_; }
    bool historyLoading() const { return historySlot_.busy(); }
    // The range chosen, and the one the cards show: the chosen one once its history has been read.
    std::chrono::minutes range() const { return range_; }
    std::chrono::minutes shownRange() const { return shownRange_; }
    MetricGrid* metrics() const { return metrics_; }
    NoticeBanner* banner() const { return banner_; }
    QString bannerTitle() const { return bannerTitle_; }
    QString bannerText() const { return bannerText_; }
    StatusPill* statusPill() const { return pill_; }
    ServerMenuButton* menuButton() const { return menu_; }
    // The container rows, top to bottom.
    QList<ServerContainerRow*> containerRows() const { return rows_; }
    QWidget* containerCard() const { return containerCard_; }
    QWebSocket* socket() const;

    // Sets the history range and loads its history.
    void setRange(std::chrono::minutes range);
    // Drops the stream and opens a new one, then reloads the history.
    void reconnect();
    // Re-evaluates ages and the connection state against the current time.
    void rebuild();

private:
    QCoro::Task<void> loadDetail();
    QCoro::Task<void> loadHistory();
    void startDetailLoad();
    void startHistoryLoad();
    void connectStream();
    void applyFrame(const QString& message);
    void streamEnded();
    void showBody();
    void redrawContainers(bool stale, std::optional<Instant> heartbeat, const QDateTime& now);
    bool canRemove(const QDateTime& now) const;
    QCoro::Task<void> remove();
    QCoro::Task<void> deploy();
    QCoro::Task<void> openContainer(ContainerInfo container);

    ApiClient* client_;
    QString serverId_;
    QString serverName_;
    bool isAdmin_;

    bool detailLoading_ = true;
    std::exception_ptr detailError_;
    std::chrono::minutes range_{60};
    std::chrono::minutes shownRange_{60};
    // The history of the range chosen last applies; an older range's answer is dropped.
    LoadSlot historySlot_{LoadWinner::NewestStarted};
    QList<MetricSample> samples_;
    QList<ContainerInfo> containers_;
    std::optional<Instant> lastUpdate_;
    bool paused_ = false;
    std::optional<Server> server_;
    bool removing_ = false;
    QPointer<QWebSocket> socket_;
    QTimer* ageTimer_;

    ServerMenuButton* menu_ = nullptr;
    QStackedWidget* body_;
    QWidget* loading_;
    QWidget* error_ = nullptr;
    QScrollArea* content_;
    QLabel* hostTitle_;
    StatusPill* pill_;
    QLabel* heartbeat_;
    QLabel* platform_;
    QLabel* agent_;
    QVBoxLayout* bannerSlot_;
    NoticeBanner* banner_ = nullptr;
    QString bannerTitle_;
    QString bannerText_;
    QButtonGroup* rangeGroup_;
    QProgressBar* progress_;
    MetricGrid* metrics_;
    QLabel* containerCount_;
    QWidget* containerCard_;
    QVBoxLayout* containerLayout_;
    QLabel* noContainers_;
    QList<ServerContainerRow*> rows_;
};
