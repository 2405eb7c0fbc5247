#pragma once
#include "theme/app_icons.h"

#include <QColor>
#include <QCoroTask>
#include <QString>
#include <QWidget>
#include <optional>

class ApiClient;
class ProgressSpinner;
class QListWidget;

// The "Events" tab of a container: its recent lifecycle events, newest first, each with an icon and
// colour by its action. Refresh (or Ctrl+R) loads them again.
class ContainerEventsScreen : public QWidget {
    Q_OBJECT

public:
    ContainerEventsScreen(ApiClient* client, QString serverId, QString containerId, QWidget* parent = nullptr);

    // The icon of an action, compared as a whole; an empty circle for others.
    static AppIcons::Ref iconFor(const QString& action);
    // Red for failures and unhealthy checks, green for starts and healthy checks, else none.
    static std::optional<QColor> colorFor(const QString& action);

    QListWidget* list() const { return list_; }
    bool loading() const { return loading_; }
    void reload();

private:
    QCoro::Task<void> load();

    ApiClient* client_;
    QString serverId_;
    QString containerId_;
    int generation_ = 0;
    bool loading_ = false;
    ProgressSpinner* spinner_;
    QListWidget* list_;
};
