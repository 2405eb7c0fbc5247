/*
 * Builds a list page whose body is a stack: a spinner while loading, an error message, or the
 * content, which is a server chip row above a list area holding a table, optional cards and an
 * empty-state message. refresh(), choose() and clearFilters() start load(), which asks fetch_ for
 * the selected server and runs the request through runLoad with slot_. showResult then picks the
 * body page from slot_, loaded_ and error_. Search, filter chips and server choice emit
 * filtersChanged, and showFiltered picks table, cards or empty state from the shown model's row
 * count and the body's width. message_ lives in whichever stack it was added to and is deleted
 * before another one is made.
 */
#include "widgets/list_page.h"

#include "api/run_detached.h"
#include "theme/app_theme.h"
#include "widgets/column_fitter.h"
#include "widgets/focus_keeper.h"
#include "widgets/page_intro.h"
#include "widgets/progress_spinner.h"
#include "widgets/snack_bar.h"
#include "widgets/state_message.h"
#include "widgets/table_frame.h"

#include <QAbstractItemView>
#include <QAction>
#include <QEvent>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <algorithm>

// Builds the line that separates the filter chips from the rest of the row: 9 × 24 px with 4 px
// side margins, its colour taken from the theme current at creation.
QFrame* chipDivider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::VLine);
    line->setFixedSize(9, 24);
    line->setStyleSheet(
        QStringLiteral("color: %1; margin: 0 4px;").arg(AppTheme::current().colors.outlineVariant.name()));
    return line;
}

ListScreen::ListScreen(ApiClient* client, bool isAdmin, QWidget* parent)
    : QWidget(parent)
    , client_(client)
    , isAdmin_(isAdmin)
{
}

ListPage::ListPage(const QString& noun, const QString& intro, QWidget* introTrailing, QWidget* parent)
    : ScrollAwayPage(parent)
    , noun_(noun)
{
    headerLayout()->addWidget(new PageIntro(intro, {}, introTrailing, this));
    headerLayout()->addSpacing(12);

    // loading_ is added first, so the spinner is what the stack shows until a load result arrives.
    body_ = new QStackedWidget(this);
    body_->setObjectName(QStringLiteral("listLoadArea"));
    loading_ = new QWidget(body_);
    auto* loadingLayout = new QVBoxLayout(loading_);
    loadingLayout->addWidget(new ProgressSpinner(36, loading_), 0, Qt::AlignCenter);
    body_->addWidget(loading_);

    content_ = new QWidget(body_);
    auto* contentLayout = new QVBoxLayout(content_);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->setSpacing(12);
    chips_ = new ServerChipRow([this](std::optional<QString> id) { choose(std::move(id)); }, content_);
    auto* chipRow = new QVBoxLayout;
    chipRow->setContentsMargins(16, 0, 16, 0);
    chipRow->addWidget(chips_);
    contentLayout->addLayout(chipRow);
    listArea_ = new QStackedWidget(content_);
    contentLayout->addWidget(listArea_, 1);
    body_->addWidget(content_);
    // Every resize of body_ runs showFiltered again, so the choice between table and cards follows
    // the width.
    body_->installEventFilter(this);
    setBody(body_);
}

QLineEdit* ListPage::addSearch(const QString& objectName, const QString& placeholder, bool clearable)
{
    const ColorScheme& c = AppTheme::current().colors;
    search_ = new QLineEdit(header());
    search_->setObjectName(objectName);
    search_->setPlaceholderText(placeholder);
    search_->setAccessibleName(placeholder);
    FocusKeeper::markOwnEffect(search_);
    search_->addAction(AppIcons::icon(AppIcons::Ref("search"), c.onSurfaceVariant), QLineEdit::LeadingPosition);
    if (clearable) {
        clearSearch_ = search_->addAction(
            AppIcons::icon(AppIcons::Ref("close"), c.onSurfaceVariant), QLineEdit::TrailingPosition);
        clearSearch_->setToolTip(QStringLiteral("Clear search"));
        clearSearch_->setText(QStringLiteral("Clear search"));
        // The clear action stays hidden until the field holds text.
        clearSearch_->setVisible(false);
        connect(clearSearch_, &QAction::triggered, search_, &QLineEdit::clear);
    }
    auto* searchRow = new QVBoxLayout;
    searchRow->setContentsMargins(16, 0, 16, 12);
    searchRow->addWidget(search_);
    headerLayout()->addLayout(searchRow);
    // Each edit toggles the clear action, announces the filter change and picks again what the
    // list area shows.
    connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (clearSearch_)
            clearSearch_->setVisible(!text.isEmpty());
        emit filtersChanged();
        showFiltered();
    });
    return search_;
}

QPushButton* ListPage::addFilterChip(const QString& text, const QString& objectName)
{
    // The divider is added only once, before the first filter chip.
    if (filterChips_.isEmpty())
        chips_->addTrailing(chipDivider(chips_));
    auto* chip = new QPushButton(text, chips_);
    chip->setObjectName(objectName);
    AppTheme::setRole(chip, "chip");
    chip->setCheckable(true);
    chip->setAutoDefault(false);
    chips_->addTrailing(chip);
    filterChips_.append(chip);
    connect(chip, &QPushButton::toggled, this, [this] {
        emit filtersChanged();
        showFiltered();
    });
    return chip;
}

TableFrame* ListPage::addTable(QAbstractItemModel* shown, const TableColumns& columns, const QString& accessibleName)
{
    // The row count of this model decides between the list and the empty state.
    shown_ = shown;
    tableBox_ = new QWidget(listArea_);
    auto* boxLayout = new QVBoxLayout(tableBox_);
    boxLayout->setContentsMargins(16, 0, 16, 0);
    table_ = new TableFrame(tableBox_);
    table_->setModel(shown);
    // A negative index means the table has no action column.
    if (columns.actions >= 0)
        table_->setActionColumn(columns.actions);
    fitColumnsToWidth(table_, columns.widths, columns.fill, columns.fillMinimum, columns.givesWay);
    table_->setAccessibleName(accessibleName);
    boxLayout->addWidget(table_);
    listArea_->addWidget(tableBox_);
    follow(table_);
    return table_;
}

void ListPage::addCards(QAbstractItemView* cards, int tableWidth)
{
    cards_ = cards;
    // Below this body width the cards take the table's place.
    tableWidth_ = tableWidth;
    cards->setParent(listArea_);
    listArea_->addWidget(cards);
    follow(cards);
}

void ListPage::setEmptyState(std::function<EmptyState()> emptyState)
{
    emptyState_ = std::move(emptyState);
}

bool ListPage::showsCards() const
{
    return cards_ && listArea_->currentWidget() == cards_;
}

bool ListPage::eventFilter(QObject* watched, QEvent* event)
{
    // The base filter still runs, so the resize goes on to the page as before.
    if (body_ && watched == body_ && event->type() == QEvent::Resize)
        showFiltered();
    return ScrollAwayPage::eventFilter(watched, event);
}

std::optional<QString> ListPage::selectedServerName() const
{
    if (!selected_)
        return std::nullopt;
    return known_.nameOf(*selected_);
}

void ListPage::setKnownServers(KnownServers servers)
{
    known_ = std::move(servers);
    // Chips are redrawn only while the content shows; showResult sets them again when it switches
    // to the content.
    if (body_->currentWidget() == content_)
        chips_->setServers(known_, selected_);
}

bool ListPage::hasFilters() const
{
    // A search of only whitespace does not count as a filter.
    if (selected_ || (search_ && !search_->text().trimmed().isEmpty()))
        return true;
    return std::any_of(filterChips_.cbegin(), filterChips_.cend(), [](QPushButton* c) { return c->isChecked(); });
}

void ListPage::clearFilters()
{
    // Dropping a server changes what must be fetched, so that case reloads; otherwise only the
    // shown list is picked again.
    const bool hadServer = selected_.has_value();
    selected_.reset();
    if (search_) {
        // Blocking the signals keeps each cleared control from emitting filtersChanged and calling
        // showFiltered on its own; one filtersChanged follows.
        const QSignalBlocker block(search_);
        search_->clear();
        if (clearSearch_)
            clearSearch_->setVisible(false);
    }
    for (QPushButton* chip : std::as_const(filterChips_)) {
        const QSignalBlocker block(chip);
        chip->setChecked(false);
    }
    emit filtersChanged();
    if (hadServer) {
        // The reload ends in showResult, which redraws the chips, so nothing more is done here.
        refresh();
        return;
    }
    chips_->setServers(known_, selected_);
    showFiltered();
}

void ListPage::choose(std::optional<QString> serverId)
{
    selected_ = std::move(serverId);
    emit filtersChanged();
    // Another server needs another fetch, not just another filter.
    refresh();
}

void ListPage::refresh()
{
    // runDetached starts the load without waiting for it.
    runDetached(load());
}

QCoro::Task<void> ListPage::load()
{
    // The page may be deleted while the load is awaited; the guard is checked before touching it
    // again.
    QPointer<ListPage> guard(this);
    // With no server selected the fetch gets an empty string.
    auto fetched = fetch_(selected_.value_or(QString()));
    auto run = runLoad(
        slot_, this, std::move(fetched),
        [this](Answer answer) {
            // Names from every answer are recorded, so known_ keeps the servers already seen for
            // the chips and selectedServerName.
            for (const auto& [id, name] : answer.servers.entries())
                known_.record(id, name);
            if (answer.show)
                answer.show();
            // Built on the fleet thread for a fleet: freed here, its blocks would make the allocator
            // tidy that thread's memory while the UI thread waits.
            releaseOffThread(std::move(answer));
            loaded_ = true;
            // Success clears an earlier error; a failure sets error_ but leaves loaded_, and
            // showResult tests error_ first.
            error_ = nullptr;
        },
        [this](std::exception_ptr error) { error_ = std::move(error); });
    // The load runs from here on: the page shows its progress.
    showResult();
    co_await std::move(run);
    // Every load that ends redraws: the progress while another still runs, otherwise what the winning
    // load left (also when a dropped older answer was the last to arrive).
    if (guard)
        showResult();
}

void ListPage::actionDone(const std::optional<QString>& problem)
{
    if (problem)
        SnackBar::show(this, *problem);
    else
        refresh();
}

void ListPage::clearMessage()
{
    if (message_) {
        message_->hide();
        message_->deleteLater();
        message_ = nullptr;
    }
}

void ListPage::showResult()
{
    clearMessage();
    // The spinner shows while any load runs, and before the first load has ended at all.
    if (slot_.busy() || (!loaded_ && !error_)) {
        body_->setCurrentWidget(loading_);
        return;
    }
    if (error_) {
        // Retrying from the error message calls refresh; the message sits in body_ until
        // clearMessage deletes it.
        message_ = StateMessage::error(
            error_, [this] { refresh(); }, noun_, body_);
        body_->addWidget(message_);
        body_->setCurrentWidget(message_);
        return;
    }
    chips_->setServers(known_, selected_);
    // Each new result returns the table and the cards to their top.
    if (table_)
        table_->resetView();
    if (cards_)
        cards_->scrollToTop();
    body_->setCurrentWidget(content_);
    showFiltered();
}

void ListPage::showFiltered()
{
    // Filter changes made while the spinner or an error shows are not applied here; showResult
    // calls this again once the content is current.
    if (body_->currentWidget() != content_)
        return;
    if (shown_ && shown_->rowCount() > 0) {
        clearMessage();
        // Cards show only when there are cards and the body is narrower than tableWidth_: with 800
        // and a body of 640 px the cards are shown.
        const bool narrow = cards_ && body_->width() < tableWidth_;
        listArea_->setCurrentWidget(narrow ? static_cast<QWidget*>(cards_) : tableBox_);
        return;
    }
    EmptyState empty = emptyState_ ? emptyState_() : EmptyState{};
    // The same empty state stays as it is while the user types.
    if (message_ && message_->title() == empty.title)
        return;
    clearMessage();
    message_ = new StateMessage(empty.icon, empty.title, empty.text, empty.actionLabel, empty.actionIcon,
        std::move(empty.onAction), false, listArea_);
    listArea_->addWidget(message_);
    listArea_->setCurrentWidget(message_);
}
