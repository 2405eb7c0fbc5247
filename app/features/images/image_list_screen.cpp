/*
 * Builds the Images screen: a list page with a search, a "Dangling only" chip, a clear button and
 * two prune buttons, over one ImageTableModel that a table and a card list both read through an
 * ImageFilterProxy. Administrators get this page as the first tab beside Registries and Policy,
 * and other users get it alone with the pull action in the app bar. Filter changes go straight to
 * the proxy without a request, and updateFilterBar keeps the bar's buttons in line with the
 * filters, the chosen server and pruning_. Row clicks and card taps open the detail screen, and
 * row actions go through onAction to run or remove an image.
 */
#include "features/images/image_list_screen.h"

#include "api/api_exception.h"
#include "api/decode_off_thread.h"
#include "api/images_api.h"
#include "api/run_detached.h"
#include "api/servers_api.h"
#include "features/containers/create_container_sheet.h"
#include "features/images/image_card_list.h"
#include "features/images/image_detail_screen.h"
#include "features/images/image_policy_screen.h"
#include "features/images/image_table_model.h"
#include "features/images/pull_image_sheet.h"
#include "features/images/registries_screen.h"
#include "models/formatters.h"
#include "theme/app_theme.h"
#include "widgets/app_bar.h"
#include "widgets/busy_button.h"
#include "widgets/confirm_dialog.h"
#include "widgets/page_navigator.h"
#include "widgets/primary_action.h"
#include "widgets/show_dialog.h"
#include "widgets/snack_bar.h"
#include "widgets/tab_widget.h"
#include "widgets/table_frame.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace image_list_screen {
namespace {

// The narrowest load area that shows the table; narrower ones show cards.
constexpr int tableWidth = 720;

// Makes a bar button with a themed role and an 18-pixel icon tinted in the primary color;
// autoDefault is off so the button is not pressed as a default button by Enter.
QPushButton* barButton(const QString& text, const char* icon, const char* role, const char* name, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    AppTheme::setRole(button, role);
    button->setIcon(AppIcons::icon(AppIcons::Ref(icon), AppTheme::current().colors.primary));
    button->setIconSize(QSize(18, 18));
    button->setAutoDefault(false);
    return button;
}

} // namespace
} // namespace image_list_screen

// Administrators get the images page as the first tab, carrying its own inline pull button and
// floating button; other users get the page alone, with the pull action in the app bar instead.
ImageListScreen::ImageListScreen(ApiClient* client, bool isAdmin, QWidget* parent)
    : ListScreen(client, isAdmin, parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* appBar = new AppBar(this, QStringLiteral("Images"));
    layout->addWidget(appBar);
    if (isAdmin_) {
        tabs_ = new TabWidget(this);
        tabs_->setObjectName(QStringLiteral("imageTabs"));
        tabs_->setDocumentMode(true);
        tabs_->addTab(buildImagesTab(true), QStringLiteral("Images"));
        tabs_->addTab(new RegistriesScreen(client_, tabs_), QStringLiteral("Registries"));
        tabs_->addTab(new ImagePolicyScreen(client_, tabs_), QStringLiteral("Policy"));
        layout->addWidget(tabs_, 1);
    } else {
        const PrimaryAction pull(QStringLiteral("Pull image"), AppIcons::Ref("download"), [this] { openPull(); });
        appBar->addTrailing(pull.appBarAction(appBar));
        layout->addWidget(buildImagesTab(false), 1);
    }
    // The list load and the server name load start together; the names land whenever listServers
    // answers, independent of the list.
    refresh();
    runDetached(loadServerNames());
}

// Sets page_, dangling_, the bar buttons, model_, proxy_ and cards_, which every other method
// reads, so it runs once from the constructor before any of them.
ListPage* ImageListScreen::buildImagesTab(bool withPrimaryAction)
{
    using namespace image_list_screen;
    // pull is a local; its inline button and floating button are used only when withPrimaryAction
    // is set.
    const PrimaryAction pull(QStringLiteral("Pull image"), AppIcons::Ref("download"), [this] { openPull(); });
    page_ = new ListPage(QStringLiteral("images"),
        QStringLiteral("Images stored on your servers. Run a container from one, or prune what nothing uses."),
        withPrimaryAction ? pull.inlineButton() : nullptr, this);
    page_->setObjectName(QStringLiteral("imagesTab"));
    page_->addSearch(QStringLiteral("imageSearch"), QStringLiteral("Search by tag or id"), true);
    dangling_ = page_->addFilterChip(QStringLiteral("Dangling only"), QStringLiteral("danglingOnly"));
    ServerChipRow* chips = page_->chips();
    clearFilters_ = barButton(QStringLiteral("Clear filters"), "filter_alt_off", "text", "clearFilters", chips);
    chips->addTrailing(clearFilters_);
    // The divider sits between Clear filters and the prune buttons and is shown and hidden with
    // the prune buttons.
    pruneDivider_ = chipDivider(chips);
    chips->addTrailing(pruneDivider_);
    pruneDangling_
        = barButton(QStringLiteral("Prune dangling"), "cleaning_services", "outlined", "pruneDangling", chips);
    chips->addTrailing(pruneDangling_);
    pruneAll_ = barButton(QStringLiteral("Prune all unused"), "delete_sweep", "outlined", "pruneAll", chips);
    chips->addTrailing(pruneAll_);

    // The model holds every loaded row; the proxy narrows it by the search and the dangling chip,
    // so filtering never refetches.
    model_ = new ImageTableModel(this);
    proxy_ = new ImageFilterProxy(this);
    proxy_->setSourceModel(model_);
    // The tags take what the other columns leave; the id, the creation time and then the server give
    // way on narrow tables, so Run and Remove stay in view.
    TableFrame* table = page_->addTable(proxy_,
        {.widths = {0, 110, 124, 100, 126, 160, 120, 80},
            .fill = ImageTableModel::Title,
            .fillMinimum = 220,
            .givesWay = {ImageTableModel::Id, ImageTableModel::Created, ImageTableModel::Server},
            .actions = ImageTableModel::Actions},
        QStringLiteral("Images"));
    // The figures end 16 pixels before their column does, and so do their right-aligned headings: a
    // heading never runs into the next one.
    table->header()->setStyleSheet(QStringLiteral("QHeaderView::section { padding: 0px 16px 0px 4px; }"));
    table->setItemDelegateForColumn(ImageTableModel::Status, new ImageStatusDelegate(table));
    // One delegate instance serves both figure columns, Size and Containers.
    auto* figures = new ImageFigureDelegate(table);
    table->setItemDelegateForColumn(ImageTableModel::Size, figures);
    table->setItemDelegateForColumn(ImageTableModel::Containers, figures);
    table->setRowsOpenDetail(true);
    // imageAt yields null for an index that maps to no source row, and such a click is then
    // ignored.
    connect(table, &TableFrame::rowClicked, this, [this](const QModelIndex& index) {
        if (const ImageSummary* i = proxy_->imageAt(index))
            runDetached(openDetail(*i));
    });
    connect(table, &TableFrame::actionTriggered, this, [this](const QModelIndex& index, const QString& key) {
        if (const ImageSummary* i = proxy_->imageAt(index))
            onAction(*i, key);
    });
    cards_ = new ImageCardList(page_);
    cards_->setModel(proxy_);
    cards_->setAccessibleName(QStringLiteral("Images"));
    connect(cards_, &ImageCardList::cardTapped, this, [this](const QModelIndex& index) {
        if (const ImageSummary* i = proxy_->imageAt(index))
            runDetached(openDetail(*i));
    });
    connect(cards_, &ImageCardList::actionRequested, this, [this](const QModelIndex& index, const QString& key) {
        if (const ImageSummary* i = proxy_->imageAt(index))
            onAction(*i, key);
    });
    // Below tableWidth (720) pixels of load area the cards show instead of the table.
    page_->addCards(cards_, tableWidth);
    page_->setEmptyState([this] { return emptyState(); });
    // imageRows turns each listed ImageSummary into the keyed row, with its lowered search text,
    // that the model and the proxy use.
    page_->setSource(model_, client_, &ApiClient::listImages, &imageRows);

    // The proxy setters return early when nothing changed, so only a real change refilters;
    // updateFilterBar follows because the selected server may have changed too.
    connect(page_, &ListPage::filtersChanged, this, [this] {
        proxy_->setQuery(page_->searchField()->text());
        proxy_->setDanglingOnly(dangling_->isChecked());
        updateFilterBar();
    });
    connect(clearFilters_, &QPushButton::clicked, page_, &ListPage::clearFilters);
    // prune(false) removes dangling images only; prune(true) removes every unused one on the
    // chosen server.
    connect(pruneDangling_, &QPushButton::clicked, this, [this] { runDetached(prune(false)); });
    connect(pruneAll_, &QPushButton::clicked, this, [this] { runDetached(prune(true)); });
    // The first call shows Clear filters only when filters are set and hides the prune buttons
    // until a single server is chosen.
    updateFilterBar();
    if (withPrimaryAction)
        pull.fab(page_);
    return page_;
}

// The guard catches the screen being destroyed while listServers is pending; nothing is touched
// afterwards in that case.
QCoro::Task<void> ImageListScreen::loadServerNames()
{
    QPointer<ImageListScreen> guard(this);
    try {
        const QList<Server> servers = co_await client_->listServers();
        if (!guard)
            co_return;
        // The server list sets the order; what the images named before keeps its (latest) name and
        // follows when the server list lacks it.
        KnownServers merged;
        for (const Server& s : servers)
            merged.record(s.id, s.name);
        for (const auto& [id, name] : page_->knownServers().entries())
            merged.record(id, name);
        // On failure the known servers are left exactly as the images made them.
        page_->setKnownServers(std::move(merged));
    } catch (...) {
        // The chips then come from the images alone.
    }
}

void ImageListScreen::updateFilterBar()
{
    clearFilters_->setVisible(page_->hasFilters());
    // Pruning needs both an administrator and a single server id; with no server chosen
    // selectedServer is empty and the prune controls hide.
    const bool prunes = isAdmin_ && page_->selectedServer().has_value();
    pruneDivider_->setVisible(prunes);
    pruneDangling_->setVisible(prunes);
    pruneAll_->setVisible(prunes);
    // The prune pressed turns busy where it stands, with the focus; the other is off meanwhile.
    BusyMark::setGroupBusy({pruneDangling_, pruneAll_}, pruning_);
}

// Filters present means the list is empty because of them, so the offered action clears them;
// otherwise the list is truly empty and the action is a pull.
EmptyState ImageListScreen::emptyState()
{
    if (page_->hasFilters())
        return {AppIcons::Ref("filter_alt_off"), QStringLiteral("No images match"),
            QStringLiteral("Nothing matches the current search, server, or dangling filter. Clear them to see every "
                           "image."),
            QStringLiteral("Clear filters"), AppIcons::Ref("filter_alt_off"), [this] { page_->clearFilters(); }};
    return {AppIcons::Ref("inventory_2"), QStringLiteral("No images yet"),
        QStringLiteral("Images pulled or built on your servers show up here. Pull one from a registry to get "
                       "started."),
        QStringLiteral("Pull image"), AppIcons::Ref("download"), [this] { openPull(); }};
}

// The keys are the ones the model's row actions carry; any other key does nothing.
void ImageListScreen::onAction(const ImageSummary& image, const QString& key)
{
    if (key == QLatin1String("run"))
        runFromImage(image);
    else if (key == QLatin1String("remove"))
        runDetached(removeImage(image));
}

// Without a navigator above this screen nothing opens. After the pushed detail screen returns, the
// list refreshes so changes made there show, but only if this screen still exists.
QCoro::Task<void> ImageListScreen::openDetail(ImageSummary image)
{
    QPointer<ImageListScreen> guard(this);
    PageNavigator* navigator = PageNavigator::of(this);
    if (!navigator)
        co_return;
    auto pushed = navigator->push(new ImageDetailScreen(client_, std::move(image)));
    co_await std::move(pushed);
    if (guard)
        refresh();
}

void ImageListScreen::openPull()
{
    // The pull dialog starts on the chosen server, or none when all servers are shown, and the
    // list reloads after the dialog's task.
    page_->reloadAfter(showPullImageDialog(this, client_, page_->selectedServer(), page_->selectedServerName()));
}

void ImageListScreen::runFromImage(const ImageSummary& image)
{
    // The container is created on the image's own server, from its first tag, or from its id when
    // untagged.
    page_->reloadAfter(
        showCreateContainerDialog(this, client_, image.serverId, image.serverName, imageRunReference(image)));
}

// Untagged images are named by their short id, tagged ones by all tags, e.g. ["nginx:1.27",
// "nginx:latest"] gives "nginx:1.27, nginx:latest".
QCoro::Task<void> ImageListScreen::removeImage(ImageSummary image)
{
    QPointer<ImageListScreen> guard(this);
    const QString name = image.repoTags.isEmpty() ? image.shortId() : image.repoTags.join(QStringLiteral(", "));
    QString text = QStringLiteral("This permanently deletes ") + name + QStringLiteral(" from ") + image.serverName
        + QLatin1Char('.');
    // Any using container, e.g. containersCount 2, makes the removal forced and adds the count to
    // the dialog text.
    const bool force = image.containersCount > 0;
    // An image that containers use is always removed with force: the dialog says so.
    if (force)
        text += QStringLiteral("\n\nIt is currently used by ") + QString::number(image.containersCount)
            + QStringLiteral(" container(s) — it will be removed with force.");
    auto* dialog = new ConfirmDialog(QStringLiteral("Remove image?"), text,
        force ? QStringLiteral("Force remove") : QStringLiteral("Remove"), FootAction::Destroys, this);
    dialog->setObjectName(QStringLiteral("removeImageDialog"));
    // The dialog deletes itself on close, so this coroutine never deletes it.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto shown = showDialog(dialog);
    const int answer = co_await std::move(shown);
    // Only an accepted dialog on a live screen sends the removal; runAction gets the failure title
    // and message prefix to show.
    if (guard && answer == QDialog::Accepted)
        page_->runAction(client_->removeImage(image.serverId, image.id, force), QStringLiteral("Remove failed"),
            QStringLiteral("Failed to remove image: "));
}

// The server id is read before any await, so the prune targets the server chosen when the button
// was pressed.
QCoro::Task<void> ImageListScreen::prune(bool all)
{
    QPointer<ImageListScreen> guard(this);
    const std::optional<QString> serverId = page_->selectedServer();
    if (!serverId) {
        SnackBar::show(this, QStringLiteral("Select a single server to prune its images"));
        co_return;
    }
    // pruning_ marks the pressed button busy and the other off, through updateFilterBar, until the
    // request ends.
    pruning_ = true;
    updateFilterBar();
    try {
        auto request = client_->pruneImages(*serverId, all);
        const ImageOpResult result = co_await std::move(request);
        if (!guard)
            co_return;
        // A refused prune shows the server's error text when there is one, else a generic message,
        // and the list is not refreshed.
        if (!result.success) {
            SnackBar::show(this, result.error.value_or(QStringLiteral("Prune failed")));
        } else {
            SnackBar::show(this, QStringLiteral("Reclaimed ") + formatBytes(result.reclaimedBytes));
            refresh();
        }
    } catch (...) {
        if (guard)
            SnackBar::show(this, QStringLiteral("Prune failed: ") + errorText(std::current_exception()));
    }
    // The busy state is cleared on success, refusal and exception alike, but only while the screen
    // still exists.
    if (guard) {
        pruning_ = false;
        updateFilterBar();
    }
}
