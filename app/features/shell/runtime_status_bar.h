#pragma once
#include "models/server.h"
#include "widgets/load_slot.h"

#include <QCoroTask>
#include <QFrame>
#include <QList>
#include <QTimer>
#include <functional>
#include <optional>

class ApiClient;
class EllipsisLabel;
class QLabel;
class QMenu;
class QToolButton;
class QPushButton;
class ResourceFigure;

// The bar along the bottom of the shell: polls the servers every 10 s, lets the user pick the
// metrics server, shows its state and last reported CPU, RAM and disk use, and offers
// administrators a terminal on an online server's host.
class RuntimeStatusBar : public QFrame {
    Q_OBJECT

public:
    RuntimeStatusBar(
        ApiClient* client, bool isAdmin, std::function<void(const Server&)> onOpenTerminal, QWidget* parent = nullptr);

    // Reads the servers again unless a read is under way.
    QCoro::Task<void> refresh();

    std::optional<Server> selected() const;
    void select(const QString& serverId);
    const QList<Server>& servers() const { return servers_; }
    bool isRefreshing() const { return poll_.busy(); }
    QString statusText() const;

    // "—" when not finite, else limited to 0..100 with one decimal.
    static QString percentText(double value);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void render();
    // Shows the figures in the longest forms that fit the bar's width.
    void fitFigures();
    void showServers(QList<Server> servers);
    void setCompact(bool compact);

    ApiClient* client_;
    bool isAdmin_;
    std::function<void(const Server&)> onOpenTerminal_;
    QList<Server> servers_;
    std::optional<QString> selectedId_;
    std::optional<QString> error_;
    bool loading_ = true;
    // A tick starts nothing while a refresh runs, so one refresh at a time shows its answer.
    LoadSlot poll_{LoadWinner::NewestStarted};
    bool compact_ = false;
    QTimer timer_;

    QToolButton* selector_;
    QMenu* selectorMenu_;
    QLabel* dot_;
    EllipsisLabel* selectorText_;
    QWidget* figures_;
    ResourceFigure* cpu_;
    ResourceFigure* ram_;
    ResourceFigure* disk_;
    QLabel* lastReported_;
    QWidget* lastReportedGap_;
    QToolButton* retry_;
    QPushButton* terminal_;
};
