#pragma once
#include "models/server.h"

#include <QWidget>

class ApiClient;
class ContainerTerminalScreen;

// A shell on the host of a server, opened from the status bar onto the module navigator.
class HostTerminalPage : public QWidget {
    Q_OBJECT

public:
    HostTerminalPage(ApiClient* client, const Server& server, QWidget* parent = nullptr);

    ContainerTerminalScreen* terminal() const { return terminal_; }

private:
    ContainerTerminalScreen* terminal_;
};
