#pragma once
#include "api/http_reply.h"
#include "features/servers/server_list_model.h"

#include <QCoroTask>

class ApiClient;

// The server list as rows for ServerListModel: the reply is fetched on the UI thread, then decoded
// and turned into card views on the global thread pool, so a large fleet never stalls the window.
// Rows equal to those in `shown` (the model's) come back as those rows. Fails like ApiClient::listServers.
QCoro::Task<QList<ServerRowPtr>> loadServerRows(ApiClient* client, QList<ServerRowPtr> shown = {});

// The decoding step alone (any thread): the reply's servers as rows at `now`.
QList<ServerRow> decodeServerRows(const HttpReply& reply, const QDateTime& now);
