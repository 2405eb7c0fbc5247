#include "features/containers/container_list_screen.h"

#include "api/containers_api.h"
#include "api/decode_off_thread.h"
#include "api/run_detached.h"
#include "api/servers_api.h"
#include "features/containers/container_bulk_bar.h"
#include "features/containers/container_card_list.h"
#include "features/containers/container_detail_screen.h"
#include "features/containers/container_list_area.h"
#include "features/containers/container_list_header.h"
#include "features/containers/container_list_jobs.h"
#include "features/containers/container_row_actions.h"
#include "features/containers/container_table.h"
#include "features/containers/container_table_model.h"
#include "features/containers/container_tree_view.h"
#include "features/containers/create_container_sheet.h"
#include "theme/app_icons.h"
#include "theme/app_text.h"
#include "theme/app_theme.h"
#include "widgets/app_bar.h"
#include "widgets/ellipsis_label.h"
#include "widgets/floating_action_button.h"
#include "widgets/formatting.h"
#include "widgets/page_cover.h"
#include "widgets/page_intro.h"
#include "widgets/page_navigator.h"
#include "widgets/primary_action.h"
#include "widgets/scroll_away_page.h"
#include "widgets/snack_bar.h"
#include "widgets/width_watcher.h"

#include <QAction>
#include <QCoroFuture>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

ContainerListScreen::ContainerListScreen(ApiClient* client, bool isAdmin, QWidget* parent)
    : QWidget(parent)
    , client_(client)
    , isAdmin_(isAdmin)
{
    const ColorScheme& c = AppTheme::current().colors;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    const PrimaryAction create(
        QStringLiteral("Create container"), AppIcons::Ref("add"), [this] { openCreateContainer(); });
    bar_ = makeContainerListBar(this, isAdmin_, create);
    connect(bar_.refresh, &QToolButton::clicked, this, [this] { refresh(true); });
    if (bar_.select)
        connect(bar_.select, &QPushButton::clicked, this, &ContainerListScreen::toggleSelectionMode);
    layout->addWidget(bar_.bar);
    auto* shortcut = new QShortcut(QKeySequence::Refresh, this);
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    connect(shortcut, &QShortcut::activated, this, [this] {
        if (!selectionMode_)
            refresh(true);
    });

    intro_ = new PageIntro(QStringLiteral("Every container across your servers. Search and filter, or select several "
                                          "to act on them together."),
        {}, nullptr, this);
    // The intro, counters, banner, search and filters scroll away with the list.
    page_ = new ScrollAwayPage(this);
    ScrollAwayPage* page = page_;
    page->headerLayout()->addWidget(intro_);

    const ContainerListHeaderArea area = makeContainerListHeaderArea(page->header());
    noticeSlot_ = area.noticeSlot;
    search_ = area.search;
    clearSearch_ = area.clearSearch;
    filterBar_ = area.filterBar;
    page->headerLayout()->addWidget(area.widget);

    listBox_ = new QWidget(page);
    auto* listLayout = new QVBoxLayout(listBox_);
    listLayout->setContentsMargins(16, 4, 16, 0);
    model_ = new ContainerTableModel(this);
    model_->setReadOnly(!isAdmin_);
    body_ = new ContainerListArea(model_, listBox_);
    table_ = body_->table();
    cards_ = body_->cards();
    listLayout->addWidget(body_);
    page->setBody(listBox_);
    page->follow(table_->view());
    page->follow(cards_->view());
    layout->addWidget(page, 1);

    // In selection mode the bulk bar's room is kept at the bottom from the start, empty until a container
    // is chosen: the bar that then shows takes no row from under the pointer.
    bulkSlot_ = new QFrame(this);
    bulkSlot_->setObjectName(QStringLiteral("bulkSlot"));
    AppTheme::setRole(bulkSlot_, "surfaceLow");
    auto* slotLayout = new QVBoxLayout(bulkSlot_);
    slotLayout->setContentsMargins(0, 0, 0, 0);
    bulkBar_ = new ContainerBulkBar(bulkSlot_);
    QSizePolicy keep = bulkBar_->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    bulkBar_->setSizePolicy(keep);
    bulkBar_->hide();
    slotLayout->addWidget(bulkBar_);
    bulkSlot_->hide();
    layout->addWidget(bulkSlot_);

    if (isAdmin_) {
        fab_ = new FloatingActionButton(
            AppIcons::icon(AppIcons::Ref("add"), c.onPrimary), QStringLiteral("Create container"), this);
        connect(fab_, &QAbstractButton::clicked, this, &ContainerListScreen::openCreateContainer);
    }

    // Search: a pause of 300 ms sends one request.
    debounce_ = new QTimer(this);
    debounce_->setSingleShot(true);
    debounce_->setInterval(300);
    connect(debounce_, &QTimer::timeout, this, [this] { refresh(); });
    connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) {
        clearSearch_->setVisible(!text.isEmpty());
        updateFilterBar();
        debounce_->start();
    });
    connect(clearSearch_, &QAction::triggered, this, [this] {
        emptySearch();
        updateFilterBar();
        refresh();
    });
    connect(filterBar_, &ContainerFilterBar::filterChosen, this, &ContainerListScreen::setFilter);
    connect(filterBar_, &ContainerFilterBar::groupByChosen, this, &ContainerListScreen::setGroupBy);
    connect(filterBar_, &ContainerFilterBar::clearRequested, this, &ContainerListScreen::clearFilters);
    connect(filterBar_, &ContainerFilterBar::toggleRequested, this, [this] {
        filtersOpen_ = !filtersOpen_;
        updateFilterBar();
    });

    // The table's and the cards' gestures.
    connect(table_, &ContainerTable::toggled, this, [this](const FleetContainer& container) {
        const bool entering = !selectionMode_;
        toggleSelected(container);
        selectionMode_ = !selection_.isEmpty();
        applySelection();
        if (entering && selectionMode_)
            keepInView(container);
    });
    connect(table_, &ContainerTable::toggledAll, this, &ContainerListScreen::toggleAll);
    connect(table_, &ContainerTable::opened, this,
        [this](const FleetContainer& container) { runDetached(openDetail(container, 0)); });
    connect(table_, &ContainerTable::actionRequested, this, &ContainerListScreen::onRowAction);
    connect(cards_, &ContainerCardList::tapped, this, [this](const FleetContainer& container) {
        if (selectionMode_)
            toggleSelected(container);
        else
            runDetached(openDetail(container, 0));
    });
    connect(cards_, &ContainerCardList::longPressed, this, [this](const FleetContainer& container) {
        if (!isAdmin_)
            return;
        const bool entering = !selectionMode_;
        if (entering) {
            selectionMode_ = true;
            applySelection();
        }
        toggleSelected(container);
        if (entering)
            keepInView(container);
    });
    connect(cards_, &ContainerCardList::actionRequested, this,
        [this](
            const FleetContainer& container, const QString& action) { runDetached(runRowAction(container, action)); });
    connect(bulkBar_, &ContainerBulkBar::actionRequested, this,
        [this](const QString& action) { runDetached(runBulkAction(action)); });

    new WidthWatcher(this, [this](bool compact) {
        compact_ = compact;
        updateChrome();
        updateFilterBar();
    });

    poll_ = new QTimer(this);
    poll_->setInterval(10000);
    connect(poll_, &QTimer::timeout, this, &ContainerListScreen::onPollTick);
    poll_->start();

    updateChrome();
    updateFilterBar();
    refresh(true);
}

ContainerListScreen::~ContainerListScreen()
{
    // The fleet's records, freed on the thread that decoded them rather than while the page closes.
    releaseOffThread(std::move(answer_), fleetThread());
    releaseOffThread(std::move(allContainers_), fleetThread());
}

void ContainerListScreen::onPollTick()
{
    // A page pushed over the module pauses the poll, as does a running bulk action; a module that
    // is merely not the selected one keeps polling. A tick never piles a load on a running one.
    if (bulkRunning_ || isCoveredByPage(this) || loading())
        return;
    refresh(true);
}

void ContainerListScreen::refresh(bool reloadOptions)
{
    runDetached(load());
    if (reloadOptions && !optionsLoading_)
        runDetached(loadOptions());
}

ContainerListFilter ContainerListScreen::query() const
{
    return containerListQuery(search_->text(), filters_);
}

ContainerViewer ContainerListScreen::viewer() const
{
    return ContainerViewer(serversById_, QDateTime::currentDateTimeUtc());
}

QCoro::Task<void> ContainerListScreen::load()
{
    QPointer<ContainerListScreen> guard(this);
    const LoadSlot::Ticket ticket = slot_.start();
    showBody();
    // Unfiltered, the list is the whole fleet: its one decoding also gives the options and counters.
    const bool wholeFleet = !hasActiveFilters();
    // The answer's views are judged against the servers known when its decoding starts.
    int servers = serversRevision_;
    try {
        HttpReply reply = co_await client_->fetchContainerList(query());
        if (!guard)
            co_return;
        // A newer load replaced this one: its answer is never drawn, nor decoded.
        if (!slot_.isCurrent(ticket)) {
            slot_.finish(ticket);
            co_return;
        }
        const QString key = groupBy_;
        servers = serversRevision_;
        // The last body's digest, to skip decoding an answer equal to the one shown.
        const QByteArray last = answer_ && !error_ ? listDigest_ : QByteArray();
        auto job = runOffThread(
            containerListJob(std::move(reply), wholeFleet, last, key, viewer(), model_->snapshot()), fleetThread());
        DecodedContainerList decoded = co_await std::move(job);
        if (!guard)
            co_return;
        // An answer equal to the one shown changes nothing: it was not decoded, the model is not touched.
        if (slot_.finish(ticket) && !decoded.same) {
            listDigest_ = decoded.digest;
            releaseOffThread(std::exchange(answer_, std::move(decoded.list)), fleetThread());
            ++answerRevision_;
            prepared_ = std::move(decoded.prepared);
            preparedGroupBy_ = key;
            error_ = nullptr;
            answerDrawn_ = false;
            if (decoded.fleet)
                applyFleet(std::move(*decoded.fleet));
        }
        // An answer a newer load replaced (typing in the search) holds a fleet's records: they are freed
        // where they were decoded, as is whatever the lines above left of this one.
        releaseOffThread(std::move(decoded), fleetThread());
    } catch (...) {
        if (!guard)
            co_return;
        if (slot_.finish(ticket)) {
            error_ = std::current_exception();
            answerDrawn_ = false;
        }
    }
    showBody();
    // A server list that arrived while the answer was decoded judges its rows and counters again.
    if (servers != serversRevision_)
        runDetached(judgeViews());
}

QCoro::Task<void> ContainerListScreen::judgeViews()
{
    QPointer<ContainerListScreen> guard(this);
    // Every row's view and the counters are judged again on the thread pool. The counters come from the
    // whole fleet and apply at once; rows that changed meanwhile (an answer applied while typing a
    // search) are judged again from them, and a page whose rows keep changing leaves the rest to its
    // next poll rather than judging twenty thousand rows here.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const QByteArray fleet = fleetDigest_;
        auto job = runOffThread(containerJudgeJob(viewer(), model_->snapshot(), allContainers_), fleetThread());
        JudgedContainerViews judged = co_await std::move(job);
        if (!guard)
            co_return;
        // A fleet answer applied meanwhile brought its own counters.
        if (fleet == fleetDigest_)
            updateHeader(judged.numbers);
        if (judged.revision == model_->revision()) {
            model_->apply(std::move(judged.prepared));
            co_return;
        }
        // Views judged against rows shown before hold a fleet's rows: freed on the fleet thread.
        releaseOffThread(std::move(judged), fleetThread());
    }
}

void ContainerListScreen::applyFleet(DecodedContainerFleet fleet)
{
    fleetDigest_ = fleet.digest;
    releaseOffThread(std::exchange(allContainers_, std::move(fleet.list)), fleetThread());
    if (!(fleet.options == options_)) {
        options_ = std::move(fleet.options);
        updateFilterBar();
    }
    updateHeader(fleet.numbers);
    releaseOffThread(std::move(fleet), fleetThread()); // options unchanged: thousands of texts
}

QCoro::Task<void> ContainerListScreen::loadOptions()
{
    QPointer<ContainerListScreen> guard(this);
    optionsLoading_ = true;
    // With a filter the list is not the fleet: the options and counters need the unfiltered list.
    if (hasActiveFilters()) {
        try {
            HttpReply reply = co_await client_->fetchContainerList({});
            if (!guard)
                co_return;
            auto job = runOffThread(containerFleetJob(std::move(reply), fleetDigest_, viewer()), fleetThread());
            DecodedContainerFleet fleet = co_await std::move(job);
            if (!guard)
                co_return;
            if (!fleet.same)
                applyFleet(std::move(fleet));
        } catch (...) {
            // The previous options and counters stay.
        }
        if (!guard)
            co_return;
    }
    try {
        const QList<Server> servers = co_await client_->listServers();
        if (!guard)
            co_return;
        QHash<QString, Server> byId;
        for (const Server& s : servers)
            byId.insert(s.id, s);
        serversById_ = std::move(byId);
        ++serversRevision_;
        // Connections age with time even when the servers list reads the same.
        QCoro::Task<void> judged = judgeViews();
        co_await std::move(judged);
    } catch (...) {
        // Until a server list arrives every container counts as connected.
    }
    if (guard)
        optionsLoading_ = false;
}

void ContainerListScreen::updateHeader(const QList<int>& numbers)
{
    // A poll that changes no number leaves the header as it is.
    if (numbers == headerNumbers_)
        return;
    headerNumbers_ = numbers;
    showContainerCounters(numbers, intro_, noticeSlot_, notice_);
}

void ContainerListScreen::showBody()
{
    if (!answer_ && !error_) {
        if (slot_.busy())
            body_->showLoading();
        return;
    }
    if (error_) {
        body_->showError(
            error_, [this] { refresh(true); }, !slot_.busy());
        return;
    }
    if (answer_->isEmpty()) {
        std::function<void()> onCreate;
        if (isAdmin_)
            onCreate = [this] { openCreateContainer(); };
        body_->showEmpty(
            hasActiveFilters(), [this] { clearFilters(); }, onCreate);
        return;
    }
    showList();
}

void ContainerListScreen::showList()
{
    if (!answerDrawn_) {
        // Only an answer or a grouping that changed reaches the model; an equal answer stops above.
        // An answer prepared against rows that changed since (views judged meanwhile) is prepared again
        // on the thread pool, so the model never compares every row here; the stale one is freed there.
        const bool usable = prepared_ && preparedGroupBy_ == groupBy_;
        if (usable && prepared_->revision != model_->revision() && stalePrepared_ < 3) {
            ++stalePrepared_;
            releaseOffThread(std::exchange(prepared_, std::nullopt), fleetThread());
            runDetached(regroup());
        } else if (usable) {
            model_->apply(std::move(*std::exchange(prepared_, std::nullopt)));
            stalePrepared_ = 0;
            answerDrawn_ = true;
        } else if (!regrouping_) {
            // Drawn here only when no grouping is on its way from the thread pool.
            model_->setGroups(groupContainers(*answer_, groupBy_), viewer());
            releaseOffThread(std::exchange(prepared_, std::nullopt), fleetThread());
            stalePrepared_ = 0;
            answerDrawn_ = true;
        }
    }
    body_->showRows();
}

bool ContainerListScreen::hasActiveFilters() const
{
    return filters_.activeCount() > 0 || !search_->text().trimmed().isEmpty();
}

void ContainerListScreen::updateFilterBar()
{
    filterBar_->show(options_, filters_, groupBy_, hasActiveFilters(), compact_, filtersOpen_);
}

void ContainerListScreen::setFilter(ContainerFilters::Field field, const std::optional<QString>& value)
{
    filters_[field] = value;
    updateFilterBar();
    refresh();
}

void ContainerListScreen::setGroupBy(const QString& key)
{
    if (key == groupBy_)
        return;
    groupBy_ = key;
    updateFilterBar();
    // Grouping is drawn here; it never sends a request.
    if (answer_ && !answer_->isEmpty() && !error_)
        runDetached(regroup());
}

QCoro::Task<void> ContainerListScreen::regroup()
{
    QPointer<ContainerListScreen> guard(this);
    const QString key = groupBy_;
    const quint64 answer = answerRevision_;
    ++regrouping_;
    try {
        auto job = runOffThread(containerRegroupJob(*answer_, key, viewer(), model_->snapshot()), fleetThread());
        ContainerTableModel::Prepared prepared = co_await std::move(job);
        if (!guard)
            co_return;
        --regrouping_;
        // A newer grouping is drawn by its own regrouping; a newer answer not drawn yet because this
        // regrouping ran is grouped again here. Rows not drawn are freed on the fleet thread.
        if (key != groupBy_ || error_ || answer != answerRevision_) {
            releaseOffThread(std::move(prepared), fleetThread());
            if (key == groupBy_ && !error_ && !answerDrawn_ && !regrouping_)
                runDetached(regroup());
            co_return;
        }
        prepared_ = std::move(prepared);
        preparedGroupBy_ = key;
        answerDrawn_ = false;
        showList();
    } catch (...) {
        // Only running out of memory fails a grouping; the rows shown stay.
        if (guard)
            --regrouping_;
    }
}

void ContainerListScreen::emptySearch()
{
    debounce_->stop();
    {
        QSignalBlocker block(search_);
        search_->clear();
    }
    clearSearch_->setVisible(false);
}

void ContainerListScreen::clearFilters()
{
    emptySearch();
    filters_ = {};
    updateFilterBar();
    refresh();
}

void ContainerListScreen::updateChrome()
{
    const int n = int(selection_.order().size());
    showContainerListBar(bar_, selectionMode_, n);
    // The cards run on under the floating button; at the end of the list they scroll clear of it.
    if (fab_)
        fab_->setVisible(compact_ && !selectionMode_);
    bulkSlot_->setVisible(selectionMode_);
    bulkBar_->setVisible(selectionMode_ && n > 0);
    bulkBar_->setBusy(bulkRunning_);
}

void ContainerListScreen::keepInView(const FleetContainer& container)
{
    // The bulk bar's room was taken from the bottom of the list just now: a row chosen there is kept in
    // view, by the header giving way first.
    layout()->activate();
    ContainerTreeView* view = body_->currentWidget() == cards_ ? cards_->view() : table_->view();
    const QModelIndex index = model_->containerIndex(selectionKey(container));
    if (!index.isValid())
        return;
    const int below = view->visualRect(index).bottom() + 1 - view->viewport()->height();
    if (below <= 0)
        return;
    const int fromHeader = std::min(below, page_->headerHeight() - page_->offset());
    page_->setOffset(page_->offset() + fromHeader);
    if (below > fromHeader)
        view->verticalScrollBar()->setValue(view->verticalScrollBar()->value() + below - fromHeader);
}

void ContainerListScreen::applySelection()
{
    model_->setSelectedKeys(selection_.keys());
    cards_->setSelectionMode(selectionMode_);
    updateChrome();
}

void ContainerListScreen::toggleSelectionMode()
{
    selectionMode_ = !selectionMode_;
    if (!selectionMode_)
        selection_.clear();
    applySelection();
}

void ContainerListScreen::toggleSelected(const FleetContainer& container)
{
    selection_.toggle(container);
    applySelection();
}

void ContainerListScreen::toggleAll(const QList<FleetContainer>& containers, bool value)
{
    selection_.setAll(containers, value);
    selectionMode_ = !selection_.isEmpty();
    applySelection();
}

void ContainerListScreen::onRowAction(const FleetContainer& container, ContainerRowAction action)
{
    switch (action) {
    case ContainerRowAction::Details:
        runDetached(openDetail(container, 0));
        return;
    case ContainerRowAction::Logs:
        runDetached(openDetail(container, 2));
        return;
    case ContainerRowAction::Terminal:
        runDetached(openDetail(container, 3));
        return;
    default:
        runDetached(runRowAction(container, actionWord(action)));
    }
}

QCoro::Task<void> ContainerListScreen::runRowAction(FleetContainer container, QString action)
{
    const QString key = selectionKey(container);
    if (!rowPresses_.pass(key))
        co_return;
    const PressHold hold = rowPresses_.hold(key);
    QPointer<ContainerListScreen> guard(this);
    QCoro::Task<bool> run = runContainerRowAction(this, client_, std::move(container), std::move(action));
    if (co_await std::move(run) && guard)
        refresh(true);
}

QCoro::Task<void> ContainerListScreen::runBulkAction(QString action)
{
    QPointer<ContainerListScreen> guard(this);
    // Selected containers that the shown answer does not hold (filtered out or gone) are skipped and stay selected.
    const QList<BulkActionTarget> targets
        = answer_ ? bulkActionTargets(*answer_, selection_.order()) : QList<BulkActionTarget>();
    if (targets.isEmpty() || bulkRunning_)
        co_return;
    QCoro::Task<bool> run = runContainerBulkAction(this, client_, targets, std::move(action), [this] {
        bulkRunning_ = true;
        updateChrome();
    });
    const bool done = co_await std::move(run);
    if (!guard || !bulkRunning_)
        co_return;
    if (done) {
        selectionMode_ = false;
        selection_.clear();
        applySelection();
        refresh(true);
    }
    bulkRunning_ = false;
    updateChrome();
}

QCoro::Task<void> ContainerListScreen::openDetail(FleetContainer container, int initialTab)
{
    QPointer<ContainerListScreen> guard(this);
    PageNavigator* navigator = PageNavigator::of(this);
    if (!navigator)
        co_return;
    const QVariant changed = co_await navigator->push(new ContainerDetailScreen(
        client_, container.serverId, container.serverName, container.container, isAdmin_, initialTab));
    if (!guard || changed.typeId() != QMetaType::Bool || !changed.toBool())
        co_return;
    refresh(true);
}

void ContainerListScreen::openCreateContainer()
{
    runDetached([](QPointer<ContainerListScreen> self, ApiClient* client) -> QCoro::Task<void> {
        // Made before the await: GCC 12 mishandles temporaries inside an awaited expression.
        QCoro::Task<std::optional<QString>> sheet = showCreateContainerDialog(self.data(), client);
        const std::optional<QString> created = co_await std::move(sheet);
        if (self && created)
            self->refresh(true);
    }(this, client_));
}
