#pragma once
#include <QCoroTask>
#include <QString>

class ApiClient;
class QWidget;

// Asks whether to remove the server and removes it: true when it was removed. Cancelling, dismissing
// or losing `context` (the calling page) sends nothing; a failure is shown as a snack bar over
// `context` and gives false. Success shows nothing: the caller reports it.
QCoro::Task<bool> confirmAndRemoveServer(QWidget* context, ApiClient* client, QString serverId, QString serverName);
