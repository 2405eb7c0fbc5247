#include "features/volumes/volume_list_screen.h"

#include "api/decode_off_thread.h"
#include "api/networks_volumes_api.h"
#include "api/run_detached.h"
#include "features/volumes/volume_detail_screen.h"
#include "features/volumes/volume_dialogs.h"
#include "features/volumes/volume_table_model.h"
#include "models/share_unchanged.h"
#include "theme/app_theme.h"
#include "widgets/app_bar.h"
#include "widgets/column_fitter.h"
#include "widgets/page_intro.h"
#include "widgets/page_navigator.h"
#include "widgets/primary_action.h"
#include "widgets/progress_spinner.h"
#include "widgets/scroll_away_page.h"
#include "widgets/state_message.h"
#include "widgets/table_frame.h"

#include <QAction>
#include <QFrame>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace volume_list_screen {
namespace {

// An answer made ready for the page on the thread pool.
struct Answer {
    QList<VolumeRow> rows;
    KnownServers servers; // the servers the volumes name, in their order
};

} // namespace
} // namespace volume_list_screen

VolumeListScreen::VolumeListScreen(ApiClient* client, bool isAdmin, QWidget* parent)
    : QWidget(parent)
    , client_(client)
    , isAdmin_(isAdmin)
{
    const ColorScheme& c = AppTheme::current().colors;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    const PrimaryAction create(
        QStringLiteral("Create volume"), AppIcons::Ref("add"), [this] { runDetached(openCreate()); });
    auto* appBar = new AppBar(this, QStringLiteral("Volumes"));
    if (isAdmin_)
        appBar->addTrailing(create.appBarAction(appBar));
    layout->addWidget(appBar);
    // The intro and the search scroll away with the list.
    auto* page = new ScrollAwayPage(this);
    page->headerLayout()->addWidget(
        new PageIntro(QStringLiteral("Named volumes keep container data across restarts and re-creates. "
                                     "Orphaned ones are attached to nothing."),
            {}, nullptr, this));
    page->headerLayout()->addSpacing(12);

    search_ = new QLineEdit(this);
    search_->setObjectName(QStringLiteral("volumeSearch"));
    search_->setPlaceholderText(QStringLiteral("Search by name"));
    search_->setAccessibleName(QStringLiteral("Search by name"));
    search_->addAction(AppIcons::icon(AppIcons::Ref("search"), c.onSurfaceVariant), QLineEdit::LeadingPosition);
    auto* searchRow = new QVBoxLayout;
    searchRow->setContentsMargins(16, 0, 16, 12);
    searchRow->addWidget(search_);
    page->headerLayout()->addLayout(searchRow);

    body_ = new QStackedWidget(page);
    loading_ = new QWidget(body_);
    auto* loadingLayout = new QVBoxLayout(loading_);
    loadingLayout->addWidget(new ProgressSpinner(36, loading_), 0, Qt::AlignCenter);
    body_->addWidget(loading_);

    content_ = new QWidget(body_);
    auto* contentLayout = new QVBoxLayout(content_);
    contentLayout->setContentsMargins(16, 0, 16, 0);
    contentLayout->setSpacing(12);
    chips_ = new ServerChipRow(
        [this](std::optional<QString> id) {
            selected_ = std::move(id);
            refresh();
        },
        content_);
    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::VLine);
    divider->setFixedSize(9, 24);
    divider->setStyleSheet(QStringLiteral("color: %1; margin: 0 4px;").arg(c.outlineVariant.name()));
    chips_->addTrailing(divider);
    orphaned_ = new QPushButton(QStringLiteral("Orphaned only"));
    orphaned_->setObjectName(QStringLiteral("orphanedOnly"));
    AppTheme::setRole(orphaned_, "chip");
    orphaned_->setCheckable(true);
    orphaned_->setAutoDefault(false);
    chips_->addTrailing(orphaned_);
    contentLayout->addWidget(chips_);

    listArea_ = new QStackedWidget(content_);
    model_ = new VolumeTableModel(this);
    model_->setReadOnly(!isAdmin_);
    proxy_ = new VolumeFilterProxy(this);
    proxy_->setSourceModel(model_);
    table_ = new TableFrame(listArea_);
    table_->setModel(proxy_);
    table_->setActionColumn(VolumeTableModel::Actions);
    table_->setRowsOpenDetail(true);
    fitColumnsToWidth(table_, {44, 0, 160, 100, 100, 110, 170, 90}, VolumeTableModel::Name, 240);
    connect(table_, &TableFrame::rowClicked, this, [this](const QModelIndex& index) {
        if (const VolumeSummary* v = proxy_->volumeAt(index))
            runDetached(openDetail(*v));
    });
    connect(table_, &TableFrame::actionTriggered, this, [this](const QModelIndex& index, const QString& key) {
        const VolumeSummary* v = proxy_->volumeAt(index);
        if (v && isAdmin_ && key == QLatin1String("delete"))
            runDetached(deleteVolume(*v));
    });
    listArea_->addWidget(table_);
    contentLayout->addWidget(listArea_, 1);
    body_->addWidget(content_);
    page->setBody(body_);
    page->follow(table_);
    layout->addWidget(page, 1);

    connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) {
        proxy_->setQuery(text);
        showFiltered();
    });
    connect(orphaned_, &QPushButton::toggled, this, [this](bool on) {
        proxy_->setOrphanedOnly(on);
        showFiltered();
    });

    if (isAdmin_)
        create.fab(this);
    refresh();
}

void VolumeListScreen::refresh()
{
    runDetached(load());
}

QCoro::Task<void> VolumeListScreen::load()
{
    QPointer<VolumeListScreen> guard(this);
    const LoadSlot::Ticket ticket = slot_.start();
    showResult();
    try {
        const QString serverId = selected_.value_or(QString());
        QList<VolumeSummary> volumes = co_await client_->listVolumes(serverId);
        if (!guard)
            co_return;
        // The rows and the servers they name are worked out off the UI thread too.
        auto prepare = runOffThread([volumes = std::move(volumes), shown = model_->rows()]() mutable {
            volume_list_screen::Answer answer;
            for (const VolumeSummary& v : std::as_const(volumes))
                answer.servers.record(v.serverId, v.serverName);
            answer.rows = volumeRows(std::move(volumes));
            shareUnchanged(
                answer.rows, shown, [](const VolumeRow& r) -> const QString& { return r.key; },
                &VolumeTableModel::sameRow);
            shown = {};
            return answer;
        });
        volume_list_screen::Answer answer = co_await std::move(prepare);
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

void VolumeListScreen::clearMessage()
{
    if (message_) {
        message_->hide();
        message_->deleteLater();
        message_ = nullptr;
    }
}

void VolumeListScreen::showResult()
{
    clearMessage();
    if (slot_.busy() || (!loaded_ && !error_)) {
        body_->setCurrentWidget(loading_);
        return;
    }
    if (error_) {
        message_ = StateMessage::error(
            error_, [this] { refresh(); }, QStringLiteral("volumes"), body_);
        body_->addWidget(message_);
        body_->setCurrentWidget(message_);
        return;
    }
    chips_->setServers(known_, selected_);
    table_->resetView();
    body_->setCurrentWidget(content_);
    showFiltered();
}

void VolumeListScreen::showFiltered()
{
    if (body_->currentWidget() != content_)
        return;
    clearMessage();
    if (proxy_->rowCount() > 0) {
        listArea_->setCurrentWidget(table_);
        return;
    }
    if (model_->rowCount() == 0 && !selected_) {
        std::function<void()> onCreate;
        if (isAdmin_)
            onCreate = [this] { runDetached(openCreate()); };
        message_ = new StateMessage(AppIcons::Ref("storage"), QStringLiteral("No volumes yet"),
            QStringLiteral("Named volumes keep container data across restarts and re-creates."),
            isAdmin_ ? std::optional(QStringLiteral("Create volume")) : std::nullopt, AppIcons::Ref("add"),
            std::move(onCreate), false, listArea_);
    } else {
        message_ = new StateMessage(
            AppIcons::Ref("filter_alt_off"), QStringLiteral("No volumes match"),
            QStringLiteral("Nothing matches the current search and filters."), QStringLiteral("Clear filters"),
            AppIcons::Ref("filter_alt_off"), [this] { clearFilters(); }, false, listArea_);
    }
    listArea_->addWidget(message_);
    listArea_->setCurrentWidget(message_);
}

void VolumeListScreen::clearFilters()
{
    const bool hadServer = selected_.has_value();
    selected_.reset();
    {
        const QSignalBlocker blockSearch(search_);
        const QSignalBlocker blockChip(orphaned_);
        search_->clear();
        orphaned_->setChecked(false);
    }
    proxy_->setQuery(QString());
    proxy_->setOrphanedOnly(false);
    if (hadServer) {
        refresh();
        return;
    }
    chips_->setServers(known_, selected_);
    showFiltered();
}

QCoro::Task<void> VolumeListScreen::openDetail(VolumeSummary volume)
{
    QPointer<VolumeListScreen> guard(this);
    PageNavigator* navigator = PageNavigator::of(this);
    if (!navigator)
        co_return;
    const QVariant changed = co_await navigator->push(new VolumeDetailScreen(client_, volume, isAdmin_));
    if (guard && changed.toBool())
        refresh();
}

QCoro::Task<void> VolumeListScreen::openCreate()
{
    QPointer<VolumeListScreen> guard(this);
    std::optional<QString> name;
    if (selected_)
        name = known_.nameOf(*selected_);
    const bool created = co_await showCreateVolumeDialog(this, client_, selected_, name);
    if (guard && created)
        refresh();
}

QCoro::Task<void> VolumeListScreen::deleteVolume(VolumeSummary volume)
{
    QPointer<VolumeListScreen> guard(this);
    const bool deleted = co_await showVolumeDeleteDialog(this, client_, std::move(volume));
    if (guard && deleted)
        refresh();
}
