#pragma once
#include "features/containers/container_filter_bar.h"
#include "features/containers/container_filter_options.h"
#include "features/containers/container_list_area.h"
#include "features/containers/container_list_header.h"
#include "features/containers/container_list_jobs.h"
#include "features/containers/container_selection.h"
#include "features/containers/container_table_model.h"
#include "features/containers/container_view.h"
#include "models/container.h"
#include "widgets/load_slot.h"
#include "widgets/press_guard.h"

#include <QCoroTask>
#include <QHash>
#include <QStringList>
#include <QWidget>
#include <exception>
#include <optional>

class ApiClient;
class AppBar;
class ContainerBulkBar;
class ContainerCardList;
class ContainerTable;
class NoticeBanner;
class PageIntro;
class QAbstractButton;
class QAction;
class QFrame;
class QLineEdit;
class QTimer;
class ScrollAwayPage;

// The Containers module: every container on every enrolled server in one searchable, filterable and
// groupable list, drawn as a table in wide list areas and as cards in narrow ones, with row actions,
// selection and bulk actions for administrators, and the way into each container's detail. The list
// reloads every 10 s unless a page lies over it or a bulk action runs.
class ContainerListScreen : public QWidget {
    Q_OBJECT

public:
    ContainerListScreen(ApiClient* client, bool isAdmin, QWidget* parent = nullptr);
    ~ContainerListScreen() override;

    // What the poll timer runs every 10 s; nothing while a load is still running.
    void onPollTick();
    // Whether a list, options or servers load is running.
    bool loading() const { return slot_.busy() || optionsLoading_ || regrouping_ > 0; }
    // A new list load (the page shows the newest); with `reloadOptions` also the options load.
    void refresh(bool reloadOptions = false);

    AppBar* appBar() const { return bar_.bar; }
    PageIntro* intro() const { return intro_; }
    NoticeBanner* notice() const { return notice_; }
    QLineEdit* searchField() const { return search_; }
    ContainerFilterBar* filterBar() const { return filterBar_; }
    ContainerTableModel* model() const { return model_; }
    ContainerTable* table() const { return table_; }
    ContainerCardList* cards() const { return cards_; }
    ContainerBulkBar* bulkBar() const { return bulkBar_; }
    ContainerListArea* body() const { return body_; }
    QWidget* message() const { return body_->message(); }
    const QStringList& selectedKeys() const { return selection_.order(); }
    bool selectionMode() const { return selectionMode_; }
    bool bulkRunning() const { return bulkRunning_; }
    const ContainerFilters& filters() const { return filters_; }
    QString groupBy() const { return groupBy_; }

    void toggleSelectionMode();
    void toggleSelected(const FleetContainer& container);

private slots:
    // "Create container": the create sheet is wired here; until it exists the call shows nothing.
    void openCreateContainer();

private:
    // A list reply is compared with the last, decoded, grouped and prepared for the model on the
    // thread pool; for an unfiltered list the options and counters come from the same decode.
    QCoro::Task<void> load();
    QCoro::Task<void> loadOptions();
    // Groups the answer shown again by the grouping chosen, on the thread pool, and draws it.
    QCoro::Task<void> regroup();
    // The rows' views and the counters judged again against the servers known now, off the UI thread.
    QCoro::Task<void> judgeViews();
    void applyFleet(DecodedContainerFleet fleet);
    void showBody();
    void showList();
    void updateHeader(const QList<int>& numbers);
    void updateChrome();
    void updateFilterBar();
    void applySelection();
    // Keeps the row of `container` in view above the bulk bar's room, which a tick has just taken.
    void keepInView(const FleetContainer& container);
    void setFilter(ContainerFilters::Field field, const std::optional<QString>& value);
    void setGroupBy(const QString& key);
    void clearFilters();
    // Empties the search field without sending a request.
    void emptySearch();
    bool hasActiveFilters() const;
    ContainerListFilter query() const;
    ContainerViewer viewer() const;
    void toggleAll(const QList<FleetContainer>& containers, bool value);
    void onRowAction(const FleetContainer& container, ContainerRowAction action);
    QCoro::Task<void> runRowAction(FleetContainer container, QString action);
    QCoro::Task<void> runBulkAction(QString action);
    QCoro::Task<void> openDetail(FleetContainer container, int initialTab);

    ApiClient* client_;
    bool isAdmin_;
    bool compact_ = false;

    // The list request and the answer shown.
    LoadSlot slot_;
    std::optional<QList<FleetContainer>> answer_;
    quint64 answerRevision_ = 0; // counts the answers taken in
    std::exception_ptr error_;
    bool answerDrawn_ = false; // the model holds answer_ as grouped now
    bool optionsLoading_ = false;
    // Digests of the last reply bodies: an equal body is not decoded again.
    QByteArray listDigest_;
    QByteArray fleetDigest_;
    // The answer prepared for the model off the UI thread, and the grouping it was prepared for.
    std::optional<ContainerTableModel::Prepared> prepared_;
    int regrouping_ = 0;    // regroupings running on the thread pool
    int stalePrepared_ = 0; // answers prepared again in a row because the rows changed under them
    QString preparedGroupBy_;

    // Search, filters and grouping.
    ContainerFilters filters_;
    QString groupBy_ = QStringLiteral("none");
    bool filtersOpen_ = false;
    ContainerFilterOptions options_ = ContainerFilterOptions::defaults();

    // Selection and bulk actions.
    bool selectionMode_ = false;
    ContainerSelection selection_;
    bool bulkRunning_ = false;
    // A row's action buttons, painted by the cards and the table, take one press per request.
    PressGate rowPresses_;

    // The unfiltered fleet (the list answer itself when nothing filters it) and the servers, for the
    // counters, the notice and the connection test.
    QList<FleetContainer> allContainers_;
    QList<int> headerNumbers_;
    QHash<QString, Server> serversById_;
    // Counts the server lists taken in: a row view judged before the latest one is judged again.
    int serversRevision_ = 0;

    QTimer* poll_;
    QTimer* debounce_;
    ContainerListBar bar_;
    QAbstractButton* fab_ = nullptr;
    PageIntro* intro_;
    NoticeBanner* notice_ = nullptr;
    QWidget* noticeSlot_;
    QLineEdit* search_;
    QAction* clearSearch_;
    ContainerFilterBar* filterBar_;
    QWidget* listBox_;
    ContainerListArea* body_;
    ContainerTableModel* model_;
    ContainerTable* table_;
    ContainerCardList* cards_;
    QFrame* bulkSlot_;
    ContainerBulkBar* bulkBar_;
    ScrollAwayPage* page_;
};
