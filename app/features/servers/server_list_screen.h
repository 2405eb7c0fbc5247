#pragma once
#include "models/server.h"
#include "widgets/load_slot.h"

#include <QCoroTask>
#include <QList>
#include <QWidget>
#include <exception>
#include <optional>

class ApiClient;
class PageIntro;
class QScrollArea;
class QStackedWidget;
class QTimer;
class ServerCard;
class ServerGridLayout;

// The Servers module: every enrolled server as a card in a grid, with counters; opens a server's
// detail, deploys to a server, adds a server and (administrators) removes a disconnected one. The
// list reloads every 10 s unless a page lies over it.
class ServerListScreen : public QWidget {
    Q_OBJECT

public:
    ServerListScreen(ApiClient* client, bool isAdmin, QWidget* parent = nullptr);

    QList<ServerCard*> cards() const;
    PageIntro* intro() const { return intro_; }
    // What the refresh timer runs every 10 s.
    void onRefreshTick();
    // Starts a new load; the page shows the newest.
    void refresh();

private:
    QCoro::Task<void> load();
    void showResult();
    QCoro::Task<void> openDetail(Server server);
    QCoro::Task<void> deploy(Server server);
    QCoro::Task<void> addServer();
    QCoro::Task<void> remove(Server server);

    ApiClient* client_;
    bool isAdmin_;
    LoadSlot slot_;
    std::optional<QList<Server>> servers_; // the result shown: a list ...
    std::exception_ptr error_;             // ... or a failure
    QTimer* timer_;
    PageIntro* intro_;
    QStackedWidget* body_;
    QWidget* loading_;
    QWidget* message_ = nullptr;
    QScrollArea* scroll_;
    QWidget* grid_;
    ServerGridLayout* gridLayout_;
};
