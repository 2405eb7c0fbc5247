#pragma once
#include "models/compose.h"

#include <QCoroTask>

class ApiClient;
class QWidget;

// Deploys a Compose file: picks a server, runs the set-up and the preview, creates the deployment
// through the maintenance-window gate and opens its status page. Every failure ends in a snack bar;
// after each step the flow stops silently once `context` is gone.
QCoro::Task<void> deployComposeFile(QWidget* context, ApiClient* client, ComposeFile file, bool manage);
