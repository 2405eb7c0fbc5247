/*
 * Builds the Volumes page: an app bar, a ListPage with a name search and an "Orphaned only" chip,
 * and a table that shows VolumeTableModel through VolumeFilterProxy. The page loads rows with the
 * client's listVolumes and turns each answer into rows with volumeRows. Search and chip changes
 * only re-filter the proxy and send no request. A row opens the volume's detail through the
 * PageNavigator. Create and delete are offered to administrators only, and each hands its
 * completion to reloadAfter so the list reloads once it finishes.
 */
#include "features/volumes/volume_list_screen.h"

#include "api/api_client.h"
#include "api/decode_off_thread.h"
#include "api/networks_volumes_api.h"
#include "api/run_detached.h"
#include "features/volumes/volume_detail_screen.h"
#include "features/volumes/volume_dialogs.h"
#include "features/volumes/volume_table_model.h"
#include "widgets/app_bar.h"
#include "widgets/page_navigator.h"
#include "widgets/primary_action.h"
#include "widgets/table_frame.h"

#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

VolumeListScreen::VolumeListScreen(ApiClient* client, bool isAdmin, QWidget* parent)
    : ListScreen(client, isAdmin, parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // One PrimaryAction feeds both the app-bar button and the floating button made by create.fab
    // below; both are added only for administrators.
    const PrimaryAction create(QStringLiteral("Create volume"), AppIcons::Ref("add"), [this] { openCreate(); });
    auto* appBar = new AppBar(this, QStringLiteral("Volumes"));
    if (isAdmin_)
        appBar->addTrailing(create.appBarAction(appBar));
    layout->addWidget(appBar);
    page_ = new ListPage(QStringLiteral("volumes"),
        QStringLiteral("Named volumes keep container data across restarts and re-creates. "
                       "Orphaned ones are attached to nothing."),
        nullptr, this);
    page_->addSearch(QStringLiteral("volumeSearch"), QStringLiteral("Search by name"), false);
    orphaned_ = page_->addFilterChip(QStringLiteral("Orphaned only"), QStringLiteral("orphanedOnly"));
    model_ = new VolumeTableModel(this);
    // Read-only makes the model offer no Delete action and no Actions text, so viewers see an
    // empty Actions column.
    model_->setReadOnly(!isAdmin_);
    proxy_ = new VolumeFilterProxy(this);
    proxy_->setSourceModel(model_);
    // The name takes what the other columns leave; the driver, the creation time, the number of users and
    // then the size give way on narrow tables, so Delete stays in view down to 560 px.
    TableFrame* table = page_->addTable(proxy_,
        {.widths = {44, 0, 160, 100, 100, 110, 170, 72},
            .fill = VolumeTableModel::Name,
            .fillMinimum = 240,
            .givesWay = {VolumeTableModel::Driver, VolumeTableModel::Created, VolumeTableModel::Containers,
                VolumeTableModel::Size},
            .actions = VolumeTableModel::Actions},
        QStringLiteral("Volumes"));
    table->setRowsOpenDetail(true);
    // A long name keeps both its ends in view; its tooltip gives it whole.
    table->setTextElideMode(Qt::ElideMiddle);
    // The clicked index belongs to the proxy; volumeAt maps it back to the model and gives null
    // when it lands on no row, and then the click does nothing.
    connect(table, &TableFrame::rowClicked, this, [this](const QModelIndex& index) {
        if (const VolumeSummary* v = proxy_->volumeAt(index))
            openDetail(*v);
    });
    connect(table, &TableFrame::actionTriggered, this, [this](const QModelIndex& index, const QString& key) {
        const VolumeSummary* v = proxy_->volumeAt(index);
        // isAdmin_ is checked here as well as in the model, so a "delete" key can open the dialog
        // only for an administrator.
        if (v && isAdmin_ && key == QLatin1String("delete"))
            page_->reloadAfter(showVolumeDeleteDialog(this, client_, *v));
    });
    page_->setEmptyState([this] { return emptyState(); });
    page_->setSource(model_, client_, &ApiClient::listVolumes, &volumeRows);
    // Filtering is local: the proxy trims and lowercases the search text, and it re-filters only
    // when the text or the chip state really changed.
    connect(page_, &ListPage::filtersChanged, this, [this] {
        proxy_->setQuery(page_->searchField()->text());
        proxy_->setOrphanedOnly(orphaned_->isChecked());
    });
    layout->addWidget(page_, 1);

    if (isAdmin_)
        create.fab(this);
    // Called last, after every connection and the empty state are set up, so the first answer
    // reaches a fully wired page.
    refresh();
}

// Picks between two empty states. For example, with 5 volumes loaded and a search that matches
// none, rowCount is 5, so "No volumes match" with Clear filters is shown; with no volumes but one
// server selected, the same state is shown too.
EmptyState VolumeListScreen::emptyState()
{
    // "No volumes yet" only when every server was asked and none has a volume, whatever the search.
    if (model_->rowCount() == 0 && !page_->selectedServer()) {
        // For non-administrators onCreate stays empty and the button label is nullopt, so the
        // state offers no action.
        std::function<void()> onCreate;
        if (isAdmin_)
            onCreate = [this] { openCreate(); };
        return {AppIcons::Ref("storage"), QStringLiteral("No volumes yet"),
            QStringLiteral("Named volumes keep container data across restarts and re-creates."),
            isAdmin_ ? std::optional(QStringLiteral("Create volume")) : std::nullopt, AppIcons::Ref("add"),
            std::move(onCreate)};
    }
    return {AppIcons::Ref("filter_alt_off"), QStringLiteral("No volumes match"),
        QStringLiteral("Nothing matches the current search and filters."), QStringLiteral("Clear filters"),
        AppIcons::Ref("filter_alt_off"), [this] { page_->clearFilters(); }};
}

// Nothing happens when no PageNavigator is found for this widget.
void VolumeListScreen::openDetail(const VolumeSummary& volume)
{
    // The detail page completes with true when it deleted or cloned the volume.
    if (PageNavigator* navigator = PageNavigator::of(this))
        page_->reloadAfter(navigator->push(new VolumeDetailScreen(client_, volume, isAdmin_)));
}

void VolumeListScreen::openCreate()
{
    // The dialog gets the server chosen in the page's filter, which may be none, together with its
    // name.
    page_->reloadAfter(showCreateVolumeDialog(this, client_, page_->selectedServer(), page_->selectedServerName()));
}
