#pragma once
#include "api/http_reply.h"
#include "features/servers/server_list_model.h"

#include <QCoroTask>

class ApiClient;

// The server list as rows for ServerListModel: the reply is fetched on the UI thread, then decoded
// and turned into card views on the global thread pool, so a large fleet never stalls the window.
// Fails like ApiClient::listServers.
QCoro::Task<QList<ServerRow>> loadServerRows(ApiClient* client);

// The decoding step alone (any thread): the reply's servers as rows at `now`.
QList<ServerRow> decodeServerRows(const HttpReply& reply, const QDateTime& now);
