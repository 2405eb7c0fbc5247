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
#include "models/share_unchanged.h"
#include "theme/app_theme.h"
#include "widgets/app_bar.h"
#include "widgets/column_fitter.h"
#include "widgets/confirm_dialog.h"
#include "widgets/page_intro.h"
#include "widgets/page_navigator.h"
#include "widgets/primary_action.h"
#include "widgets/progress_spinner.h"
#include "widgets/scroll_away_page.h"
#include "widgets/show_dialog.h"
#include "widgets/snack_bar.h"
#include "widgets/state_message.h"
#include "widgets/table_frame.h"

#include <QAction>
#include <QEvent>
#include <QFrame>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVBoxLayout>

namespace image_list_screen {
namespace {

// The narrowest load area that shows the table; narrower ones show cards.
constexpr int tableWidth = 720;

// An answer made ready for the page on the thread pool.
struct Answer {
    QList<ImageRow> rows;
    KnownServers servers; // the servers the images name, in their order
};

QFrame* divider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::VLine);
    line->setFixedSize(9, 24);
    line->setStyleSheet(
        QStringLiteral("color: %1; margin: 0 4px;").arg(AppTheme::current().colors.outlineVariant.name()));
    return line;
}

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

ImageListScreen::ImageListScreen(ApiClient* client, bool isAdmin, QWidget* parent)
    : QWidget(parent)
    , client_(client)
    , isAdmin_(isAdmin)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* appBar = new AppBar(this, QStringLiteral("Images"));
    layout->addWidget(appBar);
    if (isAdmin_) {
        tabs_ = new QTabWidget(this);
        tabs_->setObjectName(QStringLiteral("imageTabs"));
        tabs_->setDocumentMode(true);
        tabs_->addTab(buildImagesTab(true), QStringLiteral("Images"));
        tabs_->addTab(new RegistriesScreen(client_, tabs_), QStringLiteral("Registries"));
        tabs_->addTab(new ImagePolicyScreen(client_, tabs_), QStringLiteral("Policy"));
        layout->addWidget(tabs_, 1);
    } else {
        const PrimaryAction pull(
            QStringLiteral("Pull image"), AppIcons::Ref("download"), [this] { runDetached(openPull()); });
        appBar->addTrailing(pull.appBarAction(appBar));
        layout->addWidget(buildImagesTab(false), 1);
    }
    refresh();
    runDetached(loadServerNames());
}

QWidget* ImageListScreen::buildImagesTab(bool withPrimaryAction)
{
    using namespace image_list_screen;
    const ColorScheme& c = AppTheme::current().colors;
    auto* tab = new QWidget(this);
    tab->setObjectName(QStringLiteral("imagesTab"));
    auto* layout = new QVBoxLayout(tab);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    const PrimaryAction pull(
        QStringLiteral("Pull image"), AppIcons::Ref("download"), [this] { runDetached(openPull()); });
    // The intro and the search scroll away with the list.
    auto* page = new ScrollAwayPage(tab);
    page->headerLayout()->addWidget(new PageIntro(
        QStringLiteral("Images stored on your servers. Run a container from one, or prune what nothing uses."), {},
        withPrimaryAction ? pull.inlineButton(tab) : nullptr, tab));
    page->headerLayout()->addSpacing(12);

    search_ = new QLineEdit(tab);
    search_->setObjectName(QStringLiteral("imageSearch"));
    search_->setPlaceholderText(QStringLiteral("Search by tag or id"));
    search_->setAccessibleName(QStringLiteral("Search by tag or id"));
    search_->addAction(AppIcons::icon(AppIcons::Ref("search"), c.onSurfaceVariant), QLineEdit::LeadingPosition);
    clearSearch_
        = search_->addAction(AppIcons::icon(AppIcons::Ref("close"), c.onSurfaceVariant), QLineEdit::TrailingPosition);
    clearSearch_->setToolTip(QStringLiteral("Clear search"));
    clearSearch_->setText(QStringLiteral("Clear search"));
    clearSearch_->setVisible(false);
    connect(clearSearch_, &QAction::triggered, search_, &QLineEdit::clear);
    auto* searchRow = new QVBoxLayout;
    searchRow->setContentsMargins(16, 0, 16, 12);
    searchRow->addWidget(search_);
    page->headerLayout()->addLayout(searchRow);

    body_ = new QStackedWidget(page);
    body_->setObjectName(QStringLiteral("imageLoadArea"));
    loading_ = new QWidget(body_);
    auto* loadingLayout = new QVBoxLayout(loading_);
    loadingLayout->addWidget(new ProgressSpinner(36, loading_), 0, Qt::AlignCenter);
    body_->addWidget(loading_);

    content_ = new QWidget(body_);
    auto* contentLayout = new QVBoxLayout(content_);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->setSpacing(12);
    chips_ = new ServerChipRow(
        [this](std::optional<QString> id) {
            selected_ = std::move(id);
            refresh();
        },
        content_);
    chips_->addTrailing(divider(chips_));
    dangling_ = new QPushButton(QStringLiteral("Dangling only"), chips_);
    dangling_->setObjectName(QStringLiteral("danglingOnly"));
    AppTheme::setRole(dangling_, "chip");
    dangling_->setCheckable(true);
    dangling_->setAutoDefault(false);
    chips_->addTrailing(dangling_);
    clearFilters_ = barButton(QStringLiteral("Clear filters"), "filter_alt_off", "text", "clearFilters", chips_);
    chips_->addTrailing(clearFilters_);
    pruneDivider_ = divider(chips_);
    chips_->addTrailing(pruneDivider_);
    pruneDangling_
        = barButton(QStringLiteral("Prune dangling"), "cleaning_services", "outlined", "pruneDangling", chips_);
    chips_->addTrailing(pruneDangling_);
    pruneAll_ = barButton(QStringLiteral("Prune all unused"), "delete_sweep", "outlined", "pruneAll", chips_);
    chips_->addTrailing(pruneAll_);
    auto* chipRow = new QVBoxLayout;
    chipRow->setContentsMargins(16, 0, 16, 0);
    chipRow->addWidget(chips_);
    contentLayout->addLayout(chipRow);

    listArea_ = new QStackedWidget(content_);
    model_ = new ImageTableModel(this);
    proxy_ = new ImageFilterProxy(this);
    proxy_->setSourceModel(model_);
    table_ = new TableFrame(listArea_);
    table_->setModel(proxy_);
    table_->setActionColumn(ImageTableModel::Actions);
    table_->setItemDelegateForColumn(ImageTableModel::Status, new ImageStatusDelegate(table_));
    auto* figures = new ImageFigureDelegate(table_);
    table_->setItemDelegateForColumn(ImageTableModel::Size, figures);
    table_->setItemDelegateForColumn(ImageTableModel::Containers, figures);
    table_->setRowsOpenDetail(true);
    // The tags take what the other columns leave; the id, the creation time and then the server give
    // way on narrow tables, so Run and Remove stay in view.
    fitColumnsToWidth(table_, {0, 110, 140, 100, 110, 160, 120, 80}, ImageTableModel::Title, 220,
        {ImageTableModel::Id, ImageTableModel::Created, ImageTableModel::Server});
    table_->setAccessibleName(QStringLiteral("Images"));
    connect(table_, &TableFrame::rowClicked, this, [this](const QModelIndex& index) {
        if (const ImageSummary* i = proxy_->imageAt(index))
            runDetached(openDetail(*i));
    });
    connect(table_, &TableFrame::actionTriggered, this, [this](const QModelIndex& index, const QString& key) {
        if (const ImageSummary* i = proxy_->imageAt(index))
            onAction(*i, key);
    });
    auto* tableBox = new QWidget(listArea_);
    auto* tableLayout = new QVBoxLayout(tableBox);
    tableLayout->setContentsMargins(16, 0, 16, 0);
    tableLayout->addWidget(table_);
    listArea_->addWidget(tableBox);
    cards_ = new ImageCardList(listArea_);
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
    listArea_->addWidget(cards_);
    contentLayout->addWidget(listArea_, 1);
    body_->addWidget(content_);
    body_->installEventFilter(this);
    page->setBody(body_);
    page->follow(table_);
    page->follow(cards_);
    layout->addWidget(page, 1);

    connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) {
        clearSearch_->setVisible(!text.isEmpty());
        proxy_->setQuery(text);
        updateFilterBar();
        showFiltered();
    });
    connect(dangling_, &QPushButton::toggled, this, [this](bool on) {
        proxy_->setDanglingOnly(on);
        updateFilterBar();
        showFiltered();
    });
    connect(clearFilters_, &QPushButton::clicked, this, &ImageListScreen::clearFilters);
    connect(pruneDangling_, &QPushButton::clicked, this, [this] { runDetached(prune(false)); });
    connect(pruneAll_, &QPushButton::clicked, this, [this] { runDetached(prune(true)); });
    if (withPrimaryAction)
        pull.fab(tab);
    return tab;
}

bool ImageListScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == body_ && event->type() == QEvent::Resize)
        showFiltered();
    return QWidget::eventFilter(watched, event);
}

bool ImageListScreen::showsCards() const
{
    return listArea_->currentWidget() == cards_;
}

void ImageListScreen::refresh()
{
    runDetached(load());
}

QCoro::Task<void> ImageListScreen::load()
{
    QPointer<ImageListScreen> guard(this);
    const LoadSlot::Ticket ticket = slot_.start();
    showResult();
    try {
        const QString serverId = selected_.value_or(QString());
        QList<ImageSummary> images = co_await client_->listImages(serverId);
        if (!guard)
            co_return;
        // The rows and the servers they name are worked out off the UI thread too.
        auto prepare = runOffThread([images = std::move(images), shown = model_->rows()]() mutable {
            image_list_screen::Answer answer;
            for (const ImageSummary& i : std::as_const(images))
                answer.servers.record(i.serverId, i.serverName);
            answer.rows = imageRows(std::move(images));
            shareUnchanged(
                answer.rows, shown, [](const ImageRow& r) -> const QString& { return r.key; },
                &ImageTableModel::sameRow);
            shown = {};
            return answer;
        });
        image_list_screen::Answer answer = co_await std::move(prepare);
        if (!guard)
            co_return;
        if (slot_.finish(ticket)) {
            for (const auto& [id, name] : answer.servers.entries())
                known_.record(id, name);
            model_->setRows(std::move(answer.rows));
            loaded_ = true;
            error_ = nullptr;
        }
    } catch (...) {
        if (!guard)
            co_return;
        if (slot_.finish(ticket))
            error_ = std::current_exception();
    }
    if (guard && slot_.isCurrent(ticket))
        showResult();
}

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
        for (const auto& [id, name] : known_.entries())
            merged.record(id, name);
        known_ = merged;
        if (body_->currentWidget() == content_)
            chips_->setServers(known_, selected_);
    } catch (...) {
        // The chips then come from the images alone.
    }
}

void ImageListScreen::clearMessage()
{
    if (message_) {
        message_->hide();
        message_->deleteLater();
        message_ = nullptr;
    }
}

void ImageListScreen::showResult()
{
    clearMessage();
    if (slot_.busy() || (!loaded_ && !error_)) {
        body_->setCurrentWidget(loading_);
        return;
    }
    if (error_) {
        message_ = StateMessage::error(
            error_, [this] { refresh(); }, QStringLiteral("images"), body_);
        body_->addWidget(message_);
        body_->setCurrentWidget(message_);
        return;
    }
    chips_->setServers(known_, selected_);
    updateFilterBar();
    table_->resetView();
    cards_->scrollToTop();
    body_->setCurrentWidget(content_);
    showFiltered();
}

bool ImageListScreen::hasFilters() const
{
    return !search_->text().trimmed().isEmpty() || selected_.has_value() || dangling_->isChecked();
}

void ImageListScreen::updateFilterBar()
{
    clearFilters_->setVisible(hasFilters());
    const bool prunes = isAdmin_ && selected_.has_value();
    pruneDivider_->setVisible(prunes);
    pruneDangling_->setVisible(prunes);
    pruneAll_->setVisible(prunes);
    pruneDangling_->setEnabled(!pruning_);
    pruneAll_->setEnabled(!pruning_);
}

void ImageListScreen::showFiltered()
{
    if (body_->currentWidget() != content_)
        return;
    if (proxy_->rowCount() > 0) {
        clearMessage();
        QWidget* target
            = body_->width() >= image_list_screen::tableWidth ? table_->parentWidget() : static_cast<QWidget*>(cards_);
        listArea_->setCurrentWidget(target);
        return;
    }
    const bool filtered = hasFilters();
    if (message_
        && message_->title() == (filtered ? QStringLiteral("No images match") : QStringLiteral("No images yet")))
        return;
    clearMessage();
    if (filtered) {
        message_ = new StateMessage(
            AppIcons::Ref("filter_alt_off"), QStringLiteral("No images match"),
            QStringLiteral("Nothing matches the current search, server, or dangling filter. Clear them to see every "
                           "image."),
            QStringLiteral("Clear filters"), AppIcons::Ref("filter_alt_off"), [this] { clearFilters(); }, false,
            listArea_);
    } else {
        message_ = new StateMessage(
            AppIcons::Ref("inventory_2"), QStringLiteral("No images yet"),
            QStringLiteral("Images pulled or built on your servers show up here. Pull one from a registry to get "
                           "started."),
            QStringLiteral("Pull image"), AppIcons::Ref("download"), [this] { runDetached(openPull()); }, false,
            listArea_);
    }
    listArea_->addWidget(message_);
    listArea_->setCurrentWidget(message_);
}

void ImageListScreen::clearFilters()
{
    const bool hadServer = selected_.has_value();
    selected_.reset();
    {
        const QSignalBlocker blockSearch(search_);
        const QSignalBlocker blockChip(dangling_);
        search_->clear();
        dangling_->setChecked(false);
    }
    clearSearch_->setVisible(false);
    proxy_->setQuery(QString());
    proxy_->setDanglingOnly(false);
    if (hadServer) {
        refresh();
        return;
    }
    chips_->setServers(known_, selected_);
    updateFilterBar();
    showFiltered();
}

void ImageListScreen::onAction(const ImageSummary& image, const QString& key)
{
    if (key == QLatin1String("run"))
        runDetached(runFromImage(image));
    else if (key == QLatin1String("remove"))
        runDetached(removeImage(image));
}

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

QCoro::Task<void> ImageListScreen::openPull()
{
    QPointer<ImageListScreen> guard(this);
    const std::optional<QString> serverId = selected_;
    std::optional<QString> serverName;
    if (selected_)
        serverName = known_.nameOf(*selected_);
    auto shown = showPullImageDialog(this, client_, serverId, serverName);
    const bool pulled = co_await std::move(shown);
    if (guard && pulled)
        refresh();
}

QCoro::Task<void> ImageListScreen::runFromImage(ImageSummary image)
{
    QPointer<ImageListScreen> guard(this);
    const std::optional<QString> serverId = image.serverId;
    const std::optional<QString> serverName = image.serverName;
    const std::optional<QString> initialImage = imageRunReference(image);
    auto shown = showCreateContainerDialog(this, client_, serverId, serverName, initialImage);
    const std::optional<QString> created = co_await std::move(shown);
    if (guard && created)
        refresh();
}

QCoro::Task<void> ImageListScreen::removeImage(ImageSummary image)
{
    QPointer<ImageListScreen> guard(this);
    const QString name = image.repoTags.isEmpty() ? image.shortId() : image.repoTags.join(QStringLiteral(", "));
    QString text = QStringLiteral("This permanently deletes ") + name + QStringLiteral(" from ") + image.serverName
        + QLatin1Char('.');
    const bool force = image.containersCount > 0;
    // An image that containers use is always removed with force: the dialog says so.
    if (force)
        text += QStringLiteral("\n\nIt is currently used by ") + QString::number(image.containersCount)
            + QStringLiteral(" container(s) — it will be removed with force.");
    auto* dialog = new ConfirmDialog(QStringLiteral("Remove image?"), text,
        force ? QStringLiteral("Force remove") : QStringLiteral("Remove"), true, this);
    dialog->setObjectName(QStringLiteral("removeImageDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto shown = showDialog(dialog);
    const int answer = co_await std::move(shown);
    if (!guard || answer != QDialog::Accepted)
        co_return;
    try {
        auto request = client_->removeImage(image.serverId, image.id, force);
        const ImageOpResult result = co_await std::move(request);
        if (!guard)
            co_return;
        if (!result.success) {
            SnackBar::show(this, result.error.value_or(QStringLiteral("Remove failed")));
            co_return;
        }
        refresh();
    } catch (...) {
        if (guard)
            SnackBar::show(this, QStringLiteral("Failed to remove image: ") + errorText(std::current_exception()));
    }
}

QCoro::Task<void> ImageListScreen::prune(bool all)
{
    QPointer<ImageListScreen> guard(this);
    if (!selected_) {
        SnackBar::show(this, QStringLiteral("Select a single server to prune its images"));
        co_return;
    }
    pruning_ = true;
    updateFilterBar();
    try {
        auto request = client_->pruneImages(*selected_, all);
        const ImageOpResult result = co_await std::move(request);
        if (!guard)
            co_return;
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
    if (guard) {
        pruning_ = false;
        updateFilterBar();
    }
}
