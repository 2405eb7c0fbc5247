#pragma once
#include "features/servers/server_card_delegate.h"
#include "models/server.h"
#include "widgets/load_slot.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <array>
#include <exception>

class ApiClient;
class PageIntro;
class QStackedWidget;
class QTimer;
class ServerGridView;
class ServerListModel;
class ServerMenuButton;

// The Servers module: every enrolled server as a card in a grid, with counters; opens a server's
// detail, deploys to a server, adds a server and (administrators) removes a disconnected one. The
// list reloads every 10 s unless a page lies over it; an answer is applied to the shown cards as a
// difference, so an unchanged fleet changes nothing on screen.
class ServerListScreen : public QWidget {
    Q_OBJECT

public:
    ServerListScreen(ApiClient* client, bool isAdmin, QWidget* parent = nullptr);

    ServerListModel* model() const { return model_; }
    ServerGridView* grid() const { return grid_; }
    PageIntro* intro() const { return intro_; }
    // The menu of the card whose menu button was last used (null before).
    ServerMenuButton* cardMenu() const;
    // Whether a load is running.
    bool loading() const { return slot_.busy(); }
    // What the refresh timer runs every 10 s: a load, unless one is still running.
    void onRefreshTick();
    // Starts a new load that replaces any running one; the page shows the newest.
    void refresh();

private:
    QCoro::Task<void> load();
    void showResult();
    void activate(const QModelIndex& index, CardPart part);
    void openMenu(const QModelIndex& index);
    QCoro::Task<void> openDetail(Server server);
    QCoro::Task<void> deploy(Server server);
    QCoro::Task<void> addServer();
    QCoro::Task<void> remove(Server server);

    ApiClient* client_;
    bool isAdmin_;
    LoadSlot slot_;
    bool hasList_ = false;     // the result shown: a list (in model_) ...
    std::exception_ptr error_; // ... or a failure
    std::array<int, 3> counters_{-1, -1, -1};
    QTimer* timer_;
    PageIntro* intro_;
    QStackedWidget* body_;
    QWidget* loading_;
    QWidget* message_ = nullptr;
    ServerListModel* model_;
    ServerGridView* grid_;
    QPointer<ServerMenuButton> cardMenu_;
};
