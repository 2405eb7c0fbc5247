#pragma once
#include "models/server.h"

#include <QDateTime>
#include <QFrame>
#include <functional>

class ServerMenuButton;
class StatusPill;
class UsageMeter;

// One server in the list: name and status, host and platform, current usage, last report and a
// Deploy button. A click elsewhere on the card opens the server; administrators get the menu.
class ServerCard : public QFrame {
    Q_OBJECT

public:
    struct Actions {
        std::function<void()> open;
        std::function<void()> deploy;
        std::function<void()> remove; // administrators only; empty gives no menu
    };

    ServerCard(Server server, Actions actions, QDateTime now, QWidget* parent = nullptr);

    const Server& server() const { return server_; }
    StatusPill* pill() const { return pill_; }
    ServerMenuButton* menuButton() const { return menu_; }
    QList<UsageMeter*> meters() const;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    Server server_;
    Actions actions_;
    StatusPill* pill_;
    ServerMenuButton* menu_ = nullptr;
};
