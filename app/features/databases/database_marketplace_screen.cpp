/*
 * Builds the Databases screen with two tabs: a Marketplace catalogue of engines narrowed by search
 * text and category chips, and a My databases list of the user's instances. Each tab is a stacked
 * widget that switches between a spinner page, its content page and one replaceable message (error
 * or empty state) that setMessage keeps in a slot. loadEngines and loadDatabases go through
 * runLoad, each with its own slot; showCatalog and showInstances read that slot's busy state and
 * the stored error to pick the visible page. A 10-second timer, a refresh button and the Refresh
 * shortcut re-list instances only while the second tab is current. Opening an engine, for admins
 * only, pushes the wizard and then the new instance's detail page.
 */
#include "features/databases/database_marketplace_screen.h"

#include "api/databases_api.h"
#include "api/run_detached.h"
#include "features/databases/database_detail_screen.h"
#include "features/databases/database_list_models.h"
#include "features/databases/database_widgets.h"
#include "features/databases/database_wizard_screen.h"
#include "theme/app_icons.h"
#include "theme/app_text.h"
#include "theme/app_theme.h"
#include "widgets/app_bar.h"
#include "widgets/flow_layout.h"
#include "widgets/page_intro.h"
#include "widgets/page_navigator.h"
#include "widgets/plain_text.h"
#include "widgets/progress_spinner.h"
#include "widgets/scroll_away_page.h"
#include "widgets/state_message.h"
#include "widgets/summary_stat.h"
#include "widgets/tab_widget.h"

#include <QButtonGroup>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace database_marketplace_screen {
namespace {

// A centred 36-pixel spinner that serves as the loading page of both stacks.
QWidget* spinnerPage(QWidget* parent)
{
    auto* page = new QWidget(parent);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(new ProgressSpinner(36, page), 0, Qt::AlignCenter);
    return page;
}

} // namespace
} // namespace database_marketplace_screen

DatabaseMarketplaceScreen::DatabaseMarketplaceScreen(ApiClient* client, bool isAdmin, QWidget* parent)
    : QWidget(parent)
    , client_(client)
    , isAdmin_(isAdmin)
{
    using namespace database_marketplace_screen;
    // The theme's colours are read once here; the icons built from them keep those colours.
    const ColorScheme& c = AppTheme::current().colors;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* bar = new AppBar(this, QStringLiteral("Databases"));
    // The desktop stand-in for pulling "My databases" down.
    refresh_ = new QToolButton(bar);
    refresh_->setObjectName(QStringLiteral("refreshDatabases"));
    refresh_->setIcon(AppIcons::icon(AppIcons::Ref("refresh"), c.onSurfaceVariant));
    refresh_->setIconSize(QSize(24, 24));
    refresh_->setToolTip(QStringLiteral("Refresh"));
    // Hidden at first because the Marketplace tab, added first, is current; the currentChanged
    // handler below shows the button only on tab 1.
    refresh_->hide();
    connect(refresh_, &QToolButton::clicked, this, &DatabaseMarketplaceScreen::refreshDatabases);
    bar->addTrailing(refresh_);
    layout->addWidget(bar);
    auto* shortcut = new QShortcut(QKeySequence::Refresh, this);
    // The shortcut fires only while focus is inside this screen, and only re-lists when My
    // databases is the current tab.
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    connect(shortcut, &QShortcut::activated, this, [this] {
        if (tabs_->currentIndex() == 1)
            refreshDatabases();
    });

    tabs_ = new TabWidget(this);
    tabs_->setObjectName(QStringLiteral("databaseTabs"));
    tabs_->setDocumentMode(true);
    layout->addWidget(tabs_, 1);

    // ---- Marketplace
    catalogStack_ = new QStackedWidget(tabs_);
    // Added first, so the spinner is the stack's current page until showCatalog switches it.
    catalogLoading_ = spinnerPage(catalogStack_);
    catalogStack_->addWidget(catalogLoading_);
    catalogPage_ = new QWidget(catalogStack_);
    auto* catalog = new QVBoxLayout(catalogPage_);
    catalog->setContentsMargins(0, 0, 0, 0);
    catalog->setSpacing(0);
    // The intro, the search and the categories scroll away with the grid.
    auto* catalogPage = new ScrollAwayPage(catalogPage_);
    catalog->addWidget(catalogPage, 1);
    catalogPage->headerLayout()->addWidget(new PageIntro(
        QStringLiteral("Curated, production-ready database templates: persistent storage, health checks, resource "
                       "limits, loopback-only ports by default, and generated credentials kept in the encrypted "
                       "vault."),
        {}, nullptr, catalogPage_));
    auto* controls = new QVBoxLayout;
    controls->setContentsMargins(16, 12, 16, 8);
    controls->setSpacing(12);
    search_ = new QLineEdit(catalogPage_);
    search_->setObjectName(QStringLiteral("Search databases"));
    search_->setPlaceholderText(QStringLiteral("Search databases"));
    search_->setClearButtonEnabled(true);
    search_->addAction(AppIcons::icon(AppIcons::Ref("search"), c.onSurfaceVariant), QLineEdit::LeadingPosition);
    search_->setMaximumWidth(480);
    controls->addWidget(search_);
    chipBox_ = new QWidget(catalogPage_);
    // The flow layout is installed on chipBox_ by its constructor; rebuildChips gets it back
    // through chipBox_->layout().
    new FlowLayout(chipBox_, 8, 8);
    chips_ = new QButtonGroup(this);
    // With an exclusive group, checking one chip unchecks the others, so exactly one category
    // stays selected.
    chips_->setExclusive(true);
    controls->addWidget(chipBox_);
    catalogPage->headerLayout()->addLayout(controls);

    engines_ = new EngineListModel(this);
    filter_ = new EngineFilterModel(this);
    filter_->setSourceModel(engines_);
    cardDelegate_ = new EngineCardDelegate(engines_, this);
    // Only admins get cards that light up, the pointing cursor and the open handlers, so for other
    // users the catalogue is view-only.
    cardDelegate_->setInteractive(isAdmin_);
    // The grid's cards stand 6 pixels inside the grid (half the gap between two cards): 10 more on the
    // left puts them under the intro, the search and the chips. The margins are a box's: a stacked
    // widget's own give way to its frame's.
    auto* gridBox = new QWidget(catalogPage_);
    auto* gridBoxLayout = new QVBoxLayout(gridBox);
    gridBoxLayout->setContentsMargins(10, 0, 10, 0);
    gridStack_ = new QStackedWidget(gridBox);
    gridBoxLayout->addWidget(gridStack_);
    grid_ = new EngineGridView(cardDelegate_, gridStack_);
    grid_->setObjectName(QStringLiteral("engineGrid"));
    grid_->setModel(filter_);
    if (isAdmin_) {
        grid_->viewport()->setCursor(Qt::PointingHandCursor);
        auto open = [this](const QModelIndex& index) {
            // The grid shows filter_ rows, so the engine is located through IndexRole and not
            // through the proxy row: the first visible card may be source row 5. The bounds check
            // guards engine(), which uses at().
            const int row = index.data(EngineListModel::IndexRole).toInt();
            if (index.isValid() && row >= 0 && row < engines_->engines().size())
                openWizard(engines_->engine(row));
        };
        connect(grid_, &QListView::clicked, this, open);
        connect(grid_, &QListView::activated, this, [this, open](const QModelIndex& index) {
            // Clicks come through `clicked`; `activated` carries the keyboard's Enter.
            if (grid_->hasFocus() && !grid_->underMouse())
                open(index);
        });
    }
    // Index 0 of gridStack_ is the grid and index 1 is the no-match message; showCatalog picks
    // between them.
    gridStack_->addWidget(grid_);
    noMatch_ = new StateMessage(AppIcons::Ref("search_off"), QStringLiteral("No matching databases"),
        QStringLiteral("Try a different search or category."), {}, {}, {}, false, gridStack_);
    gridStack_->addWidget(noMatch_);
    catalogPage->setBody(gridBox);
    catalogPage->follow(grid_);
    catalogStack_->addWidget(catalogPage_);
    tabs_->addTab(catalogStack_, QStringLiteral("Marketplace"));

    // Each edit re-filters and then re-decides between the grid and the no-match message.
    connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) {
        filter_->setSearch(text);
        showCatalog();
    });

    // ---- My databases
    instancesStack_ = new QStackedWidget(tabs_);
    instancesLoading_ = spinnerPage(instancesStack_);
    instancesStack_->addWidget(instancesLoading_);
    instancesPage_ = new QWidget(instancesStack_);
    auto* mine = new QVBoxLayout(instancesPage_);
    mine->setContentsMargins(0, 0, 0, 0);
    mine->setSpacing(0);
    instancesIntro_ = new PageIntro(QStringLiteral("Databases deployed from the marketplace. Open one for its "
                                                   "connection details, credentials and backups."),
        {}, nullptr, instancesPage_);
    // The intro scrolls away with the list.
    auto* minePage = new ScrollAwayPage(instancesPage_);
    mine->addWidget(minePage, 1);
    minePage->headerLayout()->addWidget(instancesIntro_);
    minePage->headerLayout()->addSpacing(12);
    instances_ = new InstanceListModel(this);
    list_ = new QListView(instancesPage_);
    list_->setObjectName(QStringLiteral("instanceList"));
    list_->setModel(instances_);
    list_->setItemDelegate(new InstanceTileDelegate(instances_, list_));
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list_->setUniformItemSizes(true);
    list_->setMouseTracking(true);
    list_->setFrameShape(QFrame::NoFrame);
    list_->viewport()->setCursor(Qt::PointingHandCursor);
    // A row without an id opens nothing.
    auto openRow = [this](const QModelIndex& index) {
        const QString id = index.data(InstanceListModel::IdRole).toString();
        if (!id.isEmpty())
            openDetail(id);
    };
    connect(list_, &QListView::clicked, this, openRow);
    connect(list_, &QListView::activated, this, [this, openRow](const QModelIndex& index) {
        // Clicks already open through `clicked`; an `activated` that arrives with the pointer over
        // the list is skipped, so a click never opens the page twice.
        if (!list_->underMouse())
            openRow(index);
    });
    minePage->setBody(list_);
    minePage->follow(list_);
    instancesStack_->addWidget(instancesPage_);
    tabs_->addTab(instancesStack_, QStringLiteral("My databases"));
    // Index 1 is My databases, the only tab the refresh button acts on.
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) { refresh_->setVisible(index == 1); });

    timer_ = new QTimer(this);
    timer_->setObjectName(QStringLiteral("databasesRefreshTimer"));
    // 10000 ms, one re-list every 10 seconds while tab 1 is current.
    timer_->setInterval(10000);
    connect(timer_, &QTimer::timeout, this, [this] {
        // Only "My databases" follows the timer; the catalogue is never re-listed by it.
        if (tabs_->currentIndex() == 1)
            refreshDatabases();
    });
    timer_->start();

    // Both lists start loading at construction; the instances load even while the Marketplace tab
    // is shown.
    runDetached(loadEngines());
    refreshDatabases();
}

void DatabaseMarketplaceScreen::refreshDatabases()
{
    runDetached(loadDatabases());
}

QCoro::Task<void> DatabaseMarketplaceScreen::loadEngines()
{
    auto listing = client_->listDatabaseEngines();
    auto run = runLoad(
        enginesSlot_, this, std::move(listing),
        [this](QList<DatabaseEngine> engines) {
            // A successful answer replaces the engines, clears any earlier error and rebuilds the
            // chips so their counts match the new list.
            engines_->setEngines(std::move(engines));
            enginesError_ = nullptr;
            enginesLoaded_ = true;
            rebuildChips();
            showCatalog();
        },
        [this](std::exception_ptr error) {
            enginesError_ = error;
            showCatalog();
        });
    // Called once runLoad has been set up, so the stack follows the slot's busy state before the
    // wait begins.
    showCatalog();
    co_await std::move(run);
}

// Each stack holds at most one message widget, kept in `slot`. The old one is taken out and
// deleted later, then the new one is added and shown. Passing nullptr only clears the slot and
// leaves the current page to the caller.
void DatabaseMarketplaceScreen::setMessage(QStackedWidget* stack, QWidget*& slot, QWidget* message)
{
    if (slot) {
        stack->removeWidget(slot);
        slot->deleteLater();
        slot = nullptr;
    }
    if (message) {
        slot = message;
        stack->addWidget(message);
        stack->setCurrentWidget(message);
    }
}

void DatabaseMarketplaceScreen::showCatalog()
{
    // Busy wins: a reload shows the spinner even if an earlier load failed.
    if (enginesSlot_.busy()) {
        setMessage(catalogStack_, catalogMessage_, nullptr);
        catalogStack_->setCurrentWidget(catalogLoading_);
        return;
    }
    if (enginesError_) {
        // The retry button calls loadEngines again, and that call ends up back in this method.
        setMessage(catalogStack_, catalogMessage_,
            StateMessage::error(
                enginesError_, [this] { runDetached(loadEngines()); }, QStringLiteral("the database catalog"),
                catalogStack_));
        return;
    }
    setMessage(catalogStack_, catalogMessage_, nullptr);
    catalogStack_->setCurrentWidget(catalogPage_);
    // Counted after filtering, so a search that leaves no engine shows the no-match message.
    gridStack_->setCurrentWidget(filter_->rowCount() > 0 ? static_cast<QWidget*>(grid_) : noMatch_);
}

void DatabaseMarketplaceScreen::rebuildChips()
{
    auto* flow = static_cast<FlowLayout*>(chipBox_->layout());
    // Each chip is taken out of the group and the layout before it is deleted, so neither keeps a
    // dangling pointer.
    for (QAbstractButton* chip : chips_->buttons()) {
        chips_->removeButton(chip);
        flow->removeWidget(chip);
        delete chip;
    }
    QList<std::pair<std::optional<QString>, QString>> entries;
    // An "All" chip with no key comes first, then one chip per category, including categories with
    // 0 engines. With 12 engines, 3 of them in one category, the chips read "All (12)" and "…
    // (3)".
    entries.append(
        {std::nullopt, QStringLiteral("All (") + QString::number(engines_->engines().size()) + QLatin1Char(')')});
    for (const auto& [key, label] : categoryLabels()) {
        const auto n = std::count_if(engines_->engines().cbegin(), engines_->engines().cend(),
            [&key](const DatabaseEngine& e) { return e.category == key; });
        entries.append({key, label + QStringLiteral(" (") + QString::number(n) + QLatin1Char(')')});
    }
    for (const auto& [key, text] : entries) {
        auto* chip = new QPushButton(plainMenuText(text), chipBox_);
        AppTheme::setRole(chip, "chip");
        chip->setCheckable(true);
        // The chip whose key equals the filter's current category starts checked, so the selection
        // survives a reload of the catalogue.
        chip->setChecked(key == filter_->category());
        chip->setCursor(Qt::PointingHandCursor);
        chips_->addButton(chip);
        flow->addWidget(chip);
        connect(chip, &QPushButton::clicked, this, [this, key, chip] {
            chip->setChecked(true);
            filter_->setCategory(key);
            showCatalog();
        });
    }
}

QCoro::Task<void> DatabaseMarketplaceScreen::loadDatabases()
{
    auto listing = client_->listDatabases();
    auto run = runLoad(
        databasesSlot_, this, std::move(listing),
        [this](QList<DatabaseInstance> list) {
            // databases_ is an optional: unset means never loaded or last load failed, and an
            // empty list means loaded with no instances.
            databases_ = std::move(list);
            databasesError_ = nullptr;
            showInstances();
        },
        [this](std::exception_ptr error) {
            databases_.reset();
            databasesError_ = error;
            showInstances();
        });
    showInstances();
    co_await std::move(run);
}

void DatabaseMarketplaceScreen::showInstances()
{
    // The error shows only once the slot is idle, and the rows are cleared so stale instances are
    // not left behind it.
    if (databasesError_ && !databasesSlot_.busy()) {
        instances_->apply({});
        setMessage(instancesStack_, instancesMessage_,
            StateMessage::error(
                databasesError_, [this] { refreshDatabases(); }, QStringLiteral("databases"), instancesStack_));
        return;
    }
    // Before any list has arrived, the spinner shows only while a load is running; otherwise the
    // stack is left as it is.
    if (!databases_) {
        if (databasesSlot_.busy()) {
            setMessage(instancesStack_, instancesMessage_, nullptr);
            instancesStack_->setCurrentWidget(instancesLoading_);
        }
        return;
    }
    if (databasesSlot_.busy() && instancesStack_->currentWidget() != instancesLoading_)
        return; // a re-list keeps the rows on screen until it answers
    if (databases_->isEmpty()) {
        instances_->apply({});
        // The empty-state message is created only if the slot does not already hold it, so a quiet
        // re-list that is still empty builds nothing new.
        if (!instancesMessage_ || instancesMessage_->objectName() != QLatin1String("noDatabases")) {
            auto* empty = new StateMessage(
                AppIcons::Ref("storage"), QStringLiteral("No databases yet"),
                QStringLiteral("Pick an engine from the marketplace to deploy your first database."),
                QStringLiteral("Browse marketplace"), AppIcons::Ref("storefront"),
                [this] { tabs_->setCurrentIndex(0); }, false, instancesStack_);
            empty->setObjectName(QStringLiteral("noDatabases"));
            setMessage(instancesStack_, instancesMessage_, empty);
        }
        return;
    }
    setMessage(instancesStack_, instancesMessage_, nullptr);
    // Instances are counted by their status tone: Healthy counts as healthy, Failed as needing
    // attention, and other tones count in the total only.
    int healthy = 0, attention = 0;
    for (const DatabaseInstance& i : *databases_) {
        const StatusTone tone = databaseStatus(i).tone;
        healthy += tone == StatusTone::Healthy;
        attention += tone == StatusTone::Failed;
    }
    // The counters are replaced only when they change, so a quiet re-list redraws nothing.
    const QString key = QStringLiteral("%1/%2/%3").arg(databases_->size()).arg(healthy).arg(attention);
    if (instancesIntro_->property("counts").toString() != key) {
        instancesIntro_->setProperty("counts", key);
        QList<QWidget*> stats{new SummaryStat(QString::number(databases_->size()), QStringLiteral("databases")),
            new SummaryStat(QString::number(healthy), QStringLiteral("healthy"), toneColor(StatusTone::Healthy))};
        // The "need attention" stat appears only when at least one instance has failed.
        if (attention > 0)
            stats.append(new SummaryStat(
                QString::number(attention), QStringLiteral("need attention"), toneColor(StatusTone::Failed)));
        instancesIntro_->setStats(stats);
    }
    // apply works as a diff, so a list that has not changed leaves the rows untouched.
    instances_->apply(*databases_);
    instancesStack_->setCurrentWidget(instancesPage_);
}

QCoro::Task<void> DatabaseMarketplaceScreen::openWizard(DatabaseEngine engine)
{
    QPointer<DatabaseMarketplaceScreen> guard(this);
    PageNavigator* navigator = PageNavigator::of(this);
    if (!navigator)
        co_return;
    // The wizard's result is a DatabaseInstance only when it created one; anything else, such as
    // closing the wizard, ends here.
    const QVariant result = co_await navigator->push(new DatabaseWizardScreen(client_, engine));
    if (!guard || result.metaType() != QMetaType::fromType<DatabaseInstance>())
        co_return;
    const DatabaseInstance created = result.value<DatabaseInstance>();
    // After a creation, the list is re-read, My databases is shown and the new instance's detail
    // page is opened.
    refreshDatabases();
    tabs_->setCurrentIndex(1);
    co_await openDetail(created.id);
}

QCoro::Task<void> DatabaseMarketplaceScreen::openDetail(QString id)
{
    QPointer<DatabaseMarketplaceScreen> guard(this);
    PageNavigator* navigator = PageNavigator::of(this);
    if (!navigator)
        co_return;
    // Once the detail page closes, the list is re-read so changes made there, such as a removal,
    // show up.
    co_await navigator->push(new DatabaseDetailScreen(client_, id, isAdmin_));
    if (guard)
        refreshDatabases();
}
