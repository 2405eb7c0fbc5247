#pragma once
#include "models/database.h"
#include "widgets/load_slot.h"

#include <QCoroTask>
#include <QList>
#include <QWidget>
#include <exception>
#include <optional>

class ApiClient;
class EngineCardDelegate;
class EngineFilterModel;
class EngineGridView;
class EngineListModel;
class InstanceListModel;
class PageIntro;
class QButtonGroup;
class QLineEdit;
class QListView;
class QStackedWidget;
class QTabWidget;
class QTimer;
class QToolButton;
class QVBoxLayout;

// The Databases module: the engine catalogue ("Marketplace"), searchable and filtered by category, from
// which administrators open the creation wizard; and "My databases", the managed instances, re-listed
// every 10 s while that tab is the current one (also while another module is on screen).
class DatabaseMarketplaceScreen : public QWidget {
    Q_OBJECT

public:
    DatabaseMarketplaceScreen(ApiClient* client, bool isAdmin, QWidget* parent = nullptr);

    QTabWidget* tabs() const { return tabs_; }
    QTimer* refreshTimer() const { return timer_; }
    EngineListModel* engineModel() const { return engines_; }
    EngineFilterModel* engineFilter() const { return filter_; }
    EngineGridView* engineGrid() const { return grid_; }
    InstanceListModel* instanceModel() const { return instances_; }
    QListView* instanceList() const { return list_; }
    PageIntro* instancesIntro() const { return instancesIntro_; }
    QLineEdit* searchField() const { return search_; }

    // Starts a new re-list of the instances; the tab follows the newest.
    void refreshDatabases();

private:
    QCoro::Task<void> loadEngines();
    QCoro::Task<void> loadDatabases();
    QCoro::Task<void> openWizard(DatabaseEngine engine);
    QCoro::Task<void> openDetail(QString id);
    void showCatalog();
    void showInstances();
    void rebuildChips();
    void setMessage(QStackedWidget* stack, QWidget*& slot, QWidget* message);

    ApiClient* client_;
    bool isAdmin_;
    QTabWidget* tabs_;
    QTimer* timer_;
    QToolButton* refresh_;

    // Marketplace
    LoadSlot enginesSlot_{LoadWinner::NewestStarted};
    std::exception_ptr enginesError_;
    bool enginesLoaded_ = false;
    EngineListModel* engines_;
    EngineFilterModel* filter_;
    EngineCardDelegate* cardDelegate_;
    QStackedWidget* catalogStack_;
    QWidget* catalogLoading_;
    QWidget* catalogMessage_ = nullptr;
    QWidget* catalogPage_;
    QLineEdit* search_;
    QWidget* chipBox_;
    QButtonGroup* chips_;
    QStackedWidget* gridStack_;
    EngineGridView* grid_;
    QWidget* noMatch_;

    // My databases
    LoadSlot databasesSlot_{LoadWinner::NewestStarted};
    std::optional<QList<DatabaseInstance>> databases_;
    std::exception_ptr databasesError_;
    InstanceListModel* instances_;
    QStackedWidget* instancesStack_;
    QWidget* instancesLoading_;
    QWidget* instancesMessage_ = nullptr;
    QWidget* instancesPage_;
    PageIntro* instancesIntro_;
    QListView* list_;
};
